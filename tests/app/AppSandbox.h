// Runs the real program as a child process in a sandbox: private HOME, XDG
// data, config and runtime folders and TMPDIR, and optionally a private copy
// of the program's folder (hard links where possible) that a case may
// change. Message boxes close themselves through the program's test hook.
#pragma once

#include <memory>

#include <QProcess>
#include <QString>

#include "TestSupport.h"

class AppSandbox {
public:
    // copyProgram: run a copy of build/bin instead of build/bin itself.
    explicit AppSandbox(bool copyProgram = false);

    QString binDir() const { return m_binDir; }
    QString path(const QString& relative) const;
    // <XDG data home>/<studio>/<keyword>, from the built configuration.
    QString perUserFolder() const;
    QString perUserRunLog() const { return perUserFolder() + QStringLiteral("/trackcrashed.log"); }
    // Where the run log starts, before the configuration names the per-user
    // folder.
    QString tempRunLog() const {
        return path(QStringLiteral("home/.cache/VideoConverter/trackcrashed.log"));
    }
    // The settings store for the test user.
    QString settingsFile() const;
    // Makes folder the output folder the program starts with.
    void setOutputFolder(const QString& folder) const;
    // An attribute of the built appconfig.xml.
    static QString configValue(const QString& attribute);

    // Replaces a file of the program copy (never writes through a link).
    void replaceFile(const QString& relative, const QByteArray& content) const;

    // The environment the program starts in: the sandbox's folders as the
    // user's, the offscreen platform.
    QProcessEnvironment environment() const;
    std::unique_ptr<QProcess> start(
        const QString& program = QStringLiteral("VideoConverter")) const;
    // The program started with these variables added to its environment.
    std::unique_ptr<QProcess> startWith(const QProcessEnvironment& added) const;

    // What the program logs once its main window is shown and takes
    // activation messages.
    static QString windowShownLine() {
        return QStringLiteral("main(int, char**): MyMainwindow shown");
    }
    static constexpr int kExitTimeoutMs = 30000;
    // The QCoreApplication of the test process, made once.
    static void ensureApp();
    // Kills the program and waits for its end.
    static void stop(QProcess& process);
    // Waits until file contains text; false after timeoutMs.
    static bool waitForText(const QString& file, const QString& text, int timeoutMs = 30000);
    static QString readText(const QString& file);

private:
    std::unique_ptr<QProcess> startProgram(const QString& program,
                                           const QProcessEnvironment& added) const;

    TestSupport::TempDir m_root;
    QString m_binDir;
};
