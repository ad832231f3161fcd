// The lines the program writes to its run log (its qDebug, qWarning, ...
// messages, which the program's handler routes there) while the object
// lives; each is passed on to the handler that was installed before, so the
// test's own output stays as it was. One object at a time; the messages may
// come from any thread.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>

class RunLogLines {
public:
    RunLogLines() {
        QMutexLocker lock(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&RunLogLines::take);
    }
    ~RunLogLines() {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    RunLogLines(const RunLogLines&) = delete;
    RunLogLines& operator=(const RunLogLines&) = delete;

    QString text() const {
        QMutexLocker lock(&mutex());
        return m_lines.join(QLatin1Char('\n'));
    }
    bool contains(const QString& piece) const { return text().contains(piece); }
    void clear() {
        QMutexLocker lock(&mutex());
        m_lines.clear();
    }

private:
    static RunLogLines*& current() {
        static RunLogLines* log = nullptr;
        return log;
    }
    static QMutex& mutex() {
        static QMutex guard;
        return guard;
    }
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            RunLogLines* log = current();
            if (log == nullptr) {
                return;
            }
            log->m_lines.append(message);
            previous = log->m_previous;
        }
        if (previous != nullptr) {
            previous(type, context, message);
        } else {
            std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
        }
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
