// One run of the real program in a sandbox, ended by the program's own
// shut-down (the quit hook closes the main window once it is shown) or by a
// fatal exit, with what the run left behind.
#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "AppSandbox.h"

struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    // The per-user run log, or the temporary one when the run never moved it.
    QString log;
};

using EnvList = QList<QPair<QByteArray, QByteArray>>;

// Starts the program with the extra environment env and waits for its end.
// quitAfterMs < 0 leaves the window open (the run must end by itself).
ProgramRun runProgram(const AppSandbox& sandbox, const EnvList& env = EnvList(),
                      int quitAfterMs = 200);

// The start-up step texts in the order they were logged.
QStringList loggedSteps(const QString& log);
// Index of the first line containing text; -1 when none.
int lineOf(const QString& log, const QString& text);

// Makes sure a QCoreApplication exists for QProcess.
void ensureCoreApplication();
