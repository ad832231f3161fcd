// The crash reporter. CreateCrashReport (called once, by the main window's
// constructor, with the per-user data folder) writes a description of the
// machine, "baseInfo.xml", into that folder at once and installs a handler
// for the crash signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) that runs
// on an alternate stack. On a crash the handler writes the text report
// "crash.dmp" into the folder, starts the program "CrashNotice" beside the
// executable as a fresh process that shows the "Crashed!" box, and lets the
// signal end the process.
//
// Everything but the handler runs on the GUI thread.
#pragma once

#include <csignal>
#include <memory>

#include <QObject>
#include <QString>

class CWMIQuery;
class MyWMIQueryData;

// Sets the reporter up once per process; later calls change nothing. A
// system-information source that cannot be reached is logged and the
// handler is installed all the same.
void CreateCrashReport(QString dir);

class CrashReportor : public QObject {
    Q_OBJECT
public:
    static constexpr int kSignalCount = 5;

    CrashReportor();
    ~CrashReportor() override;

    // The signal handler: writes the report, starts the notice, re-raises.
    static void crerateDmpFile(int sig, siginfo_t* info, void* context);
    // The report folder; the dump path becomes dir + "/crash.dmp".
    void setReportFolder(QString dir);
    // Runs the system queries and writes "baseInfo.xml" into the folder.
    void collectSystemInfo();
    // Installs the handler; the earlier actions are kept, never called.
    void installFilter();
    // The "Crashed!" support box (used by the notice program).
    static void showCrashedNotice();

signals:
    void writeXMLFile(QString dir);

private:
    QString m_strDir;
    struct sigaction m_pfnPrevFilter[kSignalCount];
    std::unique_ptr<CWMIQuery> m_query;
    MyWMIQueryData* m_pData = nullptr;
};
