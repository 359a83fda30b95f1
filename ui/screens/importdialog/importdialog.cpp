/*
 * Imports goods, recipients or suppliers from a spreadsheet, letting the user match columns to
 * fields and see the errors before anything is written. run() asks for the file, reads it and
 * opens the dialog. The dialog keeps the sheet in m_sheet and a SheetImport built on it in
 * m_import, and the two are replaced together when another sheet is chosen. A change of sheet,
 * field or default category goes through recheck(), whose result in m_check decides whether
 * OverClick() may start writing.
 */
#include "ui/screens/importdialog/importdialog.h"

#include "core/data/AppState.h"
#include "core/data/FailureReason.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xplabel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableWidget>

namespace {

// Shown for a column that is left out of the import; its item carries -1 where the others carry a
// field index.
const QString NoField = QStringLiteral("（不导入）");

QString targetCaption(SheetImport::Target target)
{
    switch (target) {
    case SheetImport::Target::Goods:
        return QStringLiteral("货品资料");
    case SheetImport::Target::Recipients:
        return QStringLiteral("领用人资料");
    case SheetImport::Target::Suppliers:
        return QStringLiteral("供货单位资料");
    }
    return QString();
}

} // namespace

// Members are initialised in the order the class declares them, so m_sheet has to be declared
// ahead of m_import, which is built from it and not from the moved parameter.
importdialog::importdialog(SheetImport::Target target, SheetTable sheet, const QString& path, QWidget* parent)
    : QDialog(parent), Preview(new QTableWidget(this)), DefaultType(new xpcombobox(this)),
      Existing(new xpcombobox(this)), SkipErrors(new xpcheckbox(QStringLiteral("跳过有错误的行"), this)),
      Totals(new QLabel(this)), Errors(new QTableWidget(this)), Progress(new QProgressBar(this)),
      Over(new xpcommand(this)), Cancel(new xpcommand(this)), SheetChoice(new xpcombobox(this)),
      m_target(target), m_path(path), m_sheet(std::move(sheet)),
      m_import(std::make_unique<SheetImport>(target, m_sheet, app()))
{
    setObjectName(QStringLiteral("importdialog"));
    setWindowTitle(QStringLiteral("导入") + targetCaption(target));
    const bool goods = target == SheetImport::Target::Goods;

    auto* file = new xplabel(QStringLiteral("文件：") + QDir::toNativeSeparators(path), this);
    file->setObjectName(QStringLiteral("FileName"));
    auto* sheetLabel = new xplabel(QStringLiteral("工作表："), this);
    sheetLabel->setBuddy(SheetChoice);
    SheetChoice->setObjectName(QStringLiteral("SheetChoice"));
    SheetChoice->setAccessibleName(QStringLiteral("工作表"));
    SheetChoice->setEditable(false);
    SheetChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Hidden sheets are listed too, with a mark, so that a position in the box equals the sheet's
    // index, which chooseSheet() relies on.
    for (const SheetTable::Sheet& s : m_sheet.sheets())
        SheetChoice->addItem(s.hidden ? s.name + QStringLiteral("（隐藏）") : s.name);
    SheetChoice->setCurrentIndex(m_sheet.sheetIndex());
    SheetChoice->setEnabled(SheetChoice->count() > 1);
    auto* previewLabel =
        new xplabel(QStringLiteral("对应字段（第一行为文件的标题行，可以逐列修改）："), this);
    previewLabel->setBuddy(Preview);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAccessibleName(QStringLiteral("对应字段"));
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes from one column's field choice to the next rather than over the preview's cells.
    Preview->setTabKeyNavigation(false);
    Preview->verticalHeader()->setDefaultSectionSize(24);

    auto* typeLabel = new xplabel(
        goods ? QStringLiteral("未填类别的货品归入：") : QStringLiteral("未填类别的归入："), this);
    typeLabel->setBuddy(DefaultType);
    DefaultType->setObjectName(QStringLiteral("DefaultType"));
    // chopped(1) takes the colon off the end of the label, leaving the bare name for screen
    // readers.
    DefaultType->setAccessibleName(typeLabel->text().chopped(1));
    DefaultType->setEditable(false);
    DefaultType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item data is the category id, and 0 stands for no default; recheck() hands it to the
    // import.
    DefaultType->addItem(QStringLiteral("（不指定）"), 0);
    for (const SheetImport::Category& category : m_import->categories())
        DefaultType->addItem(category.name, category.id);

    auto* existingLabel = new xplabel(
        goods ? QStringLiteral("编号已存在的货品：") : QStringLiteral("名称已存在的记录："), this);
    existingLabel->setBuddy(Existing);
    Existing->setObjectName(QStringLiteral("Existing"));
    Existing->setAccessibleName(existingLabel->text().chopped(1));
    Existing->setEditable(false);
    Existing->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The enum value travels as an int in the item data, and OverClick() casts it back.
    Existing->addItem(QStringLiteral("跳过"), int(SheetImport::Existing::Skip));
    Existing->addItem(goods ? QStringLiteral("更新（库存不变）") : QStringLiteral("更新"),
                      int(SheetImport::Existing::Update));
    SkipErrors->setObjectName(QStringLiteral("SkipErrors"));
    SkipErrors->setAccessibleName(SkipErrors->text());

    Totals->setObjectName(QStringLiteral("Totals"));
    Totals->setWordWrap(true);
    Totals->setAccessibleName(QStringLiteral("检查结果"));
    auto* errorsLabel = new xplabel(QStringLiteral("有错误的行："), this);
    errorsLabel->setBuddy(Errors);
    Errors->setObjectName(QStringLiteral("Errors"));
    Errors->setAccessibleName(QStringLiteral("有错误的行"));
    Errors->setColumnCount(2);
    Errors->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("原因")});
    Errors->horizontalHeader()->setStretchLastSection(true);
    Errors->verticalHeader()->hide();
    Errors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Errors->setColumnWidth(0, 60);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("进度"));
    Progress->setValue(0);

    Over->setObjectName(QStringLiteral("Over"));
    Over->setCaption(QStringLiteral("导入"), QLatin1Char('O'));
    Over->setAccessibleName(QStringLiteral("导入"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("放弃"), QLatin1Char('C'));
    Cancel->setAccessibleName(QStringLiteral("放弃"));

    // The choices show whole, whatever the category names.
    for (QComboBox* box : {static_cast<QComboBox*>(DefaultType), static_cast<QComboBox*>(Existing)}) {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        // This sets only the lower bound: a widest text of 120 pixels gives 160, while one of 500
        // counts as 300 and gives 340.
        box->setMinimumWidth(std::min(widest, 300) + 40);
    }
    auto* options = new QGridLayout;
    options->addWidget(typeLabel, 0, 0);
    options->addWidget(DefaultType, 0, 1);
    options->addWidget(existingLabel, 0, 2);
    options->addWidget(Existing, 0, 3);
    options->addWidget(SkipErrors, 0, 4);
    options->setColumnStretch(5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Progress, 1);
    buttons->addWidget(Over);
    buttons->addWidget(Cancel);
    auto* source = new QHBoxLayout;
    source->addWidget(file, 1);
    source->addWidget(sheetLabel);
    source->addWidget(SheetChoice);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(previewLabel);
    layout->addWidget(Preview, 3);
    layout->addLayout(options);
    layout->addWidget(Totals);
    layout->addWidget(errorsLabel);
    layout->addWidget(Errors, 2);
    layout->addLayout(buttons);

    // The preview needs m_import and the finished table, and it sets up the field boxes before the
    // closing recheck() runs its first check.
    fillPreview();
    // Connected only now because adding the first item to an empty box changes its current index,
    // which would have run a check halfway through the construction. The same holds for the sheet
    // box, whose index was set above.
    connect(DefaultType, &QComboBox::currentIndexChanged, this, [this] { recheck(); });
    connect(SheetChoice, &QComboBox::currentIndexChanged, this, [this](int index) { chooseSheet(index); });
    // Existing and SkipErrors have no handler that checks again: they don't enter into check() and
    // are read only when the import starts.
    connect(Over, &QPushButton::clicked, this, [this] { OverClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 600);
    recheck();
}

importdialog::~importdialog() = default;

void importdialog::chooseSheet(int index)
{
    // A negative index means that nothing is selected, and choosing the loaded sheet again must
    // not throw away the field choices made for it.
    if (index < 0 || index == m_sheet.sheetIndex())
        return;
    // Read into a separate table, so that a failure leaves the loaded sheet, its mapping and its
    // check as they were.
    SheetTable chosen;
    QString error;
    if (!chosen.read(m_path, &error, index)) {
        Msg::error(QStringLiteral("无法读取工作表“%1”：%2").arg(m_sheet.sheets().value(index).name, error));
        // The box goes back to the sheet that is still loaded, without announcing this as a new
        // choice.
        const QSignalBlocker quiet(SheetChoice);
        SheetChoice->setCurrentIndex(m_sheet.sheetIndex());
        return;
    }
    // The import is dropped before the sheet it was built on is replaced, then built again on the
    // new one. Field choices made for the old sheet go with it, while the default category stays
    // in its box and is applied again by recheck().
    m_import.reset();
    m_sheet = std::move(chosen);
    m_import = std::make_unique<SheetImport>(m_target, m_sheet, app());
    fillPreview();
    recheck();
}

void importdialog::fillPreview()
{
    // Emptying the table first discards the cells and field boxes of the previous sheet.
    Preview->setColumnCount(0);
    Preview->setRowCount(0);
    const QStringList captions = m_import->headerCaptions();
    const int columns = m_sheet.columnCount();
    const int header = m_import->headerRow();
    // With 10 rows and the header at index 2, 10 - 2 - 1 = 7 data rows remain, and at most
    // PreviewRows of them are shown. For an empty sheet with header 0 the sum is -1, which the
    // inner max turns into 0.
    const int shown = std::min(PreviewRows, std::max(0, int(m_sheet.rows().size()) - header - 1));
    Preview->setColumnCount(columns);
    // The extra row at the top holds the field choices, so data row r of the preview lies in table
    // row r + 1.
    Preview->setRowCount(shown + 1);
    Preview->setHorizontalHeaderLabels(captions);
    // The labels start with the one for the row of choices; the loop over the data rows appends
    // theirs in table order, which keeps labels and rows in step.
    QStringList rowNumbers{QStringLiteral("字段")};
    for (int c = 0; c < columns; ++c) {
        auto* choice = new xpcombobox(Preview);
        choice->setObjectName(QStringLiteral("Field%1").arg(c + 1));
        choice->setAccessibleName(QStringLiteral("第%1列“%2”对应的字段").arg(c + 1).arg(captions.value(c)));
        choice->setEditable(false);
        choice->addItem(NoField, -1);
        for (int f = 0; f < m_import->fields().size(); ++f)
            choice->addItem(m_import->fields()[f].caption, f);
        // Looked up by data, since NoField comes first and field f therefore sits at position f +
        // 1. It is set before the connection below, so showing the import's own mapping doesn't
        // write it back.
        choice->setCurrentIndex(choice->findData(m_import->mapping().value(c)));
        // The column and its box are captured by value because the handler runs long after this
        // loop has ended.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, c, choice] {
            m_import->setMapping(c, choice->currentData().toInt());
            // Taking a field from another column shows there as well.
            for (int other = 0; other < Preview->columnCount(); ++other)
                if (auto* box = qobject_cast<QComboBox*>(Preview->cellWidget(0, other)); box && other != c) {
                    // Without the blocker each box refreshed here would run this same handler,
                    // setting its mapping and checking the whole sheet again.
                    const QSignalBlocker quiet(box);
                    box->setCurrentIndex(box->findData(m_import->mapping().value(other)));
                }
            recheck();
        });
        Preview->setCellWidget(0, c, choice);
        Preview->setColumnWidth(c, 110);
    }
    for (int r = 0; r < shown; ++r) {
        // The data begins on the row after the header: with the header at index 2, the first
        // preview row is sheet row 3, counted from 0.
        const SheetTable::Row& row = m_sheet.rows()[header + 1 + r];
        rowNumbers << QString::number(row.number);
        for (int c = 0; c < columns; ++c)
            Preview->setItem(r + 1, c, new QTableWidgetItem(SheetTable::text(row.cells.value(c))));
    }
    Preview->setVerticalHeaderLabels(rowNumbers);
}

