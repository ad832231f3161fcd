#include "LeftBehind.h"

#include <QFile>

#include <mutex>

#include "AbandonedEntries.h"

namespace LeftBehind {
namespace {

// Never destroyed: a sweep's thread may still tell while the process ends.
std::mutex& gathered() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
QStringList& paths() {
    static QStringList* list = new QStringList;
    return *list;
}

}  // namespace

void listen() {
    static std::once_flag once;
    std::call_once(once, [] {
        TarvoBased::tellLeftTo([](const std::string& path) {
            std::lock_guard<std::mutex> lock(gathered());
            paths().append(QFile::decodeName(QByteArray::fromStdString(path)));
        });
    });
}

QStringList take() {
    std::lock_guard<std::mutex> lock(gathered());
    QStringList taken;
    taken.swap(paths());
    return taken;
}

}  // namespace LeftBehind
