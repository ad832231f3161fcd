// StopConvertThread: stops a converter and drops its tasks away from the GUI
// thread, which goes on clearing the window meanwhile.
//
// The converter is not owned; it must outlive the thread's run (the window
// waits for a running stop pass before it releases the converter or deletes
// this object). Starting it while it runs does nothing.
#pragma once

#include <QThread>

namespace AVBased {
class IAVConverter;
}

class StopConvertThread : public QThread {
    Q_OBJECT
public:
    explicit StopConvertThread(AVBased::IAVConverter* converter) : converter(converter) {}

protected:
    void run() override;

private:
    AVBased::IAVConverter* converter;
};