void importdialog::recheck()
{
    // The default category must be set before check(), so that the result matches what the box
    // shows.
    m_import->setDefaultCategory(DefaultType->currentData().toInt());
    // A long sheet takes a moment to check again after every change.
    const bool longSheet = m_sheet.rows().size() > LongSheetRows;
    if (longSheet)
        ShowWait(QStringLiteral("正在检查数据，请稍候..."));
    // The result is kept because OverClick() judges by it without checking again. Whatever changes
    // the mapping, the sheet or the default category therefore has to end in a call of recheck().
    m_check = m_import->check();
    if (longSheet)
        ClearWait();
    QString text =
        QStringLiteral("共 %1 行数据，%2 行有错误").arg(m_check.rows).arg(m_check.rowsInError.size());
    // The parts about existing records and new categories appear only when there are some. For 120
    // rows with 3 in error and neither of these, the text is just the first part and the closing
    // full stop.
    if (m_check.existing > 0)
        text += QStringLiteral("，%1 行%2已存在")
                    .arg(m_check.existing)
                    .arg(m_target == SheetImport::Target::Goods ? QStringLiteral("的编号")
                                                                : QStringLiteral("的名称"));
    if (!m_check.newCategories.isEmpty())
        text += QStringLiteral("；将新建类别：") + m_check.newCategories.join(QStringLiteral("、"));
    Totals->setText(text + QStringLiteral("。"));
    Totals->setAccessibleDescription(Totals->text());
    // The table has one line for each problem, whereas the total above counts the entries of
    // rowsInError. Setting the row count also removes lines left from a longer earlier list.
    Errors->setRowCount(int(m_check.problems.size()));
    for (int i = 0; i < m_check.problems.size(); ++i) {
        auto* number = new QTableWidgetItem(QString::number(m_check.problems[i].row));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Errors->setItem(i, 0, number);
        Errors->setItem(i, 1, new QTableWidgetItem(m_check.problems[i].reason));
    }
}

