#include "ui/classlib/toExcel.h"

#include "ui/classlib/xpgrid.h"
#include "core/datalib/CursorModel.h"
#include "core/datalib/MemoryCursor.h"
#include "core/proc/ExcelWorkbook.h"
#include "core/proc/MessageLayer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

// The grid's cursor stands in the order of its sort mark, unless that order was dropped or changed since the
// header was clicked. Then the mark decides: the passing rows, back in their natural order, are copied and
// sorted the way the header sort does, so that ties keep their natural order ascending and descending is the
// exact reverse.
class MarkedOrder
{
public:
    explicit MarkedOrder(const xpgrid& grid) : m_model(grid.cursorModel())
    {
        const MemoryCursor& cursor = *grid.RecordSource();
        const int mark = grid.sortColumn();
        const int field = mark < 0 ? -1 : cursor.fieldIndex(grid.columnField(mark));
        if (field < 0 || (cursor.orderField() == field && cursor.sortOrder() == grid.sortOrder()))
            return;
        QList<int> ids(cursor.count());
        for (int row = 0; row < cursor.count(); ++row)
            ids[row] = cursor.rowIdAt(row);
        std::sort(ids.begin(), ids.end());
        QVector<MemoryCursor::Values> rows;
        rows.reserve(ids.size());
        for (int id : ids)
            rows.append(cursor.rowValues(id));
        m_copy = std::make_unique<MemoryCursor>(cursor.fields());
        m_copy->load(std::move(rows));
        m_copy->setOrder(field, grid.sortOrder());
        m_copyModel = std::make_unique<CursorModel>();
        m_copyModel->setCursor(m_copy.get());
        m_copyModel->setColumns(m_model->columns());
        m_model = m_copyModel.get();
    }

    int rowCount() const { return m_model->cursor()->count(); }
    QVariant value(int row, int column) const { return m_model->value(row, column); }

private:
    const CursorModel* m_model;
    std::unique_ptr<MemoryCursor> m_copy;
    std::unique_ptr<CursorModel> m_copyModel;
};

} // namespace

std::optional<bool> toExcel(xpgrid* ogrid, const QString& cfilename)
{
    if (!ogrid || !ogrid->RecordSource())
        return std::nullopt;
    const QList<int> columns = ogrid->visibleColumns();
    if (columns.isEmpty())
        return false;

    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind::Save;
    request.title = QStringLiteral("导出");
    request.prompt = QStringLiteral("文件名：");
    request.proposedPath = cfilename + QStringLiteral(".xls");
    request.filter = QStringLiteral("Excel 文件 (*.xls)");
    const QString chosen = Msg::presenter().file(request);
    if (chosen.isEmpty())
        return false;
    const QString path = QFileInfo(chosen).absoluteFilePath();

    QStringList header;
    for (int c : columns)
        header << ogrid->columnCaption(c);
    ExcelWorkbook book(header, QFileInfo(path).completeBaseName());
    const MarkedOrder rows(*ogrid);
    book.reserve(rows.rowCount());
    QVariantList cells(columns.size());
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (qsizetype k = 0; k < columns.size(); ++k)
            cells[k] = rows.value(row, columns[k]);
        book.addRow(cells);
    }

    // The new file replaces the old one only when it is complete; the old one is never deleted first.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !book.write(&file) || !file.commit()) {
        Msg::error(QStringLiteral("无法覆盖指定文件，请关闭相关程序再试！"));
        return false;
    }
    QString done = QStringLiteral("当前内容已保存为Excel格式文件，文件存放位置及文件名为 ") +
                   QLatin1Char('\n') + QDir::toNativeSeparators(path);
    if (book.sheetCount() > 1)
        done += QStringLiteral("\n共 %1 个工作表，每个工作表最多 %2 行。")
                    .arg(book.sheetCount())
                    .arg(ExcelWorkbook::MaxSheetRows);
    Msg::info(done);
    return true;
}
