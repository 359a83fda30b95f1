/*
 * Lets the user choose goods, copies and a starting place, and previews the resulting label
 * sheets. The constructor builds the controls from the row ids alone. Init then reads the
 * template, which sets the limit of the starting place and the description of the sheet. The
 * preview combines that template with a LabelData made from the current choices, so each click
 * uses what the controls show at that moment.
 */
#include "ui/report/LabelPrintDialog.h"

#include "core/proc/MessageLayer.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpoptiongroup.h"
#include "ui/classlib/xpspinner.h"
#include "ui/report/LabelData.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/TemplatePrint.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

const QString LabelPrintDialog::TemplateFile = QStringLiteral("report/Label.txt");

namespace {

// Stands in for data where a layout is needed only to measure the sheet.
class NoRows : public report::ReportData
{
public:
    int rowCount() const override { return 0; }
    QVariant field(int, const QString&) const override { return {}; }
    QStringList fieldNames() const override { return {}; }
};

// Places on a sheet: the rows and columns of labels of the template's paper.
int placesPerSheet(const report::ReportDefinition& definition)
{
    // The layout runs over no rows, as only its number of places per page is asked for.
    const NoRows none;
    return report::ReportLayout(definition, none).slotsPerPage();
}

} // namespace

LabelPrintDialog::LabelPrintDialog(const TableSource& goods, QVector<int> listed, QVector<int> selected,
                                   QWidget* parent)
    : xpform(parent), Range(new xpoptiongroup(this)), Copies(new xpspinner(this)), FirstPlace(new xpspinner(this)),
      Sheet(new QLabel(this)), Preview(xpcommand::dialogButton(this, "Preview", QStringLiteral("预览"), QLatin1Char('V'))),
      Exit(xpcommand::dialogButton(this, "Exit", QStringLiteral("退出"), QLatin1Char('X'))), m_goods(&goods), m_listed(std::move(listed)),
      m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("labelprint"));
    setWindowTitle(QStringLiteral("打印标签"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Range->setObjectName(QStringLiteral("Range"));
    Range->setOrientation(Qt::Vertical);
    Range->setCaptions(QStringLiteral("列表中的全部货品（%1 种，按列表的筛选和顺序）").arg(m_listed.size()),
                       QStringLiteral("选中的货品（%1 种）").arg(m_selected.size()));
    Range->setAccessibleName(QStringLiteral("打印哪些货品"));
    // Option 1 is the whole list and option 2 the selection, which chosen() relies on. The second
    // is disabled when nothing is selected, so it cannot lead to an empty print.
    Range->setValue(1);
    Range->option(2)->setEnabled(!m_selected.isEmpty());
    Copies->setObjectName(QStringLiteral("Copies"));
    Copies->setRange(1, 999);
    Copies->setValue(1);
    FirstPlace->setObjectName(QStringLiteral("FirstPlace"));
    // Only place 1 is allowed until Init knows how many places the template's sheet has.
    FirstPlace->setRange(1, 1);
    Sheet->setObjectName(QStringLiteral("Sheet"));
    Sheet->setAccessibleName(QStringLiteral("标签纸"));

    connect(Preview, &QPushButton::clicked, this, &LabelPrintDialog::PreviewClick);
    connect(Exit, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout;
    grid->addWidget(Range, 0, 0, 1, 2);
    auto* copiesLabel = new xplabel(QStringLiteral("每种张数(&N)："), this);
    copiesLabel->setBuddy(Copies);
    Copies->setAccessibleName(QStringLiteral("每种张数"));
    grid->addWidget(copiesLabel, 1, 0);
    grid->addWidget(Copies, 1, 1);
    auto* firstLabel = new xplabel(QStringLiteral("从第几张开始(&F)："), this);
    firstLabel->setBuddy(FirstPlace);
    FirstPlace->setAccessibleName(QStringLiteral("从第几张开始"));
    FirstPlace->setToolTip(QStringLiteral("用了一部分的标签纸：从左到右、从上到下数，第一张标签打印在这个位置"));
    grid->addWidget(firstLabel, 2, 0);
    grid->addWidget(FirstPlace, 2, 1);
    grid->addWidget(Sheet, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Preview);
    buttons->addWidget(Exit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The window is held at the layout's size hint, so it follows when Init fills in the sheet
    // text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void LabelPrintDialog::open(const TableSource& goods, const QVector<int>& listed, const QVector<int>& selected,
                            QWidget* parent)
{
    if (listed.isEmpty()) {
        Msg::info(QStringLiteral("列表中没有货品，没有可以打印的标签。"));
        return;
    }
    // The dialog lives on the stack: exec() blocks until it is closed, and the choices go with it.
    LabelPrintDialog dialog(goods, listed, selected, parent);
    dialog.exec();
}

// The template has to be read first, because the place range and the sheet text are worked out
// from it. When reading fails the controls are left as they were and the base class is not
// initialised.
bool LabelPrintDialog::Init()
{
    const std::optional<report::ReportDefinition> definition = report::TemplatePrint::load(TemplateFile);
    if (!definition)
        return false;
    m_definition = *definition;
    const int places = placesPerSheet(m_definition);
    FirstPlace->setRange(1, places);
    Sheet->setText(sheetText(m_definition, places));
    return xpform::Init();
}

// Rows are the places divided by the columns: 24 places in 3 columns give 3 × 8. A column width of
// 27559 units shows as 70 mm and a band height of 14567 as 37 mm. With one column the page width
// is the label's width, a column count below 1 counts as 1, and a missing detail band gives height
// 0.
QString LabelPrintDialog::sheetText(const report::ReportDefinition& definition, int placesPerSheet)
{
    const report::ReportBand* label = definition.band(report::BandKind::Detail);
    const int columns = std::max(1, definition.columns);
    const auto mm = [](int units) { return QString::number(qRound(units / report::UnitsPerMillimetre)); };
    return QStringLiteral("每页 %1 × %2 张，每张 %3 × %4 毫米")
        .arg(columns)
        .arg(placesPerSheet / columns)
        .arg(mm(columns > 1 ? definition.columnWidth : definition.pageWidth), mm(label ? label->height : 0));
}

void LabelPrintDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same way out as the Exit button and is not passed on to the base form.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}

QVector<int> LabelPrintDialog::chosen() const
{
    return Range->value() == 2 ? m_selected : m_listed;
}

void LabelPrintDialog::PreviewClick()
{
    // m_goods becomes null when the table is destroyed while the dialog is open; there is nothing
    // to read from then.
    if (!m_goods)
        return;
    const report::LabelData labels(*m_goods, chosen(), Copies->value());
    if (labels.rowCount() == 0)
        return;
    // The user counts places from 1 and the preview from 0: starting at label 5 passes 4, the
    // number of places skipped.
    report::TemplatePrint::preview(m_definition, labels, this, FirstPlace->value() - 1);
}
