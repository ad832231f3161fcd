/*
 * Collects reports that arrive through a callback, possibly on another thread, until take()
 * fetches them. listen() registers that callback once and must run before anything can be
 * gathered; the shared list is touched only under the one mutex.
 */
#include "LeftBehind.h"

#include <QFile>

#include <mutex>

namespace LeftBehind {
namespace {

// Never destroyed: a sweep's thread may still tell while the process ends.
std::mutex& gathered() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
QList<Told>& told() {
    static QList<Told>* list = new QList<Told>;
    return *list;
}

QString decoded(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QStringList decoded(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& path : paths) {
        list.append(decoded(path));
    }
    return list;
}

}  // namespace

void listen() {
    static std::once_flag once;
    std::call_once(once, [] {
        TarvoBased::tellLeftTo([](const TarvoBased::LeftWork& left) {
            Told one;
            one.path = decoded(left.path);
            one.why = left.why;
            one.partName = decoded(left.partName);
            one.missing = decoded(left.missing);
            one.unreadable = decoded(left.unreadable);
            // Locked only after the paths are decoded, so that work does not hold up take().
            std::lock_guard<std::mutex> lock(gathered());
            told().append(one);
        });
    });
}

QList<Told> take() {
    std::lock_guard<std::mutex> lock(gathered());
    QList<Told> taken;
    // The swap leaves the shared list empty, so each report is handed out once.
    taken.swap(told());
    return taken;
}

}  // namespace LeftBehind
