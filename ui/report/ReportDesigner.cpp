/*
 * Edits a template file through a page view, a toolbar and a row of property controls. An edit
 * copies the current state (definition and selection), alters the copy and hands it to change(),
 * which puts it on the undo stack as one step. setState() installs a state, and select() then
 * brings the page and the controls in line with it. While the controls are being filled, m_showing
 * is set, so that their change signals are not taken for edits. load() supplies the template to
 * work on and marks it as the unmodified state.
 */
#include "ui/report/ReportDesigner.h"

#include "core/proc/MessageLayer.h"
#include "ui/report/BarcodeSymbol.h"
#include "ui/report/DesignPage.h"
#include "ui/report/ReportExpression.h"
#include "ui/report/TemplateFile.h"
#include "ui/report/TemplatePrint.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace report {

namespace {

double millimetres(int units)
{
    return units / UnitsPerMillimetre;
}

// Rounds to whole units, so a value may not come back exactly: 0.4 mm becomes 157 units, which is
// 0.399 mm.
int units(double millimetres)
{
    return qRound(millimetres * UnitsPerMillimetre);
}

// The name serves both in the names given to new objects and in the text of the undo step that
// adds them.
QString kindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("文字");
    case ObjectKind::Field:
        return QStringLiteral("字段");
    case ObjectKind::Line:
        return QStringLiteral("直线");
    case ObjectKind::Rectangle:
        return QStringLiteral("方框");
    case ObjectKind::Picture:
        return QStringLiteral("图片");
    case ObjectKind::Barcode:
        return QStringLiteral("条码");
    }
    return {};
}

// The order is shared with the BarcodeKind list, which is filled from this array; an index in one
// is used directly in the other.
const Symbology symbologies[] = {Symbology::Ean13, Symbology::Ean8, Symbology::Code128, Symbology::QrCode};

// Where a new object goes: the highest place in the band where it overlaps nothing, going down the first
// column (15 mm from the left) and then down the columns right of the objects there; the band's top left
// when it has no room.
QPoint freePlace(const ReportBand& band, int pageWidth, int width, int height)
{
    // The places tried are the left column and the right edge of each object, combined with the
    // band's top and the lower edge of each object, with a gap of 1 mm.
    const int left = units(15), gap = units(1);
    std::vector<int> xs{left}, ys{0};
    for (const ReportObject& o : band.objects) {
        xs.push_back(o.left + o.width + gap);
        ys.push_back(o.top + o.height + gap);
    }
    // The sort leaves out the first entry, so the standard left column is tried first even when
    // other edges lie further left.
    std::sort(xs.begin() + 1, xs.end());
    std::sort(ys.begin(), ys.end());
    for (int x : xs) {
        // Columns where the object would run past the page are skipped. Taking the larger of the
        // two widths always admits the left column, even on a page too narrow for it.
        if (x + width > std::max(pageWidth, left + width))
            continue;
        for (int y : ys) {
            // The heights are sorted, so once one is too low for the band the rest are too.
            if (y + height > band.height)
                break;
            const QRect place(x, y, width, height);
            if (std::none_of(band.objects.begin(), band.objects.end(), [&](const ReportObject& o) {
                    // An object with no width or height counts as one unit thick, so that a flat
                    // line still occupies its place.
                    return place.intersects(QRect(o.left, o.top, std::max(o.width, 1), std::max(o.height, 1)));
                }))
                return {x, y};
        }
    }
    return {left, 0};
}

// In the order of the entries in the Alignment list, whose index picks from this array.
const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};

// A label whose access key reaches its control; the control takes the label's text as accessible name.
QLabel* labelFor(const QString& text, QWidget* control, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    QString name = text;
    // Strips the access key and the colon: "内容(&C)：" becomes the accessible name "内容". The label
    // itself keeps its text.
    control->setAccessibleName(name.remove(QRegularExpression(QStringLiteral("\\(&.\\)|[：&]"))));
    return label;
}

} // namespace

