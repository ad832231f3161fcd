// The sub-objects of a profile: information, format, audio, video, options,
// choice lists and the multi-track interface. Each reads and writes the
// ProfileData of the profile that owns it and lives as long as that profile.
//
// Setters refuse values no profile can hold (negative sizes and rates other
// than the automatic code, unknown stream kinds or profile types, null
// texts) with ERR_BAD_PARAM or ERR_BAD_POINTER and change nothing.
#pragma once

#include <string>

#include "AVBased/profile.h"
#include "ProfileData.h"

namespace presvik {

class CProfileInfo final : public AVBased::IProfileInfo {
public:
    explicit CProfileInfo(ProfileData* data) : d_(data) {}
    bool SetName(const char* name) override;
    const char* GetName() override;
    bool SetID(int id) override;
    int GetID() override;
    const char* GetKindText() override;
    bool SetComment(const char* comment) override;
    const char* GetComment() override;
    bool SetBaseID(int id) override;
    int GetBaseID() override;

private:
    ProfileData* d_;
};

class CProfileAudio final : public AVBased::IProfileAudio {
public:
    explicit CProfileAudio(ProfileData* data) : d_(data) {}
    bool SetCodec(const char* codec) override;
    const char* GetCodec() override;
    bool SetBitrate(int bitsPerSecond) override;
    int GetBitrate() override;
    bool SetSampleRate(int hertz) override;
    int GetSampleRate() override;
    bool SetChannels(int channels) override;
    int GetChannels() override;

private:
    ProfileData* d_;
};

class CProfileVideo final : public AVBased::IProfileVideo {
public:
    explicit CProfileVideo(ProfileData* data) : d_(data) {}
    bool SetCodec(const char* codec) override;
    const char* GetCodec() override;
    bool SetFourCC(const char* fourcc) override;
    const char* GetFourCC() override;
    bool SetWidth(int width) override;
    int GetWidth() override;
    bool SetHeight(int height) override;
    int GetHeight() override;
    bool SetFrameRate(double framesPerSecond) override;
    double GetFrameRate() override;
    bool SetBitrate(int kbitsPerSecond) override;
    int GetBitrate() override;

private:
    ProfileData* d_;
};

class CProfileOptions final : public AVBased::IProfileOptions {
public:
    explicit CProfileOptions(ProfileData* data) : d_(data) {}
    bool SetString(const char* key, const char* value) override;
    bool SetInt(const char* key, int value) override;
    const char* GetString(const char* key) override;
    int GetInt(const char* key) override;
    bool SetDouble(const char* key, double value) override;
    double GetDouble(const char* key) override;

private:
    ProfileData* d_;
};

class CProfileFormat final : public AVBased::IProfileFormat {
public:
    explicit CProfileFormat(ProfileData* data) : d_(data) {}
    const char* GetExtension() override;
    int GetStreamKind() override;
    bool SetStreamKind(int kind) override;
    int GetProfileType() override;
    bool SetProfileType(int type) override;
    bool SetExporter(const char* name) override;
    const char* GetExporter() override;

private:
    ProfileData* d_;
};

// A choice list. Lists lent by a profile keep their own copy of the values,
// renewed when the profile is loaded; lists handed to the caller
// (GetChoicesByKey) are released by the caller.
class CProfileChoices final : public AVBased::IProfileChoices {
public:
    CProfileChoices(const ChoiceList& list, bool owned) : list_(list), owned_(owned) {}
    void Release() override;
    const char* GetValues() override;
    int GetDefaultIndex() override;

    void assign(const ChoiceList& list) { list_ = list; }

private:
    ChoiceList list_;
    bool owned_;
};

class CMultiTrackProfile final : public AVBased::IMultiTrackProfile {
public:
    explicit CMultiTrackProfile(ProfileData* data) : d_(data) {}
    bool AddStream(int position, const AVBased::StreamInfo* stream, int streamType) override;
    bool SetSourceMovie(const AVBased::MovieInfo* movie) override;
    int GetStreamCount() override;
    const AVBased::StreamInfo* GetStream(int index) override;
    const AVBased::MovieInfo* GetSourceMovie() override;

private:
    ProfileData* d_;
};

}  // namespace presvik
