// The title bar every frameless window (MyWidget) shows at its top: icon,
// title, minimize, maximize, restore and close buttons. Skins style the
// children by their object names ("icon", "title", "minimizeButton",
// "maximizeButton", "restoreButton", "closeButton").
//
// The bar maximizes its window itself, over the available area of the primary
// screen, instead of asking the window manager; the window's isMaximized()
// therefore stays false while the bar has it maximized. The bar is owned by
// its window (Qt parent) and lives on the GUI thread.
#pragma once

#include <QRect>
#include <QWidget>

class QHBoxLayout;
class QIcon;
class QLabel;
class QMouseEvent;
class QToolButton;
class MyWidget;

class MyWidgetTitleBar : public QWidget {
    Q_OBJECT

public:
    explicit MyWidgetTitleBar(MyWidget* window);
    ~MyWidgetTitleBar() override;

    void setTitle(const QString& title);
    // Icon size: 24 x 24 scaled by the skin's screen multiple.
    void setIcon(const QIcon& icon);
    void setTitleVisible(bool visible);
    // on: hides minimize, maximize and restore; off: shows minimize and the
    // one of maximize/restore that matches the maximized state.
    void setDialogMode(bool on);
    // fixed: hides maximize and restore; otherwise shows the matching one.
    void setFixedSizeMode(bool fixed);
    void setCloseEnabled(bool enabled);
    void setHideOnMinimize(bool hide) { m_bHideOnMinimize = hide; }
    void setMinimizeToTaskbar(bool toTaskbar) { m_bMinimizeToTaskbar = toTaskbar; }
    bool isMinimizeToTaskbar() const { return m_bMinimizeToTaskbar; }
    // False while the window is minimized, otherwise whether the bar has it
    // laid over the available screen area.
    bool isWindowMaximized() const;
    // Lays the window over the available area again without touching the
    // saved normal geometry.
    void applyMaximizedGeometry();
    QHBoxLayout* layout() const { return m_pLayout; }

public slots:
    void on_btnMinimize_clicked();
    // The maximize toggle; does nothing while neither maximize nor restore
    // is visible (fixed-size windows and dialogs).
    void on_btnMaximize_clicked();
    void on_btnClose_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The buttons' tooltips follow the interface language.
    void changeEvent(QEvent* event) override;

private:
    void showMaximizeOrRestore();
    void retranslate();

    QHBoxLayout* m_pLayout;
    QToolButton* m_pBtnMinimize;
    QToolButton* m_pBtnMaximize;
    QToolButton* m_pBtnRestore;
    QToolButton* m_pBtnClose;
    MyWidget* m_pWindow;
    QLabel* m_pTitle;
    QToolButton* m_pIcon;
    bool m_bHideOnMinimize;
    bool m_bMaximized;
    QRect m_rcNormal;
    bool m_bMinimizeToTaskbar;
};