void importdialog::OverClick()
{
    // Both refusals use the last check and leave the dialog open, so that the user can pick
    // another sheet, change the fields or tick the box to skip errors.
    if (m_check.rows == 0) {
        Msg::info(QStringLiteral("文件中没有可以导入的数据！"));
        return;
    }
    if (!m_check.rowsInError.isEmpty() && !SkipErrors->isChecked()) {
        Msg::error(QStringLiteral("有 %1 行数据有错误，请修改文件，或选择“跳过有错误的行”！")
                       .arg(m_check.rowsInError.size()));
        return;
    }
    // Disabled for the length of the write, because the progress callback lets events run while
    // write() is still on the stack.
    Over->setEnabled(false);
    m_summary = m_import->write(SheetImport::Existing(Existing->currentData().toInt()),
                                SkipErrors->isChecked(), [this](int done, int total) {
                                    // The total is known only from the callback, so the range is
                                    // set together with each value.
                                    Progress->setRange(0, total);
                                    Progress->setValue(done);
                                    // Lets the bar repaint during the write. User input is held
                                    // back until later, so a click on Cancel can't close the
                                    // dialog in the middle of it.
                                    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                });
    Over->setEnabled(true);
    using Outcome = SheetImport::Summary::Outcome;
    // Nothing was imported in this case; the dialog stays open with its choices, and the import
    // can be started again.
    if (m_summary.outcome == Outcome::Failed) {
        Msg::error(WriteFailure(QStringLiteral("导入失败！没有导入任何数据。"), QStringLiteral("导入")));
        return;
    }
    // write() can still report rows in error after the earlier check let it start. The list is
    // refreshed before the message, so that it shows the current problems when the user returns to
    // it.
    if (m_summary.outcome == Outcome::RowsInError) {
        recheck();
        Msg::error(QStringLiteral("有 %1 行数据有错误，请修改文件，或选择“跳过有错误的行”！")
                       .arg(m_summary.rejected));
        return;
    }
    QString done = QStringLiteral("导入完成！\n新增 %1 条，更新 %2 条，跳过已存在的 %3 条")
                       .arg(m_summary.added)
                       .arg(m_summary.updated)
                       .arg(m_summary.skipped);
    // The first three counts are given even when they are 0; the ones from here on are added only
    // when above 0.
    if (m_summary.rejected > 0)
        done += QStringLiteral("，跳过有错误的 %1 条").arg(m_summary.rejected);
    if (m_summary.categories > 0)
        done += QStringLiteral("，新建类别 %1 个").arg(m_summary.categories);
    if (m_summary.documents > 0)
        done += QStringLiteral("，初始库存单据 %1 张").arg(m_summary.documents);
    Msg::info(done + QStringLiteral("。"));
    // Reached only after a completed write. It ends exec() in run() with Accepted, which is what
    // makes run() return true.
    accept();
}

