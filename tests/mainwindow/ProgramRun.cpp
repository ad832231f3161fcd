#include "ProgramRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int kRunTimeoutMs = 60000;

// Sets variables for the child's start and puts the old values back.
class EnvScope {
public:
    explicit EnvScope(const EnvList& env) {
        for (const auto& entry : env) {
            m_saved.append({entry.first, qgetenv(entry.first.constData())});
            m_wasSet.append(qEnvironmentVariableIsSet(entry.first.constData()));
            qputenv(entry.first.constData(), entry.second);
        }
    }
    ~EnvScope() {
        for (int i = 0; i < m_saved.size(); ++i) {
            if (m_wasSet.at(i)) {
                qputenv(m_saved.at(i).first.constData(), m_saved.at(i).second);
            } else {
                qunsetenv(m_saved.at(i).first.constData());
            }
        }
    }

private:
    EnvList m_saved;
    QList<bool> m_wasSet;
};

}  // namespace

void ensureCoreApplication() {
    static int argc = 1;
    static char name[] = "mainwindow_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
}

ProgramRun runProgram(const AppSandbox& sandbox, const EnvList& env, int quitAfterMs) {
    ensureCoreApplication();
    EnvList all = env;
    if (quitAfterMs >= 0) {
        all.append({"TARVO_TEST_QUIT_AFTER_MS", QByteArray::number(quitAfterMs)});
    }
    ProgramRun run;
    {
        EnvScope scope(all);
        auto process = sandbox.start();
        run.finished = process->waitForFinished(kRunTimeoutMs);
        if (!run.finished) {
            process->kill();
            process->waitForFinished(kRunTimeoutMs);
        }
        run.exitStatus = process->exitStatus();
        run.exitCode = process->exitCode();
    }
    run.log = AppSandbox::readText(sandbox.perUserRunLog());
    if (run.log.isEmpty()) {
        run.log = AppSandbox::readText(sandbox.tempRunLog());
    }
    return run;
}

QStringList loggedSteps(const QString& log) {
    static const QRegularExpression step(
        QStringLiteral("MyMainWindow::initMessage\\(const QString&\\): '(.*)'$"),
        QRegularExpression::MultilineOption);
    QStringList steps;
    auto it = step.globalMatch(log);
    while (it.hasNext()) {
        steps.append(it.next().captured(1));
    }
    return steps;
}

int lineOf(const QString& log, const QString& text) {
    const QStringList lines = log.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(text)) {
            return i;
        }
    }
    return -1;
}