// Builds the controls and connects them, but reads no template; that is left to load(), which can
// report failure. The sample data may be null, in which case the field list stays empty and there
// is no preview.
ReportDesigner::ReportDesigner(const QString& path, std::shared_ptr<const ReportData> sample, QWidget* parent)
    : QWidget(parent, Qt::Window), AddText(new QAction(QStringLiteral("添加文字"), this)),
      AddField(new QAction(QStringLiteral("添加字段"), this)),
      AddLine(new QAction(QStringLiteral("添加直线"), this)),
      AddRectangle(new QAction(QStringLiteral("添加方框"), this)),
      AddBarcode(new QAction(QStringLiteral("添加条码"), this)),
      Delete(new QAction(QStringLiteral("删除"), this)), Undo(new QAction(QStringLiteral("撤销"), this)),
      Redo(new QAction(QStringLiteral("重做"), this)), Preview(new QAction(QStringLiteral("预览"), this)),
      Save(new QAction(QStringLiteral("保存"), this)), Close(new QAction(QStringLiteral("关闭"), this)),
      FieldName(new QComboBox(this)), BarcodeKind(new QComboBox(this)), Content(new QLineEdit(this)), FontFamily(new QComboBox(this)),
      FontSize(new QSpinBox(this)), Bold(new QCheckBox(QStringLiteral("粗体(&B)"), this)),
      Alignment(new QComboBox(this)), BandHeight(new QDoubleSpinBox(this)), Columns(new QSpinBox(this)),
      ColumnWidth(new QDoubleSpinBox(this)), Status(new QLabel(this)),
      m_path(path), m_sample(std::move(sample)), m_page(new DesignPage(this)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    const QList<std::pair<QObject*, const char*>> names = {{AddText, "AddText"},
                                                           {AddField, "AddField"},
                                                           {AddLine, "AddLine"},
                                                           {AddRectangle, "AddRectangle"},
                                                           {AddBarcode, "AddBarcode"},
                                                           {BarcodeKind, "BarcodeKind"},
                                                           {Delete, "Delete"},
                                                           {Undo, "Undo"},
                                                           {Redo, "Redo"},
                                                           {Preview, "Preview"},
                                                           {Save, "Save"},
                                                           {Close, "Close"},
                                                           {FieldName, "FieldName"},
                                                           {Content, "Content"},
                                                           {FontFamily, "FontFamily"},
                                                           {FontSize, "FontSize"},
                                                           {Bold, "Bold"},
                                                           {Alignment, "Alignment"},
                                                           {BandHeight, "BandHeight"},
                                                           {Columns, "Columns"},
                                                           {ColumnWidth, "ColumnWidth"},
                                                           {Status, "Status"},
                                                           {m_page, "Page"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));

    const QList<std::pair<QAction*, QKeySequence>> keys = {
        {AddText, Qt::CTRL | Qt::Key_T},     {AddField, Qt::CTRL | Qt::Key_F},
        {AddLine, Qt::CTRL | Qt::Key_L},     {AddRectangle, Qt::CTRL | Qt::Key_R},
        {AddBarcode, Qt::CTRL | Qt::Key_B},
        {Delete, Qt::CTRL | Qt::Key_Delete}, {Undo, QKeySequence::Undo},
        {Redo, Qt::CTRL | Qt::Key_Y},        {Preview, Qt::CTRL | Qt::Key_P},
        {Save, QKeySequence::Save},          {Close, Qt::CTRL | Qt::Key_W}};
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("Tools"));
    tools->setAccessibleName(QStringLiteral("工具"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& [action, key] : keys) {
        action->setShortcut(key);
        action->setToolTip(
            QStringLiteral("%1（%2）").arg(action->text(), key.toString(QKeySequence::NativeText)));
        // The action is added to the window as well as to the toolbar, so its shortcut does not
        // depend on the toolbar.
        addAction(action);
        tools->addAction(action);
        // Each list stands right behind the action that reads it: the field name for a new field,
        // the symbology for a new barcode.
        if (action == AddField)
            tools->addWidget(FieldName);
        if (action == AddBarcode)
            tools->addWidget(BarcodeKind);
        if (QWidget* button = tools->widgetForAction(action))
            button->setAccessibleName(action->text());
        if (action == AddBarcode || action == Delete || action == Redo)
            tools->addSeparator();
    }

    if (m_sample) {
        FieldName->addItems(m_sample->fieldNames());
        FieldName->addItems(m_sample->namedValueNames());
    }
    FieldName->setAccessibleName(QStringLiteral("字段名"));
    FieldName->setToolTip(QStringLiteral("添加字段时放入的值：各行的字段和单据的变量"));
    FieldName->setMinimumContentsLength(10);
    for (Symbology kind : symbologies)
        BarcodeKind->addItem(BarcodeSymbol::symbologyName(kind));
    BarcodeKind->setAccessibleName(QStringLiteral("条码类型"));
    BarcodeKind->setToolTip(QStringLiteral("添加的条码或选中的条码的码制；条码的值取自字段名"));
    // Editable, so that a template's font can be shown even when it is not in the list.
    FontFamily->setEditable(true);
    FontFamily->addItems(
        {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋")});
    FontFamily->addItems(QFontDatabase::families());
    FontFamily->setMinimumContentsLength(8);
    FontSize->setRange(4, 72);
    // Without keyboard tracking a typed number arrives once, when it is complete. Otherwise typing
    // 48 would first set size 4 and leave an extra undo step. The same holds for the other number
    // boxes.
    FontSize->setKeyboardTracking(false);
    Alignment->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    BandHeight->setRange(0, 300);
    BandHeight->setDecimals(1);
    BandHeight->setSingleStep(1);
    BandHeight->setSuffix(QStringLiteral(" 毫米"));
    BandHeight->setKeyboardTracking(false);
    Columns->setRange(1, 10);
    Columns->setKeyboardTracking(false);
    ColumnWidth->setRange(0, 300);
    ColumnWidth->setDecimals(1);
    ColumnWidth->setSuffix(QStringLiteral(" 毫米"));
    ColumnWidth->setKeyboardTracking(false);
    Bold->setAccessibleName(QStringLiteral("粗体"));
    FontFamily->lineEdit()->setAccessibleName(QStringLiteral("字体"));
    Status->setAccessibleName(QStringLiteral("选中的对象"));

    auto* properties = new QHBoxLayout;
    const QList<std::pair<const char*, QWidget*>> labelled = {{"内容(&C)：", Content},
                                                              {"字体(&O)：", FontFamily},
                                                              {"字号(&S)：", FontSize},
                                                              {"对齐(&A)：", Alignment},
                                                              {"带区高度(&H)：", BandHeight}};
    for (const auto& [text, control] : labelled) {
        properties->addWidget(labelFor(QString::fromUtf8(text), control, this));
        // The content box takes the spare width, the other controls keep their natural size.
        properties->addWidget(control, control == Content ? 3 : 0);
        if (control == FontSize)
            properties->addWidget(Bold);
    }

    // A sheet of labels: how many stand across and how far apart.
    m_sheet = new QWidget(this);
    auto* sheet = new QHBoxLayout(m_sheet);
    sheet->setContentsMargins(0, 0, 0, 0);
    for (const auto& [text, control] : QList<std::pair<const char*, QWidget*>>{{"每行张数(&K)：", Columns},
                                                                               {"标签宽(&W)：", ColumnWidth}}) {
        // The controls were created as children of the window; they move into m_sheet so that they
        // are shown and hidden with that row.
        control->setParent(m_sheet);
        sheet->addWidget(labelFor(QString::fromUtf8(text), control, m_sheet));
        sheet->addWidget(control);
    }
    sheet->addStretch();
    m_sheet->hide();

    m_scroll->setWidget(m_page);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAccessibleName(QStringLiteral("模板"));
    // The scroll area itself takes no focus, which leaves the keyboard to the page inside it,
    // where the arrow and Tab keys are handled.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tools);
    layout->addLayout(properties);
    layout->addWidget(m_sheet);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(Status);

    connect(AddText, &QAction::triggered, this, [this] { addObject(ObjectKind::Text); });
    connect(AddField, &QAction::triggered, this, [this] { addObject(ObjectKind::Field); });
    connect(AddLine, &QAction::triggered, this, [this] { addObject(ObjectKind::Line); });
    connect(AddRectangle, &QAction::triggered, this, [this] { addObject(ObjectKind::Rectangle); });
    connect(AddBarcode, &QAction::triggered, this, [this] { addObject(ObjectKind::Barcode); });
    connect(BarcodeKind, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The list has two uses. With a barcode selected it changes that barcode; otherwise the
        // choice just waits for the next barcode to be added.
        if (index < 0 || !selected() || selected()->kind != ObjectKind::Barcode)
            return;
        changeSelected(QStringLiteral("修改条码类型"), [&](ReportObject& o) { o.symbology = symbologies[index]; });
    });
    connect(Delete, &QAction::triggered, this, &ReportDesigner::deleteSelected);
    connect(Undo, &QAction::triggered, &m_undo, &QUndoStack::undo);
    connect(Redo, &QAction::triggered, &m_undo, &QUndoStack::redo);
    connect(&m_undo, &QUndoStack::canUndoChanged, Undo, &QAction::setEnabled);
    connect(&m_undo, &QUndoStack::canRedoChanged, Redo, &QAction::setEnabled);
    // The stack is clean when the definition matches the last load or save, so undoing back to
    // that point also clears the modified mark in the title.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    connect(Preview, &QAction::triggered, this, &ReportDesigner::preview);
    connect(Save, &QAction::triggered, this, &ReportDesigner::save);
    connect(Close, &QAction::triggered, this, &QWidget::close);

    // Fires on Enter or when the box loses focus, so a whole edit of the text is one undo step.
    // Leaving the box unchanged makes none, because change() drops equal definitions.
    connect(Content, &QLineEdit::editingFinished, this, [this] {
        changeSelected(QStringLiteral("修改内容"), [this](ReportObject& o) { o.text = Content->text(); });
    });
    // Reacts only to a choice made by the user, not to the text being set by showSelection().
    connect(FontFamily, &QComboBox::textActivated, this, [this](const QString& family) {
        changeSelected(QStringLiteral("修改字体"),
                       [&](ReportObject& o) { o.font.family = family.trimmed(); });
    });
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        changeSelected(QStringLiteral("修改字号"), [&](ReportObject& o) { o.font.pointSize = size; });
    });
    connect(Bold, &QCheckBox::toggled, this, [this](bool bold) {
        changeSelected(QStringLiteral("修改粗体"), [&](ReportObject& o) { o.font.bold = bold; });
    });
    connect(Alignment, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        changeSelected(QStringLiteral("修改对齐"), [&](ReportObject& o) {
            // Only the horizontal bits are replaced; the vertical alignment of the object is kept.
            o.alignment = (o.alignment & ~Qt::AlignHorizontal_Mask) | horizontal[index];
        });
    });
    connect(BandHeight, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        // m_showing is tested here because setBandHeight() is also called by the page and does not
        // test it itself.
        if (!m_showing)
            setBandHeight(m_band, units(mm));
    });
    connect(Columns, &QSpinBox::valueChanged, this, [this](int columns) {
        if (m_showing)
            return;
        // The sheet settings belong to the whole definition, not to an object, so they go to
        // change() directly and work without a selection.
        DesignChange::State after = state();
        after.definition.columns = columns;
        change(QStringLiteral("修改每行张数"), std::move(after));
    });
    connect(ColumnWidth, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        if (m_showing)
            return;
        DesignChange::State after = state();
        after.definition.columnWidth = units(mm);
        change(QStringLiteral("修改标签宽"), std::move(after));
    });
    // The page holds the definition as const and only asks for changes; these slots carry them
    // out, so mouse and keyboard edits are undoable like the rest.
    connect(m_page, &DesignPage::selectionRequested, this, &ReportDesigner::select);
    connect(m_page, &DesignPage::geometryRequested, this, &ReportDesigner::setGeometry);
    connect(m_page, &DesignPage::bandHeightRequested, this, &ReportDesigner::setBandHeight);
    connect(m_page, &DesignPage::deleteRequested, this, &ReportDesigner::deleteSelected);

    // The stack reports changes only, and an empty stack sends no signal at the start, so both
    // actions are switched off by hand.
    Undo->setEnabled(false);
    Redo->setEnabled(false);
    // Qt shows the [*] as an asterisk while the window is marked modified and hides it otherwise.
    setWindowTitle(QStringLiteral("打印单据修改 - %1[*]").arg(QFileInfo(path).fileName()));
    resize(1000, 720);
}

