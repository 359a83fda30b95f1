#pragma once

#include "ui/classlib/xpform.h"
#include "ui/report/ReportDefinition.h"

#include <QPointer>
#include <QVector>

class QLabel;
#include "core/datalib/TableSource.h"
class xpcommand;
class xpoptiongroup;
class xpspinner;

// 打印标签: shelf labels for goods through the label template (report/Label.txt): which goods (every goods
// the list shows, in its filter and order, or the selected ones), how many labels of each, and on which
// place of the sheet the first one goes, so that a half-used sheet can be finished; 预览 shows the sheets,
// from which the user prints.
class LabelPrintDialog : public xpform
{
    Q_OBJECT
public:
    static const QString TemplateFile; // report/Label.txt

    // goods: a table with GoodsName, GoodsKey, GoodsUnits and GoodsCode; listed and selected are row ids.
    LabelPrintDialog(const TableSource& goods, QVector<int> listed, QVector<int> selected,
                     QWidget* parent = nullptr);

    // Opens the dialog modally; nothing opens when the list is empty or the template cannot be read (which
    // is said).
    static void open(const TableSource& goods, const QVector<int>& listed, const QVector<int>& selected,
                     QWidget* parent);

    // The goods chosen, in print order.
    QVector<int> chosen() const;
    // The sheet the template prints on, in words (3 × 8 张 70 × 37 毫米).
    static QString sheetText(const report::ReportDefinition& definition, int placesPerSheet);

    xpoptiongroup* Range;
    xpspinner* Copies;
    xpspinner* FirstPlace;
    QLabel* Sheet;
    xpcommand* Preview;
    xpcommand* Exit;

protected:
    bool Init() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PreviewClick();

    QPointer<const TableSource> m_goods;
    QVector<int> m_listed;
    QVector<int> m_selected;
    report::ReportDefinition m_definition;
    bool m_loaded = false;
};
