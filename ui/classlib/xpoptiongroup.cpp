/*
 * Builds two exclusive buttons whose ids in a button group are the option values, so reading,
 * setting and looking up an option go through that group. The look only decides between radio
 * buttons and checkable push buttons. Clicks leave as valueChanged.
 */
#include "ui/classlib/xpoptiongroup.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

xpoptiongroup::xpoptiongroup(QWidget* parent) : xpoptiongroup(Look::OptionButtons, parent) {}

xpoptiongroup::xpoptiongroup(Look look, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)),
      m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (int value : {1, 2}) {
        const QString name = QStringLiteral("Option%1").arg(value);
        QAbstractButton* b;
        if (look == Look::ToggleButtons) {
            b = new QPushButton(name, this);
            b->setCheckable(true);
        } else {
            b = new QRadioButton(name, this);
        }
        b->setObjectName(name);
        m_group->addButton(b, value);
        m_layout->addWidget(b);
    }
    m_group->setExclusive(true);
    option(1)->setChecked(true);
    // idClicked follows clicks, not setChecked, so setValue changes the option without emitting
    // valueChanged.
    connect(m_group, &QButtonGroup::idClicked, this, &xpoptiongroup::valueChanged);
}

int xpoptiongroup::value() const
{
    return m_group->checkedId();
}

void xpoptiongroup::setValue(int value)
{
    // A value other than 1 or 2 finds no button and leaves the selection as it is.
    if (QAbstractButton* b = option(value))
        b->setChecked(true);
}

QAbstractButton* xpoptiongroup::option(int value) const
{
    return m_group->button(value);
}

void xpoptiongroup::setCaptions(const QString& first, const QString& second)
{
    option(1)->setText(first);
    option(2)->setText(second);
}

void xpoptiongroup::setOrientation(Qt::Orientation orientation)
{
    m_layout->setDirection(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
