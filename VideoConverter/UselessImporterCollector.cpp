#include "UselessImporterCollector.h"

#include <QDebug>

#include "AVBased/avmanager.h"

namespace Internal {
namespace {

constexpr int kPollMs = 100;

}  // namespace

UselessImporterCollector::UselessImporterCollector(AVBased::IAVManager* manager)
    : m_pAVManager(manager) {}

UselessImporterCollector::~UselessImporterCollector() {
    qDebug("%s: %d call UselessImporterCollector deconstruct!", Q_FUNC_INFO, __LINE__);
    requestInterruption();
    wait();
}

void UselessImporterCollector::run() {
    for (;;) {
        for (int slept = 0; slept < kPeriodMs; slept += kPollMs) {
            if (isInterruptionRequested()) {
                return;
            }
            msleep(kPollMs);
        }
        try {
            if (m_pAVManager != nullptr) {
                m_pAVManager->ReleaseUselessImporters();
            }
        } catch (...) {
            qDebug("%s: %d raise a exception!", Q_FUNC_INFO, __LINE__);
        }
    }
}

}  // namespace Internal
