/*
 * Prepares for a crash while the process is healthy, then reports it from a signal handler.
 * CreateCrashReport installs the handler, sets the folder and saves a description of the machine.
 * The paths are stored as plain bytes in static buffers, since the handler must not touch Qt
 * strings or allocate. On a crash crerateDmpFile writes the dump, starts the notice program and
 * raises the signal again with its default action.
 */
#include "CrashReportor.h"

#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "BaseException.h"
#include "CAppSettings.h"
#include "CWMIQuery.h"
#include "CrashDumpWriter.h"
#include "MyWMIQueryData.h"
#include "messageutils.h"

extern char** environ;

namespace {

// The order also fixes the slot in m_pfnPrevFilter where each signal's earlier action is kept.
const int kCrashSignals[CrashReportor::kSignalCount] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathCapacity = 4096;
constexpr size_t kAltStackSize = 256 * 1024;

// Everything the handler reads is prepared here beforehand, as plain bytes.
char g_dumpPath[kPathCapacity];
char g_programPath[kPathCapacity];
char g_noticeProgram[kPathCapacity];
char g_noticeArgument[kPathCapacity];
// execve needs the null entry at the end; the notice program receives the run log path as its
// first argument.
char* g_noticeArgv[3] = {g_noticeProgram, g_noticeArgument, nullptr};
std::atomic_flag g_handling = ATOMIC_FLAG_INIT;
bool g_installed = false;
// A stack overflow leaves no room on the normal stack, so the handler runs on this one. It also
// has to hold the buffers of CrashDumpWriter.
alignas(16) char g_altStack[kAltStackSize];

void storePath(char* target, const QByteArray& value) {
    // Longer values are cut to 4095 bytes so that the terminator fits.
    const size_t size = qMin(static_cast<size_t>(value.size()), kPathCapacity - 1);
    std::memcpy(target, value.constData(), size);
    target[size] = '\0';
}

// Restores the default action and sends sig to the calling thread. Within its own handler the
// signal is blocked, so it stays pending and ends the process when the handler returns.
void resetAndRaise(int sig) {
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof(fallback));
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::raise(sig);
}

void startNotice() {
    // installFilter leaves this empty when the notice program is missing or not executable.
    if (g_noticeProgram[0] == '\0') {
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The notice must not inherit the dead instance's socket or locks,
        // nor its standard streams: they may be pipes whose reader goes
        // away with the dead instance. It logs into the run log instead.
        for (int fd = 3; fd < 1024; ++fd) {
            ::close(fd);
        }
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // open may return 0, 1 or 2 if a standard stream was closed before. Closing it then
            // would undo one of the streams just set, so only a higher descriptor is closed.
            if (null > STDERR_FILENO) {
                ::close(null);
            }
        }
        ::setsid();
        ::execve(g_noticeProgram, g_noticeArgv, environ);
        ::_exit(127);
    }
}

}  // namespace

void CreateCrashReport(QString dir) {
    qDebug() << Q_FUNC_INFO;
    if (g_installed) {
        return;
    }
    auto* reportor = new CrashReportor;  // lives until the process ends
    g_installed = true;
    // The handler and the dump path are set before the system queries, so a crash during those
    // queries already leaves a report.
    reportor->installFilter();
    reportor->setReportFolder(dir);
    reportor->collectSystemInfo();
}

CrashReportor::CrashReportor() : QObject(nullptr) {
    std::memset(m_pfnPrevFilter, 0, sizeof(m_pfnPrevFilter));
    // After either exception m_query stays null. collectSystemInfo then skips its queries but
    // still emits writeXMLFile.
    try {
        m_query.reset(new CWMIQuery);
    } catch (const CBaseException& error) {
        // Without system information the report lacks its description, but
        // a crash must still leave its dump.
        qWarning("%s: system information unavailable: %d %s", Q_FUNC_INFO, error.GetCode(),
                 error.GetMessage());
    } catch (const std::exception& error) {
        qWarning("%s: system information unavailable: %s", Q_FUNC_INFO, error.what());
    }
}

// Defined here because unique_ptr needs the complete CWMIQuery to delete it, and the header only
// declares that class.
CrashReportor::~CrashReportor() = default;

