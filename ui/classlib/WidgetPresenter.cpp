#include "ui/classlib/WidgetPresenter.h"

#include "ui/classlib/WaitWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {
QMessageBox::Icon qtIcon(Msg::Icon icon)
{
    switch (icon) {
    case Msg::Icon::Information:
        return QMessageBox::Information;
    case Msg::Icon::Question:
        return QMessageBox::Question;
    case Msg::Icon::Warning:
        return QMessageBox::Warning;
    case Msg::Icon::Error:
        return QMessageBox::Critical;
    case Msg::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Qt's Chinese translation has no words for the dialog's type column.
class ChineseFileTypes : public QFileIconProvider
{
public:
    QString type(const QFileInfo& info) const override
    {
        // The order of the tests matters: a root is also a directory, and a folder named "a.b" has
        // a suffix. A file "list.xls" comes out as "XLS 文件".
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QStringLiteral("文件夹");
        return info.suffix().isEmpty() ? QStringLiteral("文件")
                                       : info.suffix().toUpper() + QStringLiteral(" 文件");
    }
};

// "Excel 文件 (*.xls)" -> "xls"
QString firstSuffix(const QString& filter)
{
    // The first pattern wins: "(*.xls *.csv)" gives "xls". "*.*" has no word character after the
    // dot and gives an empty string, that is, no default suffix.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

WidgetPresenter::WidgetPresenter()
{
    Msg::setPresenter(this);
}

WidgetPresenter::~WidgetPresenter()
{
    // If another presenter has been installed since, it stays in place.
    if (&Msg::presenter() == this)
        Msg::setPresenter(nullptr);
}

int WidgetPresenter::message(const QString& text, const QString& title, Msg::Icon icon, int buttons,
                             int defaultButton)
{
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    struct Choice
    {
        Msg::Button button;
        const char16_t* text;
        QMessageBox::ButtonRole role;
    };
    // The order in which the buttons are added; where they stand in the box follows from their
    // roles and the platform's habits.
    static const Choice choices[] = {{Msg::Yes, u"是(&Y)", QMessageBox::YesRole},
                                     {Msg::No, u"否(&N)", QMessageBox::NoRole},
                                     {Msg::Ok, u"确定", QMessageBox::AcceptRole},
                                     {Msg::Cancel, u"取消", QMessageBox::RejectRole}};
    // Without a known button the box gets Ok; otherwise the choice below would fall through to
    // Yes.
    if (!(buttons & (Msg::Yes | Msg::No | Msg::Ok | Msg::Cancel)))
        buttons = Msg::Ok;
    // Closing the box counts as Cancel, or No without Cancel.
    const int closing = buttons & Msg::Cancel ? Msg::Cancel
                        : buttons & Msg::No   ? Msg::No
                        : buttons & Msg::Ok   ? Msg::Ok
                                              : Msg::Yes;
    // Leads from the clicked button back to its Msg value. With Yes and No the closing value is
    // No, with Ok alone it is Ok.
    QHash<const QAbstractButton*, int> chosen;
    for (const Choice& c : choices) {
        if (!(buttons & c.button))
            continue;
        QPushButton* b = box.addButton(QString::fromUtf16(c.text), c.role);
        chosen.insert(b, c.button);
        // A default that is not among the buttons shown matches nothing here and leaves the choice
        // to Qt.
        if (c.button == defaultButton)
            box.setDefaultButton(b);
        if (c.button == closing)
            box.setEscapeButton(b);
    }
    box.exec();
    // The fallback covers a box that ended without any of these buttons being clicked.
    return chosen.value(box.clickedButton(), closing);
}

std::optional<QString> WidgetPresenter::input(const QString& prompt, const QString& title,
                                              const QString& value)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // Cancelling gives no value at all, so the caller can tell it from an empty text that was
    // confirmed.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString WidgetPresenter::file(const Msg::FileRequest& request)
{
    using Kind = Msg::FileRequest::Kind;
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ChineseFileTypes types;
    dialog.setIconProvider(&types);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    dialog.setLabelText(QFileDialog::FileName,
                        request.prompt.isEmpty() ? QStringLiteral("文件名：") : request.prompt);
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    switch (request.kind) {
    case Kind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(firstSuffix(request.filter));
        // A name typed without a suffix takes the one of the file type chosen.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& type) { dialog.setDefaultSuffix(firstSuffix(type)); });
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
        break;
    case Kind::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
        break;
    case Kind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
        break;
    }
    if (!request.filter.isEmpty() && request.kind != Kind::Folder)
        dialog.setNameFilter(request.filter);
    const QFileInfo proposed(request.proposedPath);
    if (request.proposedPath.isEmpty() || proposed.isDir()) {
        dialog.setDirectory(request.proposedPath.isEmpty() ? QDir::currentPath()
                                                           : proposed.absoluteFilePath());
    } else {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (request.chosenFilter)
        *request.chosenFilter = dialog.selectedNameFilter();
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

void WidgetPresenter::showWait(const QString& text)
{
    // Created at the first wait message, so waitWindow() gives null until then.
    if (!m_wait)
        m_wait = std::make_unique<WaitWindow>();
    m_wait->showText(text);
}

void WidgetPresenter::clearWait()
{
    // Hidden rather than deleted; the next showWait() uses the same window again.
    if (m_wait)
        m_wait->hide();
}
