// MyMainWindow: the program's main window as start-up needs it. This window
// is the frame that start-up builds, shows and tears down: it takes the
// splash, reports each of its initialisation steps on it, installs the crash
// reporter with the per-user data folder as its first step and applies the
// skin. The converter's own panels arrive with the real main window.
//
// GUI thread. Constructed by main, lives on main's stack until the event
// loop returns.
#pragma once

#include <QPointer>
#include <QString>

#include "MyWidget.h"
#include "mymainwindow_tasks.h"

class MyMainWindow : public MyWidget {
    Q_OBJECT
public:
    // Runs the initialisation steps, each first named on splash (a
    // QSplashScreen, or null); leaves the window complete but hidden.
    MyMainWindow(QWidget* splash, QWidget* parent);
    ~MyMainWindow() override;

    // Logs step and, while a splash is set, shows it at the splash's bottom
    // left in its splashMessageColor, then processes pending events once.
    void initMessage(const QString& step);
    // Forgets the splash (later steps show nothing) and returns this window.
    QWidget* GetSplashFinishWindow();
    // Releases what the window holds; called by the destructor.
    void Release();

private:
    void applySkin();

    QPointer<QWidget> m_pSplash;
    // Makes the tasks of imported media files and their preview sources.
    MyMainWindowTasks m_videoTasks;
};
