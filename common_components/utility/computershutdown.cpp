/*
 * Powers the computer off after a visible countdown, through logind on the system D-Bus or else
 * through a fallback command. shutDown checks that one of the two ways is there and starts a
 * one-second timer; tick counts m_secondsLeft down, and finishCountdown then picks the way. One
 * message box, made on first need, serves both the countdown and the failure message, so each use
 * sets it up afresh. The running timer alone marks a countdown as pending.
 */
#include "computershutdown.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

IComputerShutdown* g_service = nullptr;

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

IComputerShutdown& computerShutdown() {
    if (g_service == nullptr) {
        static LogindShutdown* fallback = new LogindShutdown(QCoreApplication::instance());
        return *fallback;
    }
    return *g_service;
}

void setComputerShutdown(IComputerShutdown* service) {
    g_service = service;
}

LogindShutdown::LogindShutdown(QObject* parent)
    : QObject(parent),
      m_fallbackProgram(QStringLiteral("shutdown")),
      m_fallbackArguments({QStringLiteral("-h"), QStringLiteral("now")}),
      m_timer(new QTimer(this)) {
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &LogindShutdown::tick);
}

// The notice is a window without a parent, so it is not deleted along with this object's children.
LogindShutdown::~LogindShutdown() {
    delete m_notice;
}

void LogindShutdown::setFallbackCommand(const QString& program, const QStringList& arguments) {
    m_fallbackProgram = program;
    m_fallbackArguments = arguments;
}

bool LogindShutdown::isPending() const {
    return m_timer->isActive();
}

// A call during a countdown answers true and leaves that countdown as it is; its own noticeSeconds
// is ignored.
bool LogindShutdown::shutDown(int noticeSeconds) {
    qDebug("%s", Q_FUNC_INFO);
    if (isPending()) {
        return true;
    }
    // Asked before the countdown starts, so that the user is not shown one that has no way to end
    // in a power-off.
    if (!logindCanPowerOff() && !fallbackFound()) {
        tellCannotShutDown(tr("Neither logind nor the \"%1\" command is there to do it.",
                              "既没有 logind，也没有 \"%1\" 命令可以执行关机。")
                               .arg(m_fallbackProgram));
        return false;
    }
    // With 3, the notice shows 3 at once, the next two ticks show 2 and 1, and the third reaches 0
    // and ends the countdown. Zero or less skips the notice.
    m_secondsLeft = noticeSeconds;
    if (m_secondsLeft <= 0) {
        finishCountdown();
        return true;
    }
    showNotice();
    m_timer->start();
    return true;
}

// Also runs whenever the notice is dismissed, including when it shows a failure message; no timer
// runs then, and the check below makes that a no-op.
void LogindShutdown::callOff() {
    if (!isPending()) {
        return;
    }
    qDebug("%s: the power-off was called off", Q_FUNC_INFO);
    m_timer->stop();
    if (m_notice != nullptr) {
        m_notice->hide();
    }
}

QMessageBox* LogindShutdown::notice() {
    if (m_notice == nullptr) {
        m_notice = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                   QString(), QMessageBox::NoButton);
        m_notice->setObjectName(QStringLiteral("shutdownNotice"));
        m_notice->setWindowModality(Qt::NonModal);
        // Dismissed in any way (its button, Escape, the window manager's
        // close) while the countdown runs, the power-off is called off.
        connect(m_notice, &QDialog::finished, this, &LogindShutdown::callOff);
    }
    return m_notice;
}

void LogindShutdown::showNotice() {
    QMessageBox* box = notice();
    box->setIcon(QMessageBox::Warning);
    // Made anew only when it changes, so that a click under way each
    // second of the countdown still reaches the button.
    if (box->standardButtons() != QMessageBox::Cancel) {
        box->setStandardButtons(QMessageBox::Cancel);
    }
    // An earlier failure message may have left its reason here.
    box->setInformativeText(QString());
    box->setText(tr("The computer will shut down in %1 seconds.", "计算机将在 %1 秒后关机。")
                     .arg(m_secondsLeft));
    box->show();
}

// Reached only while no countdown runs; otherwise the next tick would overwrite the message.
void LogindShutdown::tellCannotShutDown(const QString& why) {
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(why));
    QMessageBox* box = notice();
    box->setIcon(QMessageBox::Critical);
    box->setStandardButtons(QMessageBox::Ok);
    box->setText(tr("The computer cannot be shut down.", "无法关闭计算机。"));
    box->setInformativeText(why);
    box->show();
}

void LogindShutdown::tick() {
    --m_secondsLeft;
    if (m_secondsLeft > 0) {
        showNotice();
        return;
    }
    // Stopped before finishCountdown, which may reuse the box for a failure message: with the
    // timer still active, dismissing that message would count as calling off.
    m_timer->stop();
    if (m_notice != nullptr) {
        m_notice->hide();
    }
    finishCountdown();
}

// Asks logind again, since its answer may have changed during the countdown. A refusal of the call
// itself also leads to the fallback command.
void LogindShutdown::finishCountdown() {
    if (logindCanPowerOff() && callLogindPowerOff()) {
        emit powerOffRequested(true);
        return;
    }
    runFallback();
}

bool LogindShutdown::logindCanPowerOff() const {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qDebug("%s: no system bus", Q_FUNC_INFO);
        return false;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kLogindService, kLogindPath, kLogindManager, QStringLiteral("CanPowerOff"));
    // Blocks until logind answers or the D-Bus call times out; a timeout arrives as an invalid
    // reply.
    const QDBusReply<QString> reply = bus.call(call);
    if (!reply.isValid()) {
        qDebug("%s: logind does not answer: %s", Q_FUNC_INFO,
               qUtf8Printable(reply.error().message()));
        return false;
    }
    // "challenge": allowed once the user has authenticated.
    return reply.value() == QLatin1String("yes") || reply.value() == QLatin1String("challenge");
}

bool LogindShutdown::callLogindPowerOff() const {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                                       QStringLiteral("PowerOff"));
    call << true;  // interactive: the user may be asked to authenticate
    const QDBusMessage reply = bus.call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qDebug("%s: logind refused: %s", Q_FUNC_INFO, qUtf8Printable(reply.errorMessage()));
        return false;
    }
    qDebug("%s: power-off handed to logind", Q_FUNC_INFO);
    return true;
}

bool LogindShutdown::fallbackFound() const {
    return !QStandardPaths::findExecutable(m_fallbackProgram).isEmpty();
}

// Success means only that the program was started; its exit code is not seen here.
bool LogindShutdown::runFallback() {
    qDebug() << Q_FUNC_INFO << m_fallbackProgram << m_fallbackArguments;
    if (!QProcess::startDetached(m_fallbackProgram, m_fallbackArguments)) {
        tellCannotShutDown(tr("The \"%1\" command could not be started.", "无法启动 \"%1\" 命令。")
                               .arg(m_fallbackProgram));
        return false;
    }
    emit powerOffRequested(false);
    return true;
}
