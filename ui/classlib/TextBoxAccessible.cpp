/*
 * Presents a line edit to assistive tools as an editable text. Reading goes through shown(), so
 * lengths and offsets are those of the displayed characters, while the four writing calls meet in
 * typeOver(), which edits the box by selecting and inserting. Selection and cursor calls map
 * straight onto the line edit and keep no state here.
 */
#include "ui/classlib/TextBoxAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

TextBoxAccessible::TextBoxAccessible(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

QLineEdit* TextBoxAccessible::box() const
{
    // The constructor takes nothing but a QLineEdit, which is what makes the static cast valid.
    return static_cast<QLineEdit*>(widget());
}

void* TextBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    // A read-only box falls through to the base class, so a tool is not offered the editing calls.
    if (type == QAccessible::EditableTextInterface && !box()->isReadOnly())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextBoxAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = box()->isReadOnly();
    s.editable = !s.readOnly;
    s.selectableText = true;
    s.passwordEdit = box()->echoMode() != QLineEdit::Normal;
    return s;
}

QString TextBoxAccessible::shown() const
{
    // Password mode yields one mask character for each typed one; NoEcho yields an empty string,
    // so characterCount() is 0 there.
    return box()->echoMode() == QLineEdit::Normal ? box()->text() : box()->displayText();
}

QString TextBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return shown();
    return QAccessibleWidget::text(t);
}

void TextBoxAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // Takes the length of the real text, since shown() may be shorter, so that the whole old
    // content is replaced.
    typeOver(0, int(box()->text().size()), text);
}

void TextBoxAccessible::typeOver(int startOffset, int endOffset, const QString& text)
{
    QLineEdit* b = box();
    // Needed although interface_cast() tests for read-only: setText() comes here without that
    // test, and a disabled box is not excluded there.
    if (b->isReadOnly() || !b->isEnabled())
        return;
    const int length = int(b->text().size());
    // Offsets may come reversed or out of range: 9 and 2 on a text of 5 characters give start 2
    // and end 5.
    const int start = std::clamp(std::min(startOffset, endOffset), 0, length);
    const int end = std::clamp(std::max(startOffset, endOffset), 0, length);
    // insert() and del() are the box's own editing, as keys are: held to the validator, announced as edited.
    b->setSelection(start, end - start);
    // Without a selection del() would remove the character after the cursor, so an empty text on
    // an empty range must do nothing.
    if (text.isEmpty()) {
        if (end > start)
            b->del();
    } else {
        b->insert(text);
    }
}

void TextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !box()->hasSelectedText())
        return;
    *startOffset = box()->selectionStart();
    *endOffset = box()->selectionEnd();
}

int TextBoxAccessible::selectionCount() const
{
    return box()->hasSelectedText() ? 1 : 0;
}

void TextBoxAccessible::addSelection(int startOffset, int endOffset)
{
    // A line edit holds at most one selection, so adding one replaces the one before.
    setSelection(0, startOffset, endOffset);
}

void TextBoxAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        box()->deselect();
}

void TextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // An end before the start gives a negative length, which selects backwards from startOffset.
    if (selectionIndex == 0)
        box()->setSelection(startOffset, endOffset - startOffset);
}

int TextBoxAccessible::cursorPosition() const
{
    return box()->cursorPosition();
}

void TextBoxAccessible::setCursorPosition(int position)
{
    box()->setCursorPosition(position);
}

QString TextBoxAccessible::text(int startOffset, int endOffset) const
{
    const QString s = shown();
    // A range that does not fit gives an empty string rather than a shortened one.
    if (startOffset < 0 || endOffset > s.size() || startOffset > endOffset)
        return {};
    return s.mid(startOffset, endOffset - startOffset);
}

int TextBoxAccessible::characterCount() const
{
    return int(shown().size());
}

// Measured from the box's left edge by the font: exact while the text fits the box, as it does in the
// program's boxes, and only near once a long text has scrolled.
QRect TextBoxAccessible::characterRect(int offset) const
{
    const QString s = shown();
    if (offset < 0 || offset >= s.size())
        return {};
    // For "abc" and offset 2 the rectangle starts after the width of "ab" and is as wide as "c".
    const QFontMetrics metrics(box()->font());
    const QRect inner = box()->contentsRect();
    const int x = inner.left() + metrics.horizontalAdvance(s.left(offset));
    const QRect local(x, inner.top(), metrics.horizontalAdvance(s.at(offset)), inner.height());
    return QRect(box()->mapToGlobal(local.topLeft()), local.size());
}

int TextBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    return box()->cursorPositionAt(box()->mapFromGlobal(point));
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int)
{
    // A line edit scrolls to follow its cursor, so the cursor itself moves to the start of the
    // substring.
    box()->setCursorPosition(startIndex);
}

QString TextBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void TextBoxAccessible::deleteText(int startOffset, int endOffset)
{
    typeOver(startOffset, endOffset, {});
}

void TextBoxAccessible::insertText(int offset, const QString& text)
{
    // The range is empty, so nothing is replaced and the text goes in at the offset.
    typeOver(offset, offset, text);
}

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    typeOver(startOffset, endOffset, text);
}