bool importdialog::run(SheetImport::Target target, QWidget* parent)
{
    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind::Open;
    request.title = QStringLiteral("导入");
    request.prompt = QStringLiteral("文件名：");
    request.filter = QStringLiteral(
        "电子表格 (*.xls *.xlsx *.csv);;Excel 5.0 文件 (*.xls);;Excel 文件 (*.xlsx);;CSV 文件 (*.csv)");
    const QString path = Msg::presenter().file(request);
    // An empty path means that no file was chosen, so the import ends without a message.
    if (path.isEmpty())
        return false;
    SheetTable sheet;
    QString error;
    // The file is read before the dialog exists, so an unreadable one is reported by its name
    // alone and no window opens.
    if (!sheet.read(path, &error)) {
        Msg::error(QStringLiteral("无法读取文件“%1”：%2").arg(QFileInfo(path).fileName(), error));
        return false;
    }
    // Another sheet may hold the data: the dialog lets the user choose it.
    if (sheet.isEmpty() && sheet.sheets().size() <= 1) {
        Msg::info(QStringLiteral("文件中没有可以导入的数据！"));
        return false;
    }
    // The sheet is moved into the dialog and must not be used here afterwards. The dialog lives on
    // the stack, and exec() blocks until it is closed; giving up yields false.
    importdialog dialog(target, std::move(sheet), path, parent);
    return dialog.exec() == QDialog::Accepted;
}
