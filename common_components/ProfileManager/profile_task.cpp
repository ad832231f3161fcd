#include "profile_task.h"

#include "AVBased/profile.h"
#include "mediavalues.h"

void ProfileTask::fitProfile(AVBased::IProfile* profile, AVBased::IDeviceProfile* device) const {
    if (profile == nullptr) {
        return;
    }
    if (device != nullptr) {
        device->FitProfile(&media, profile);
    }
    setVideoBitrateIfUnset(profile, media.vbitrate / 1000);
}
