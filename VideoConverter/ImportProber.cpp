#include "ImportProber.h"

#include <QThread>

#include <algorithm>

#include "AVBased/avmanager.h"
#include "TarvoRuntime.h"

namespace Internal {
namespace {

// Reading files is mostly waiting for the disk and the demuxers' probing;
// a few readers at once are enough to keep ahead of the list.
constexpr int kMaxThreads = 4;

}  // namespace

ImportProber::ImportProber(AVBased::IAVManager* manager, std::vector<QByteArray> paths, int threads,
                           QObject* parent)
    : QObject(parent),
      m_pManager(manager),
      m_paths(std::move(paths)),
      m_threadCount(std::max(1, std::min(threads, static_cast<int>(m_paths.size())))),
      m_slots(m_paths.size()) {}

ImportProber::~ImportProber() {
    cancel();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    for (Slot& slot : m_slots) {
        if (!slot.taken && slot.result.importer != nullptr) {
            slot.result.importer->Free();
        }
    }
}

int ImportProber::threadsFor(int count) {
    return std::max(1, std::min({QThread::idealThreadCount(), kMaxThreads, count}));
}

void ImportProber::start() {
    if (!m_workers.empty() || m_paths.empty() || m_pManager == nullptr) {
        return;
    }
    m_liveWorkers = m_threadCount;
    for (int i = 0; i < m_threadCount; ++i) {
        m_workers.emplace_back([this] { work(); });
    }
}

void ImportProber::cancel() {
    m_cancelled = true;
}

bool ImportProber::isReady(int index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return index >= 0 && index < static_cast<int>(m_slots.size()) && m_slots[index].ready;
}

ImportProber::Result ImportProber::take(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_slots.size())) {
        return {};
    }
    Slot& slot = m_slots[index];
    if (!slot.ready || slot.taken) {
        return {};
    }
    slot.taken = true;
    return slot.result;
}

void ImportProber::work() {
    for (;;) {
        if (m_cancelled) {
            break;
        }
        const int index = m_next++;
        if (index >= static_cast<int>(m_paths.size())) {
            break;
        }
        Result result;
        result.importer = m_pManager->CreateImporterByFile(m_paths[index].constData());
        if (result.importer == nullptr) {
            result.error = QString::fromUtf8(GetTarvoException()->GetMessage());
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slots[index].result = result;
            m_slots[index].ready = true;
        }
        QMetaObject::invokeMethod(this, &ImportProber::ready, Qt::QueuedConnection);
    }
    ReleaseTarvoException();
    if (--m_liveWorkers == 0) {
        QMetaObject::invokeMethod(this, &ImportProber::finished, Qt::QueuedConnection);
    }
}

}  // namespace Internal
