// Internal::ImportProber: reads the media files of one import on worker
// threads, so that a long import never blocks the GUI thread. Each worker
// takes the next file of the list and asks the AV manager for its importer
// (CreateImporterByFile, which opens and describes the file); the GUI thread
// takes the results one by one in list order while the workers read ahead.
//
// Ownership: an importer belongs to the prober until take() hands it to the
// caller; the destructor cancels, waits for the workers and frees every
// importer nobody took. The manager must outlive the prober.
//
// Threads: constructed, started, cancelled, queried and destroyed on one
// thread (the GUI thread); ready() is delivered there. The workers use only
// the manager, whose importer registry is thread-safe, and their own
// thread's error object.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace AVBased {
class IAVImporter;
class IAVManager;
}  // namespace AVBased

namespace Internal {

class ImportProber : public QObject {
    Q_OBJECT
public:
    struct Result {
        AVBased::IAVImporter* importer = nullptr;  // null: the file cannot be read
        QString error;                             // the manager's reason when null
    };

    // paths: UTF-8 paths as the manager takes them. threads: the number of
    // workers (at least one, at most one per file).
    ImportProber(AVBased::IAVManager* manager, std::vector<QByteArray> paths, int threads,
                 QObject* parent = nullptr);
    ~ImportProber() override;
    ImportProber(const ImportProber&) = delete;
    ImportProber& operator=(const ImportProber&) = delete;

    // The number of workers an import of count files uses on this machine.
    static int threadsFor(int count);

    void start();
    // No further file is started; files being read are finished (their
    // importers are freed with the prober unless taken).
    void cancel();
    int count() const { return static_cast<int>(m_paths.size()); }
    bool isReady(int index) const;
    // Whether every worker has ended (after the last file or a cancel).
    bool isFinished() const { return m_liveWorkers == 0; }
    // The result of a ready index, handed over once; later calls answer an
    // empty result.
    Result take(int index);

signals:
    // A result became ready.
    void ready();
    // The last worker ended.
    void finished();

private:
    struct Slot {
        bool ready = false;
        bool taken = false;
        Result result;
    };

    void work();

    AVBased::IAVManager* m_pManager;
    const std::vector<QByteArray> m_paths;
    const int m_threadCount;
    std::vector<std::thread> m_workers;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_liveWorkers{0};
    mutable std::mutex m_mutex;
    std::vector<Slot> m_slots;
};

}  // namespace Internal
