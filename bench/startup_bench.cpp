// startup_bench [runs]
//
// Start-up of the real program (build/bin/VideoConverter) to its shown main
// window, with the whole installed profile library: the time from starting
// the process until the run log holds main's "MyMainwindow shown" line, and
// the shut-down after it (the window closes itself at once through the
// program's quit hook). The first run starts on an empty per-user folder
// (first start: the user's profile files are made); the others reuse it.
// Runs offscreen in a private home; prints figures, never fails on a time.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "BenchKit.h"

namespace {

const char kShown[] = "MyMainwindow shown";
constexpr int kTimeoutMs = 60000;

struct Run {
    bool ok = false;
    double startMs = 0;
    double totalMs = 0;
};

QString perUserRunLog(const QString& root) {
    // <XDG data home>/<studio>/<keyword>, as the configuration names them.
    QFile config(QStringLiteral(TARVO_BIN_DIR "/appconfig.xml"));
    config.open(QIODevice::ReadOnly);
    const QString xml = QString::fromUtf8(config.readAll());
    const auto value = [&xml](const char* key) {
        return QRegularExpression(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QLatin1String(key)))
            .match(xml)
            .captured(1);
    };
    return root + QStringLiteral("/data/%1/%2/trackcrashed.log")
                      .arg(value("BRAND_KIND"), value("APPS_KEYWORD").replace('/', '_'));
}

Run runOnce(const QString& root, const QString& runLog) {
    // The program's run log in the bench's own home (BenchKit::makeFolder:
    // new, and only this user may enter it), so that the run's own lines
    // are read.
    QFile::remove(runLog);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("USER"), QStringLiteral("bench"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TARVO_TEST_QUIT_AFTER_MS"), QStringLiteral("0"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(TARVO_BIN_DIR "/VideoConverter"));

    Run run;
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(kTimeoutMs)) {
        return run;
    }
    QFile log(runLog);
    QByteArray seen;
    while (clock.elapsed() < kTimeoutMs) {
        if (!log.isOpen()) {
            log.open(QIODevice::ReadOnly);
        }
        if (log.isOpen()) {
            seen += log.readAll();
            if (seen.contains(kShown)) {
                run.startMs = clock.nsecsElapsed() / 1e6;
                break;
            }
        }
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        QThread::usleep(500);
    }
    process.waitForFinished(kTimeoutMs);
    run.totalMs = clock.nsecsElapsed() / 1e6;
    run.ok =
        run.startMs > 0 && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

int countFiles(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files).size();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, atoi(argv[1])) : 8;
    const std::string folder = BenchKit::makeFolder("startup_bench");
    if (folder.empty()) {
        std::fprintf(stderr, "startup_bench: cannot make a folder under /tmp\n");
        return 1;
    }
    const QString root = QString::fromStdString(folder);
    for (const char* sub : {"home", "data", "config", "runtime", "tmp"}) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString runLog = perUserRunLog(root);

    QFile library(QStringLiteral(TARVO_BIN_DIR "/all_profile.xml"));
    library.open(QIODevice::ReadOnly);
    const int links = QString::fromUtf8(library.readAll()).count(QStringLiteral("<ProfileLnk "));
    std::printf("startup_bench: %s/VideoConverter, offscreen, %d runs\n", TARVO_BIN_DIR, runs);
    std::printf("profile library: %d profile links, %d profile files, %d icons\n", links,
                countFiles(QStringLiteral(TARVO_BIN_DIR "/profile"), QStringLiteral("*.xml")),
                countFiles(QStringLiteral(TARVO_BIN_DIR "/ICON"), QStringLiteral("*.png")));
    std::printf("cores %u, load average %s\n", BenchKit::coreCount(),
                BenchKit::loadAverage().c_str());
    std::printf("%-6s %-12s %14s %14s\n", "run", "per-user", "to shown (ms)", "to exit (ms)");

    std::vector<double> warmStart;
    std::vector<double> warmTotal;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(root, runLog);
        std::printf("%-6d %-12s %14.1f %14.1f%s\n", i + 1, i == 0 ? "first start" : "existing",
                    run.startMs, run.totalMs, run.ok ? "" : "  (failed)");
        if (!run.ok) {
            ++failed;
        } else if (i > 0) {
            warmStart.push_back(run.startMs);
            warmTotal.push_back(run.totalMs);
        }
    }
    std::printf(
        "median of the later runs: start-up to the shown main window %.1f ms, "
        "to the end of the process %.1f ms\n",
        BenchKit::median(warmStart), BenchKit::median(warmTotal));
    BenchKit::removeFolder(folder);
    return failed == 0 ? 0 : 1;
}