void CrashReportor::setReportFolder(QString dir) {
    m_strDir = dir;
    storePath(g_dumpPath, QFile::encodeName(dir + QStringLiteral("/crash.dmp")));
}

void CrashReportor::installFilter() {
    storePath(g_programPath, QFile::encodeName(QCoreApplication::applicationFilePath()));
    const QString notice = QCoreApplication::applicationDirPath() + QStringLiteral("/CrashNotice");
    if (QFileInfo(notice).isExecutable()) {
        storePath(g_noticeProgram, QFile::encodeName(notice));
        storePath(g_noticeArgument, QByteArray::fromStdString(g_appSettings.GetRunLogPath()));
    } else {
        g_noticeProgram[0] = '\0';
        qWarning("%s: no %s, a crash will show no notice", Q_FUNC_INFO, qUtf8Printable(notice));
    }
    // Must come before the sigaction calls below, so that no handler runs with the backtrace code
    // still unloaded.
    CrashDumpWriter::prime();

    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    if (::sigaltstack(&stack, nullptr) != 0) {
        qWarning("%s: no alternate signal stack: %s", Q_FUNC_INFO, std::strerror(errno));
    }

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &CrashReportor::crerateDmpFile;
    // SA_SIGINFO passes the signal details and registers to the handler; SA_ONSTACK moves it to
    // the stack registered above. With the empty mask, a different crash signal can still
    // interrupt the handler, and g_handling catches that case.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kCrashSignals[i], &action, &m_pfnPrevFilter[i]);
    }
}

void CrashReportor::crerateDmpFile(int sig, siginfo_t* info, void* context) {
    // The flag is never cleared, so a single pass writes the report and a later one cannot
    // truncate it.
    if (g_handling.test_and_set()) {
        // A second crash, in another thread or inside this handler.
        resetAndRaise(sig);
        return;
    }
    // O_TRUNC replaces the dump of an earlier crash, so the folder holds the latest one only.
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        CrashDumpWriter::writeText(STDERR_FILENO, "CrashReportor::crerateDmpFile: create filed!\n");
    } else {
        CrashDumpWriter::writeReport(fd, sig, info, context, g_programPath);
        ::close(fd);
        // Started after the close, so the report is complete before the notice appears. If the
        // file could not be created, no notice is shown.
        startNotice();
    }
    resetAndRaise(sig);
}

void CrashReportor::collectSystemInfo() {
    m_pData = new MyWMIQueryData(this);
    connect(this, &CrashReportor::writeXMLFile, m_pData, &MyWMIQueryData::writeXML);
    struct Query {
        const wchar_t* wql;
        int classNumber;
    };
    // Queries on the same system class share a number: the three on the operating system carry 1,
    // the disk query 5. The array is static, so the addresses handed to ExecQuery stay valid after
    // this method returns.
    static const Query kQueries[] = {
        {L"select caption from Win32_OperatingSystem", 1},
        {L"select OSArchitecture from Win32_OperatingSystem", 1},
        {L"select OSLanguage from Win32_OperatingSystem", 1},
        {L"select capacity from Win32_PhysicalMemory", 2},
        {L"select Speed from Win32_PhysicalMemory", 2},
        {L"select PartNumber from Win32_PhysicalMemory", 2},
        {L"select Name from Win32_Processor", 3},
        {L"select Caption from Win32_VideoController", 4},
        {L"select AdapterRam from Win32_VideoController", 4},
        {L"select videoModeDescription from Win32_VideoController", 4},
        {L"select Caption from Win32_DiskDrive", 5},
    };
    if (m_query) {
        for (const Query& query : kQueries) {
            m_query->ExecQuery(query.wql, m_pData, &query.classNumber);
        }
    }
    // Emitted after the last ExecQuery call has returned. Both objects live on the same thread, so
    // writeXML runs to its end before emit returns.
    emit writeXMLFile(m_strDir);
}

void CrashReportor::showCrashedNotice() {
    // The second argument of tr is a disambiguation for the translation lookup and is not
    // displayed; changing it detaches existing translations.
    fatalErrorText(tr("Crashed!", "软件崩溃!"), QString(), QMessageBox::Ok, QMessageBox::Critical,
                   QString());
}
