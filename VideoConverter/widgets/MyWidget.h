// MyWidget: the base of every window of the program. A QDialog without the
// window manager's frame that draws its own title bar (MyWidgetTitleBar),
// moves when dragged, resizes from a 4-pixel border, cuts its corners off with
// a mask and gives subclasses one content widget to build their form into.
// The program keeps it, as every window it opens, within its screen's
// available area (ScreenFit).
//
// Children are owned through Qt's parent relation. GUI thread only.
//
// Window-manager requests map onto the title bar: a maximize asked by the
// window manager (keyboard shortcut, window menu) runs the title bar's own
// maximize instead, a minimize asked by it runs the title bar's minimize
// handling, and a close asked by it emits sig_RequestCloseWindow() first when
// the window asks for that.
#pragma once

#include <QDialog>

class QEvent;
class QIcon;
class QKeyEvent;
class QLayout;
class QMenuBar;
class QHBoxLayout;
class QVBoxLayout;
class QWidgetResizeHandler;
class MyWidgetTitleBar;

class MyWidget : public QDialog {
    Q_OBJECT

public:
    // Window, frameless, system menu, minimize, maximize and close hints: the
    // flags every subclass passes.
    static constexpr Qt::WindowFlags::Int kStandardFlags =
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

    MyWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags(kStandardFlags));
    ~MyWidget() override;

    // Title bar text and the native window title.
    void setWindowTitle(const QString& title);
    // Title bar icon and the native window icon.
    void setWindowIcon(const QIcon& icon);

    // Created on the first call and placed into the content widget's layout;
    // when the content widget has no layout yet, the bar is placed by the
    // next setContentLayout.
    QMenuBar* menuBar();
    // Places bar into the content widget's layout. A different bar already
    // there hands its corner widgets to the new one, is hidden and deleted
    // later. The window keeps the new bar as its menuBar().
    void setMenuBar(QMenuBar* bar);
    void setContentLayout(QLayout* layout);
    // The content widget; a subclass builds its form into it.
    QWidget* contentWidget() const { return m_pContentWidget; }
    MyWidgetTitleBar* titleBar() const { return m_pTitleBar; }

    void setHideOnMinimize(bool hide);
    void setMinimizeToTaskbar(bool toTaskbar);
    bool isMinimizeToTaskbar() const;
    void setCloseButtonEnabled(bool enabled);
    void setRequestCloseWindow(bool request) { m_bRequestCloseWindow = request; }
    bool isRequestCloseWindow() const { return m_bRequestCloseWindow; }
    QHBoxLayout* titleBarLayout() const;
    // Switches between the window manager's frame and the own title bar.
    void setNativeFrame(bool native);
    void setMinimizeButtonHint(bool on);
    void setMaximizeButtonHint(bool on);

    void emitMinimizedSignal() { emit minimizedSignal(); }
    void emitRequestCloseWindow() { emit sig_RequestCloseWindow(); }

public slots:
    // Icon of this window, of the application and of every other top-level
    // MyWidget.
    virtual void setWindowIconForAll(const QIcon& icon);
    // Dialog look: no minimize/maximize/restore (when on), not resizable,
    // movable.
    virtual void setDialogMode(bool on);
    virtual void setMovable(bool movable);
    // on: moving and resizing active; off: resizing inactive, moving as is.
    virtual void setResizable(bool on);
    virtual void setTitleVisible(bool visible);
    virtual void setFixedSizeWindow(bool fixed);

signals:
    void minimizedSignal();
    void resizeSignal();
    void paintSignal();
    void sig_active(QEvent* event);
    void sig_RequestCloseWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QVBoxLayout* m_pContentLayout;
    bool m_bNativeFrame;
    bool m_bRequestCloseWindow;
    QVBoxLayout* m_pMainLayout;
    QWidgetResizeHandler* m_pResizeHandler;
    MyWidgetTitleBar* m_pTitleBar;
    QWidget* m_pContentWidget;
    QMenuBar* m_pMenuBar;

private:
    // Changing flags hides a top-level window; callers decide about showing.
    void applyFlags(Qt::WindowFlags flags);
};