ReportDesigner::~ReportDesigner()
{
    // The commands refer to this window; they go before its members do.
    m_undo.clear();
}

// A failed read is reported and leaves the current definition and undo history untouched. On
// success the old history is dropped first, since its steps belong to the previous content. The
// template starts with nothing selected and counts as unmodified.
bool ReportDesigner::load()
{
    QString error;
    const std::optional<ReportDefinition> read = TemplateFile::read(m_path, &error);
    if (!read) {
        Msg::error(error);
        return false;
    }
    m_undo.clear();
    setState({*read, -1, -1});
    m_undo.setClean();
    // Decided when loading and not on later edits, so setting the count to 1 does not take away
    // the control needed to set it back.
    m_sheet->setVisible(read->columns > 1);
    warnOfUnknownNames();
    return true;
}

// Looks at fields and barcodes, the kinds whose text is an expression, and compares names without
// regard to case. An entry is made per use and carries the object's name, so the user can find it
// on the page. Without sample data nothing can be checked and the list is empty.
QStringList ReportDesigner::unknownNames() const
{
    if (!m_sample)
        return {};
    const QStringList known = m_sample->fieldNames() + m_sample->namedValueNames();
    QStringList unknown;
    for (const ReportBand& band : m_definition.bands)
        for (const ReportObject& o : band.objects) {
            if (o.kind != ObjectKind::Field && o.kind != ObjectKind::Barcode)
                continue;
            for (const QString& name : ReportExpression(o.text).names())
                if (!known.contains(name, Qt::CaseInsensitive))
                    unknown << QStringLiteral("%1（%2）").arg(name, o.name);
        }
    return unknown;
}

