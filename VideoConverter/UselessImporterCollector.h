// Internal::UselessImporterCollector: a thread that would release the AV
// manager's unused importers every few seconds. The main window creates it
// at start-up and keeps it in its thread list without starting it: the task
// list's clearing and the shut-down release those importers on the GUI
// thread, which is the only thread that uses the manager.
//
// run() has no event loop, so quit() does not end it: when started anyway it
// stops within a tenth of a second of requestInterruption(), which the
// owner calls (and then waits) before the manager is freed.
#pragma once

#include <QThread>

namespace AVBased {
class IAVManager;
}

namespace Internal {

class UselessImporterCollector : public QThread {
    Q_OBJECT
public:
    // manager: not owned; must outlive the thread's run.
    explicit UselessImporterCollector(AVBased::IAVManager* manager);
    ~UselessImporterCollector() override;

    static constexpr int kPeriodMs = 5000;

protected:
    void run() override;

private:
    AVBased::IAVManager* m_pAVManager;
};

}  // namespace Internal
