/*
 * Keeps its amount only as the text in the box: value() parses it and setValue() formats it back.
 * One mask serves the validator, the refusal message, parsing and formatting, so they agree on the
 * places allowed.
 */
#include "ui/classlib/NumberBox.h"

#include "ui/classlib/InputRefusal.h"

#include <QRegularExpressionValidator>

NumberBox::NumberBox(int widthPixels, int decimals, QWidget* parent)
    : xptextbox(parent), m_mask(NumberMask::box(widthPixels, decimals)), m_width(widthPixels)
{
    resize(widthPixels, height());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(m_mask.inputExpression()), this));
    InputRefusal::explain(this, InputRefusal::numberReason(m_mask));
    // Reading the value and setting it again rewrites what was typed in the mask's format.
    connect(this, &QLineEdit::editingFinished, this, [this] { setValue(value()); });
    setValue(Currency());
}

Currency NumberBox::value() const
{
    // Text that does not parse, such as an emptied box, reads as Currency(), the value the box
    // starts with.
    return m_mask.parse(text()).value_or(Currency());
}

void NumberBox::setValue(Currency value)
{
    QString shown = m_mask.format(value).trimmed();
    // A mask whose point takes the last place shows whole numbers without it.
    if (m_mask.decimals() == 0 && shown.endsWith(QLatin1Char('.')))
        shown.chop(1);
    setText(shown);
}

QSize NumberBox::sizeHint() const
{
    return QSize(m_width, xptextbox::sizeHint().height());
}