// Only informs: both loading and saving go on afterwards, since a value without data simply prints
// as nothing.
void ReportDesigner::warnOfUnknownNames()
{
    const QStringList unknown = unknownNames();
    if (!unknown.isEmpty())
        Msg::box(QStringLiteral("模板用到了打印数据中没有的名称，这些值打印时为空：\n%1")
                     .arg(unknown.join(QStringLiteral("\n"))),
                 QStringLiteral("提示"), Msg::Icon::Warning);
}

// The state is marked clean only after the file has been written. After a failure the template
// therefore still counts as modified, and the false result keeps closeEvent() from closing the
// window.
bool ReportDesigner::save()
{
    warnOfUnknownNames();
    QString error;
    if (!TemplateFile::write(m_path, m_definition, &error)) {
        Msg::error(error);
        return false;
    }
    m_undo.setClean();
    return true;
}

void ReportDesigner::preview()
{
    // Previews the definition in memory, so changes that have not been saved are included.
    if (m_sample)
        TemplatePrint::preview(m_definition, *m_sample, this);
}

void ReportDesigner::closeEvent(QCloseEvent* event)
{
    if (isModified()) {
        const int answer = Msg::box(QStringLiteral("模板已经修改，是否保存？"), QStringLiteral("提示"),
                                    Msg::Icon::Question, Msg::Yes | Msg::No | Msg::Cancel, Msg::Yes);
        // The window stays open on Cancel and also when saving was chosen but failed, so that no
        // work is lost. Answering No closes it and drops the changes.
        if (answer == Msg::Cancel || (answer == Msg::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// Returns null for an index of -1 or one past the end, so callers need no range check of their
// own. The pointer leads into m_definition and must not be kept across a change, which replaces
// the bands.
const ReportObject* ReportDesigner::selected() const
{
    if (m_band < 0 || m_band >= int(m_definition.bands.size()))
        return nullptr;
    const auto& objects = m_definition.bands[m_band].objects;
    return m_object >= 0 && m_object < int(objects.size()) ? &objects[m_object] : nullptr;
}

// Accepts -1 for no object or no band. The indexes are stored first, because selected() and
// showSelection() read them.
void ReportDesigner::select(int band, int object)
{
    m_band = band;
    m_object = object;
    m_page->setSelection(band, object);
    // Tab and the arrow keys may take the selection out of sight.
    if (selected()) {
        const QRect r = m_page->objectRect(band, object);
        // Margins of half the object's size plus 20 pixels around its centre bring the whole
        // object into view: one of 100 × 40 pixels asks for margins of 70 and 40.
        m_scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20, r.height() / 2 + 20);
    }
    showSelection();
}

void ReportDesigner::setState(const DesignChange::State& state)
{
    m_definition = state.definition;
    // The page is given a pointer to m_definition, not a copy, so the member has to outlive its
    // use there. The call is repeated for each state because the content behind the pointer has
    // changed.
    m_page->setDefinition(&m_definition);
    // Comes last, as the selection is looked up in the new definition.
    select(state.band, state.object);
}

void ReportDesigner::change(const QString& text, DesignChange::State after)
{
    // Only the definitions are compared, so an edit that changes nothing, or just the selection,
    // leaves no undo step.
    if (after.definition == m_definition)
        return;
    // push() runs the command's redo() at once, so the new state is not assigned here. Both states
    // are stored whole, with the selection that belongs to each.
    m_undo.push(new DesignChange(*this, text, state(), std::move(after)));
}

// Applies the edit to the selected object in a copy of the state, never to m_definition itself;
// otherwise change() would find no difference and record nothing.
template <typename Edit> void ReportDesigner::changeSelected(const QString& text, Edit edit)
{
    if (m_showing || !selected())
        return;
    DesignChange::State after = state();
    edit(after.definition.bands[m_band].objects[m_object]);
    change(text, std::move(after));
}

void ReportDesigner::addObject(ObjectKind kind)
{
    DesignChange::State after = state();
    ReportDefinition& d = after.definition;
    // Without a selected band the object goes into the detail band. A missing one is created 8 mm
    // high in the copied state, so a single undo removes both the object and the band.
    if (after.band < 0 || after.band >= int(d.bands.size())) {
        const ReportBand* detail = d.band(BandKind::Detail);
        if (!detail)
            detail = &d.addBand(BandKind::Detail, units(8));
        // The position is worked out after addBand(), since adding a band may move the whole
        // vector in memory.
        after.band = int(detail - d.bands.data());
    }
    ReportObject o;
    o.kind = kind;
    // Counts objects of the same kind in all bands: with two texts in the template the next one is
    // called 文字3.
    int count = 1;
    for (const ReportBand& b : d.bands)
        for (const ReportObject& other : b.objects)
            count += other.kind == kind ? 1 : 0;
    o.name = kindName(kind) + QString::number(count);
    o.width = units(30);
    o.height = units(6);
    switch (kind) {
    case ObjectKind::Text:
        o.text = QStringLiteral("文字");
        break;
    case ObjectKind::Field:
        o.text = FieldName->currentText();
        // A field without an expression would print nothing, so no object is added and no undo
        // step arises. Barcodes follow the same rule.
        if (o.text.isEmpty())
            return;
        break;
    case ObjectKind::Line:
        o.width = units(60);
        o.height = units(0.4);
        o.penPoints = 0.5;
        break;
    case ObjectKind::Rectangle:
        o.width = units(40);
        o.height = units(10);
        o.penPoints = 0.5;
        break;
    case ObjectKind::Barcode:
        o.text = FieldName->currentText();
        if (o.text.isEmpty())
            return;
        // An index of -1, meaning no entry is chosen, falls back to the first symbology.
        o.symbology = symbologies[std::max(0, BarcodeKind->currentIndex())];
        // A QR code starts 20 mm wide and 24 mm high, the other symbols 40 by 15 mm.
        o.width = units(o.symbology == Symbology::QrCode ? 20 : 40);
        o.height = units(o.symbology == Symbology::QrCode ? 24 : 15);
        o.font.pointSize = 8;
        break;
    case ObjectKind::Picture:
        break;
    }
    // The place is sought before the object joins the band, otherwise it would collide with
    // itself.
    const QPoint place = freePlace(d.bands[after.band], d.pageWidth, o.width, o.height);
    o.left = place.x();
    o.top = place.y();
    auto& objects = d.bands[after.band].objects;
    objects.push_back(o);
    // The new object, last in its band, becomes the selection, and with the focus on the page the
    // arrow keys can move it straight away.
    after.object = int(objects.size()) - 1;
    change(QStringLiteral("添加") + kindName(kind), std::move(after));
    m_page->setFocus();
}

void ReportDesigner::deleteSelected()
{
    if (!selected())
        return;
    DesignChange::State after = state();
    auto& objects = after.definition.bands[m_band].objects;
    objects.erase(objects.begin() + m_object);
    // The band stays selected without an object, so the next object added goes into the same band.
    after.object = -1;
    change(QStringLiteral("删除"), std::move(after));
}

void ReportDesigner::setGeometry(int band, int object, const QRect& u)
{
    // The indexes come from the page's signal and not from the current selection, so they are
    // checked here.
    if (band < 0 || band >= int(m_definition.bands.size()) || object < 0 ||
        object >= int(m_definition.bands[band].objects.size()))
        return;
    DesignChange::State after = state();
    after.band = band;
    after.object = object;
    ReportObject& o = after.definition.bands[band].objects[object];
    // Dragging the lower right corner leaves left and top alone, so a shifted corner means a move.
    // This only decides the name of the undo step; all four values are taken over in either case.
    const bool moved = o.left != u.left() || o.top != u.top();
    o.left = u.left();
    o.top = u.top();
    o.width = u.width();
    o.height = u.height();
    change(moved ? QStringLiteral("移动") : QStringLiteral("改变大小"), std::move(after));
}

void ReportDesigner::setBandHeight(int band, int height)
{
    if (band < 0 || band >= int(m_definition.bands.size()))
        return;
    DesignChange::State after = state();
    after.band = band;
    // A negative height, as from dragging the edge above the band's top, becomes 0. Objects in the
    // band keep their positions.
    after.definition.bands[band].height = std::max(0, height);
    change(QStringLiteral("改变带区高度"), std::move(after));
}

void ReportDesigner::showSelection()
{
    // Filling the controls fires their change signals, and rounding would make those real edits: a
    // column width of 27500 units shows as 69.9 mm, which would come back as 27520. The flag has
    // to be cleared again at the end, so the method must not return early.
    m_showing = true;
    const ReportObject* o = selected();
    const bool hasText = o && (o->kind == ObjectKind::Text || o->kind == ObjectKind::Field ||
                               o->kind == ObjectKind::Picture || o->kind == ObjectKind::Barcode);
    const bool hasFont =
        o && (o->kind == ObjectKind::Text || o->kind == ObjectKind::Field || o->kind == ObjectKind::Barcode);
    // Set only for a barcode; with other objects the list keeps the user's choice for the next
    // barcode.
    if (o && o->kind == ObjectKind::Barcode)
        BarcodeKind->setCurrentIndex(int(std::find(std::begin(symbologies), std::end(symbologies), o->symbology) -
                                         std::begin(symbologies)));
    Content->setEnabled(hasText);
    Content->setText(hasText ? o->text : QString());
    // Lines, rectangles and pictures have no font to set, so these controls are disabled and keep
    // their last values.
    for (QWidget* w : std::initializer_list<QWidget*>{FontFamily, FontSize, Bold, Alignment})
        w->setEnabled(hasFont);
    if (hasFont) {
        FontFamily->setCurrentText(o->font.family);
        FontSize->setValue(o->font.pointSize);
        Bold->setChecked(o->font.bold);
        // Gives the index into horizontal: 1 for centred, 2 for right, and 0 for everything else.
        Alignment->setCurrentIndex(o->alignment & Qt::AlignHCenter ? 1
                                   : o->alignment & Qt::AlignRight ? 2
                                                                   : 0);
    }
    Delete->setEnabled(o != nullptr);
    Columns->setValue(m_definition.columns);
    ColumnWidth->setValue(millimetres(m_definition.columnWidth));
    const bool hasBand = m_band >= 0 && m_band < int(m_definition.bands.size());
    // Depends on the band alone, so its height can be changed while no object is selected.
    BandHeight->setEnabled(hasBand);
    if (hasBand)
        BandHeight->setValue(millimetres(m_definition.bands[m_band].height));
    if (o)
        Status->setText(QStringLiteral("%1：左 %2，上 %3，宽 %4，高 %5（毫米）")
                            .arg(o->name)
                            .arg(millimetres(o->left), 0, 'f', 1)
                            .arg(millimetres(o->top), 0, 'f', 1)
                            .arg(millimetres(o->width), 0, 'f', 1)
                            .arg(millimetres(o->height), 0, 'f', 1));
    else
        Status->setText(hasBand ? QStringLiteral("选中带区；Shift+上下方向键改变它的高度")
                                : QStringLiteral("点击或用 Tab 键选择对象"));
    m_showing = false;
}

} // namespace report
