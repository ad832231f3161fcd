/*
 * Installs a Qt message handler that sends debug and info lines to the log, or to a list in memory
 * until the log opens, and hands other types to the handler that was there before.
 */
#include "DebugToLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <mutex>
#include <string>
#include <vector>

#include "TarvoRuntime.h"

namespace BenchKit {
namespace {

// The log's levels: 1 debug, 2 info.
constexpr int kDebugLevel = 1;
constexpr int kInfoLevel = 2;

struct Held {
    int level;
    std::string text;
};

std::mutex g_mutex;
std::vector<Held> g_held;
QtMessageHandler g_previous = nullptr;

void toLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        if (g_previous != nullptr) {
            g_previous(type, context, message);
        }
        return;
    }
    const int level = type == QtDebugMsg ? kDebugLevel : kInfoLevel;
    const QByteArray text = message.toUtf8();
    // One lock covers the open check and the write or the append, so writeHeldDebugLines cannot
    // empty the list in between.
    std::lock_guard<std::mutex> lock(g_mutex);
    ITarvoLogger* log = GetTarvoLogger();
    if (log->IsOpen()) {
        log->Write(level, "Qt", text.constData(), 0, 0);
    } else {
        g_held.push_back({level, text.toStdString()});
    }
}

}  // namespace

void routeDebugToLog() {
    // Call once: a second call would make toLog its own g_previous.
    g_previous = qInstallMessageHandler(toLog);
}

void writeHeldDebugLines() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ITarvoLogger* log = GetTarvoLogger();
    for (const Held& line : g_held) {
        log->Write(line.level, "Qt", line.text.c_str(), 0, 0);
    }
    g_held.clear();
}

}  // namespace BenchKit
