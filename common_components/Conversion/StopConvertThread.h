// StopConvertThread: stops a converter and drops its tasks away from the GUI
// thread, which goes on clearing the window meanwhile.
//
// The converter is not owned; it must outlive the thread's run (the window
// waits for a running stop pass before it releases the converter or deletes
// this object). Starting it while it runs does nothing. Once the tasks are
// gone, the folders the batch made for its outputs are removed where they
// are left empty (BatchFolders.h).
#pragma once

#include <QThread>

#include "BatchFolders.h"

namespace AVBased {
class IAVConverter;
}

class StopConvertThread : public QThread {
    Q_OBJECT
public:
    explicit StopConvertThread(AVBased::IAVConverter* converter) : converter(converter) {}

    BatchFolders& folders() { return madeFolders; }

protected:
    void run() override;

private:
    AVBased::IAVConverter* converter;
    BatchFolders madeFolders;
};
