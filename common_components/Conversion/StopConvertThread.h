// StopConvertThread: stops a converter and drops its tasks away from the GUI
// thread, which goes on clearing the window meanwhile.
//
// The converter is not owned until release(); it must outlive the thread's
// run. Starting it while it runs does nothing. Once the tasks are gone, the
// folders the batch made for its outputs are removed where they are left
// empty (BatchFolders.h).
#pragma once

#include <QThread>
#include <mutex>

#include "BatchFolders.h"

namespace AVBased {
class IAVConverter;
}

class StopConvertThread : public QThread {
    Q_OBJECT
public:
    explicit StopConvertThread(AVBased::IAVConverter* converter) : converter(converter) {}

    BatchFolders& folders() { return madeFolders; }

    // The window is done with the converter and with thread: a stop pass
    // that still runs (a task waiting on a source that does not answer, as
    // on a network share gone) frees the converter and deletes thread when
    // it ends, so that nobody waits for it; otherwise both go at once. GUI
    // thread; neither may be touched afterwards.
    static void release(StopConvertThread* thread);

protected:
    void run() override;

private:
    AVBased::IAVConverter* converter;
    BatchFolders madeFolders;
    std::mutex mutex;
    bool ended = false;     // run() is past its last use of the converter
    bool released = false;  // run() frees the converter at its end
};
