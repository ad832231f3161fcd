#include "TestStartHold.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int kHoldLimitMs = 60000;
constexpr int kPollMs = 20;

}  // namespace

void holdBeforeGuidCheckForTest() {
    const QString release = qEnvironmentVariable("TARVO_TEST_HOLD_BEFORE_GUID_CHECK");
    if (release.isEmpty()) {
        return;
    }
    qDebug("test hook: holding before the GUID check");
    const QDeadlineTimer limit(kHoldLimitMs);
    while (!QFileInfo::exists(release) && !limit.hasExpired()) {
        QThread::msleep(kPollMs);
    }
}
