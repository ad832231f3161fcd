#include "profile_data.h"

#include "AVBased/profile.h"
#include "profile_errors.h"

namespace {

AVBased::IProfileInfo* infoOf(AVBased::IProfile* profile) {
    if (profile == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    AVBased::IProfileInfo* info = profile->GetInfo();
    if (info == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    return info;
}

}  // namespace

bool isCustomID(int id) {
    return id / 10000 == 1;
}

bool isRecentID(int id) {
    return id / 10000 == 2;
}

bool isCustomProfile(AVBased::IProfile* profile) {
    return PROFILE_PASS_BASE([&] { return isCustomID(infoOf(profile)->GetID()); });
}

bool isRecentProfile(AVBased::IProfile* profile) {
    return PROFILE_PASS_BASE([&] { return isRecentID(infoOf(profile)->GetID()); });
}

int profileID(AVBased::IProfile* profile) {
    return PROFILE_PASS_BASE([&] {
        AVBased::IProfileInfo* info = infoOf(profile);
        const int id = info->GetID();
        return isRecentID(id) ? info->GetBaseID() : id;
    });
}
