#pragma once

#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;

// An option group of two options, "Option1" (value 1, selected) and "Option2" (value 2); screens set the
// captions. The options are named Option1 and Option2.
class xpoptiongroup : public QWidget
{
    Q_OBJECT
public:
    explicit xpoptiongroup(QWidget* parent = nullptr);

    // The value of the selected option: 1 or 2.
    int value() const;
    void setValue(int value);
    QAbstractButton* option(int value) const;
    void setCaptions(const QString& first, const QString& second);
    void setOrientation(Qt::Orientation orientation);

signals:
    // The operator chose another option.
    void valueChanged(int value);

protected:
    enum class Look { OptionButtons, ToggleButtons };
    xpoptiongroup(Look look, QWidget* parent);

private:
    QButtonGroup* m_group;
    QBoxLayout* m_layout;
};
