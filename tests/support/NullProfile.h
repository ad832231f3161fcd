// A profile whose every operation answers nothing (false, 0 or null), for
// tests that need an AVBased::IProfile with only a few operations of its
// own: derive and override those.
#pragma once

#include "AVBased/profile.h"

namespace TestSupport {

class NullProfile : public AVBased::IProfile {
public:
    void Release() override {}
    bool Load(const char*) override { return false; }
    bool Save(const char*) override { return false; }
    IProfile* Clone() override { return nullptr; }
    AVBased::IProfileAudio* GetAudio() override { return nullptr; }
    AVBased::IProfileVideo* GetVideo() override { return nullptr; }
    AVBased::IProfileOptions* GetOptions() override { return nullptr; }
    AVBased::IProfileFormat* GetFormat() override { return nullptr; }
    AVBased::IProfileInfo* GetInfo() override { return nullptr; }
    bool CreateOptions(int) override { return false; }
    AVBased::IProfileChoices* GetAudioCodecChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetChannelChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetAudioBitrateChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetSampleRateChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetVideoCodecChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetSizeChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetVideoBitrateChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetFrameRateChoices() override { return nullptr; }
    AVBased::IProfileChoices* GetChoicesByKey(const char*) override { return nullptr; }
    AVBased::IProfileChoices* Get3DModeChoices() override { return nullptr; }
    AVBased::IProfileChoices* Get3DDepthChoices() override { return nullptr; }
    void* GetInterface(const char*) override { return nullptr; }
    bool SetMode(int) override { return false; }
    int GetMode() override { return 0; }
};

}  // namespace TestSupport
