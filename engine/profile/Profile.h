// CProfile, the profile object of CreateProfile: one ProfileData with the
// sub-objects that read and write it. Owned by whoever created it, released
// with Release; used by one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "AVBased/profile.h"
#include "ProfileData.h"
#include "ProfileParts.h"

namespace presvik {

class CProfile final : public AVBased::IProfile {
public:
    CProfile();
    explicit CProfile(const ProfileData& data);
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    void Release() override;
    bool Load(const char* path) override;
    bool Save(const char* path) override;
    IProfile* Clone() override;
    AVBased::IProfileAudio* GetAudio() override;
    AVBased::IProfileVideo* GetVideo() override;
    AVBased::IProfileOptions* GetOptions() override;
    AVBased::IProfileFormat* GetFormat() override;
    AVBased::IProfileInfo* GetInfo() override;
    bool CreateOptions(int kind) override;
    AVBased::IProfileChoices* GetAudioCodecChoices() override;
    AVBased::IProfileChoices* GetChannelChoices() override;
    AVBased::IProfileChoices* GetAudioBitrateChoices() override;
    AVBased::IProfileChoices* GetSampleRateChoices() override;
    AVBased::IProfileChoices* GetVideoCodecChoices() override;
    AVBased::IProfileChoices* GetSizeChoices() override;
    AVBased::IProfileChoices* GetVideoBitrateChoices() override;
    AVBased::IProfileChoices* GetFrameRateChoices() override;
    AVBased::IProfileChoices* GetChoicesByKey(const char* key) override;
    AVBased::IProfileChoices* Get3DModeChoices() override;
    AVBased::IProfileChoices* Get3DDepthChoices() override;
    void* GetInterface(const char* name) override;
    bool SetMode(int mode) override;
    int GetMode() override;

    const ProfileData& data() const { return data_; }

private:
    ~CProfile() = default;
    // The lent list of key: the same object for the profile's whole life,
    // holding the current values (empty when the profile has no such list).
    AVBased::IProfileChoices* lentChoices(const char* key);

    ProfileData data_;
    CProfileInfo info_{&data_};
    CProfileAudio audio_{&data_};
    CProfileVideo video_{&data_};
    CProfileOptions options_{&data_};
    CProfileFormat format_{&data_};
    CMultiTrackProfile multiTrack_{&data_};
    std::map<std::string, std::unique_ptr<CProfileChoices>> lent_;
};

}  // namespace presvik
