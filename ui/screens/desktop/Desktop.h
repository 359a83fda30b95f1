#pragma once

#include "ui/classlib/ThemeAware.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QTimer;
class mainbutton;
class maincmdbutton;
class titlebutton;
class xpshape;

// The desktop: the program's only menu, filling the main window. Five groups of module entries, three title
// buttons and two lines of daily stock figures over the theme's background picture. The figures follow the
// committed changes that the core announces (DataEvents).
class Desktop : public QWidget, public ThemeAware
{
    Q_OBJECT
public:
    explicit Desktop(QWidget* parent = nullptr);

    // Recomputes the daily figures (one query); on failure the data error is shown and both lines keep their
    // text.
    bool recount();

signals:
    // The figures were read afresh.
    void recounted();

public:

    // Sets the background picture for the theme and passes the theme on to the objects placed directly on the
    // desktop.
    void themechange(int nType);
    void ThemeChange(int nType) override { themechange(nType); }
    QString Picture() const { return m_picture; }

    // The command of the module an entry's text names: the first Model row whose name (without surrounding
    // blanks) is the text, else the text without its three-byte marker; empty when neither names a module.
    static QString moduleCommand(const QString& text);
    // Opens the module the text names; false when it names none or its screen does not exist (yet).
    static bool dispatch(const QString& text);

    QList<maincmdbutton*> entries() const { return m_entries; }
    QList<titlebutton*> titleButtons() const { return m_titleButtons; }
    maincmdbutton* StorageTips() const { return m_storageTips; }
    maincmdbutton* Warning() const { return m_warning; }
    static QColor warningColor() { return QColor(255, 83, 83); }

    // The main window sets the desktop's size, down to its own minimum; the contents follow it.
    QSize minimumSizeHint() const override { return {}; }

protected:
    // The arrow keys walk the entries: up and down within a group, left and right to the next group.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Group
    {
        const char16_t* heading;
        const char16_t* picture;
        QList<std::pair<const char16_t*, const char16_t*>> entries; // caption, tool tip
    };
    xpshape* addGroup(const Group& group);
    void openAbout();
    // Fonts, pictures and spacing follow the desktop's size, so that it reads well from the smallest main
    // window to a large screen.
    void applyScale(qreal scale);
    void setFigureColour(bool warn);
    // Moves the focus from an entry by an arrow key; false for another key.
    bool walk(maincmdbutton* from, int key);

    QString m_picture;
    QPixmap m_background;
    QPixmap m_scaled;
    qreal m_scale = 0;

    QBoxLayout* m_layout;
    QBoxLayout* m_row;
    QGridLayout* m_dailyLayout;
    QList<xpshape*> m_cards;
    QList<QBoxLayout*> m_cardLayouts;
    QList<mainbutton*> m_headings;
    QList<QLabel*> m_groupPictures;
    QList<QPixmap> m_groupPixmaps;
    QList<maincmdbutton*> m_entries;
    QList<QList<maincmdbutton*>> m_walk; // the entries by group, the daily figures last
    QList<titlebutton*> m_titleButtons;
    QLabel* m_logo;
    QLabel* m_title;
    QLabel* m_operator;
    QLabel* m_today;
    maincmdbutton* m_storageTips;
    maincmdbutton* m_warning;
    maincmdbutton* m_help;
    QTimer* m_recountLater;
};
