/*
 * Implements the profile object around a single data_ member. The audio, video, options, format,
 * info and multi-track parts are members given its address, so data_ may change its contents but
 * must stay in place. Choice lists go out in two ways: lists kept in lent_, which Load refreshes,
 * and separate objects from GetChoicesByKey, which it does not. Most calls run their bodies in
 * PRESVIK_BOUNDARY with a value for failure, while the getters of the parts clear the error state
 * themselves.
 */
#include "Profile.h"

#include <cstring>

#include "ProfileError.h"
#include "ProfileFile.h"

namespace presvik {
namespace {

// An empty path is refused with the same error as a null one.
const char* requirePath(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
    }
    return path;
}

// Returns a copy; a missing key gives an empty list with default index -1 instead of an error.
ChoiceList listOf(const ProfileData& data, const std::string& key) {
    const auto it = data.choices.find(key);
    return it == data.choices.end() ? ChoiceList() : it->second;
}

}  // namespace

CProfile::CProfile() = default;

// Only the values are copied. The parts are set up by their member initializers with the address
// of this object's data_, which a member-by-member copy would leave pointing at the other profile.
CProfile::CProfile(const ProfileData& data) : data_(data) {}

void CProfile::Release() {
    delete this;
}

bool CProfile::Load(const char* path) {
    return PRESVIK_BOUNDARY(false, [&] {
        // Read completely first: a file that cannot be read leaves the
        // profile as it was.
        ProfileData loaded = readProfileFile(requirePath(path));
        // Moves the values into the existing data_, so the parts already handed out see the new
        // profile.
        data_ = std::move(loaded);
        // Callers may still hold these lists, so they are refilled in place; one that the new file
        // lacks becomes empty.
        for (auto& [key, choices] : lent_) {
            choices->assign(listOf(data_, key));
        }
        return true;
    });
}

bool CProfile::Save(const char* path) {
    return PRESVIK_BOUNDARY(false, [&] {
        writeProfileFile(requirePath(path), data_);
        return true;
    });
}

// The new profile belongs to the caller and starts with no lent lists; it makes its own when
// asked.
AVBased::IProfile* CProfile::Clone() {
    return PRESVIK_BOUNDARY(static_cast<AVBased::IProfile*>(nullptr),
                            [&] { return new CProfile(data_); });
}

AVBased::IProfileAudio* CProfile::GetAudio() {
    GetTarvoException()->Clear();
    return &audio_;
}

AVBased::IProfileVideo* CProfile::GetVideo() {
    GetTarvoException()->Clear();
    // Null for audio-only and subtitle-only profiles. The answer follows the current stream kind,
    // so it can change after Load.
    return data_.hasVideo() ? &video_ : nullptr;
}

AVBased::IProfileOptions* CProfile::GetOptions() {
    GetTarvoException()->Clear();
    // Null until CreateOptions or a loaded profile has set the flag.
    return data_.hasOptions ? &options_ : nullptr;
}

AVBased::IProfileFormat* CProfile::GetFormat() {
    GetTarvoException()->Clear();
    return &format_;
}

AVBased::IProfileInfo* CProfile::GetInfo() {
    GetTarvoException()->Clear();
    return &info_;
}

// Accepts only kind 2. Calling it again keeps the options already there.
bool CProfile::CreateOptions(int kind) {
    return PRESVIK_BOUNDARY(false, [&] {
        if (kind != 2) {
            PRESVIK_FAIL(ERR_BAD_PARAM, "Bad param: options kind " + std::to_string(kind));
        }
        data_.hasOptions = true;
        return true;
    });
}

// The first request for a key builds its list and later ones return the same object. lent_ owns
// it, so the pointer ends with the profile.
AVBased::IProfileChoices* CProfile::lentChoices(const char* key) {
    return PRESVIK_BOUNDARY(static_cast<AVBased::IProfileChoices*>(nullptr), [&] {
        std::unique_ptr<CProfileChoices>& slot = lent_[key];
        if (!slot) {
            slot = std::make_unique<CProfileChoices>(listOf(data_, key), false);
        }
        return slot.get();
    });
}

AVBased::IProfileChoices* CProfile::GetAudioCodecChoices() {
    return lentChoices(ChoiceKey::AudioCodec);
}
AVBased::IProfileChoices* CProfile::GetChannelChoices() {
    return lentChoices(ChoiceKey::Channels);
}
AVBased::IProfileChoices* CProfile::GetAudioBitrateChoices() {
    return lentChoices(ChoiceKey::AudioBitrate);
}
AVBased::IProfileChoices* CProfile::GetSampleRateChoices() {
    return lentChoices(ChoiceKey::SampleRate);
}
AVBased::IProfileChoices* CProfile::GetVideoCodecChoices() {
    return lentChoices(ChoiceKey::VideoCodec);
}
AVBased::IProfileChoices* CProfile::GetSizeChoices() {
    return lentChoices(ChoiceKey::Size);
}
AVBased::IProfileChoices* CProfile::GetVideoBitrateChoices() {
    return lentChoices(ChoiceKey::VideoBitrate);
}
AVBased::IProfileChoices* CProfile::GetFrameRateChoices() {
    return lentChoices(ChoiceKey::FrameRate);
}
AVBased::IProfileChoices* CProfile::Get3DModeChoices() {
    return lentChoices(ChoiceKey::Mode3D);
}
AVBased::IProfileChoices* CProfile::Get3DDepthChoices() {
    return lentChoices(ChoiceKey::Depth3D);
}

// Unlike the getters above, a missing key is an error here, not an empty list. Each call makes a
// new object that is not entered in lent_.
AVBased::IProfileChoices* CProfile::GetChoicesByKey(const char* key) {
    return PRESVIK_BOUNDARY(static_cast<AVBased::IProfileChoices*>(nullptr), [&] {
        if (key == nullptr) {
            PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
        }
        const auto it = data_.choices.find(key);
        if (it == data_.choices.end()) {
            PRESVIK_FAIL(ERR_NOT_FOUND, std::string("The profile has no choice list ") + key);
        }
        return static_cast<AVBased::IProfileChoices*>(new CProfileChoices(it->second, true));
    });
}

void* CProfile::GetInterface(const char* name) {
    return PRESVIK_BOUNDARY(static_cast<void*>(nullptr), [&] {
        if (name == nullptr) {
            PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
        }
        if (std::strcmp(name, AVBased::PROFILE_INTERFACE_MULTI_TRACK) != 0) {
            PRESVIK_FAIL(ERR_NO_INTERFACE, name);
        }
        // Cast to the interface before void*, because the pointer loses its type here and the
        // caller can only turn it back into that interface.
        return static_cast<void*>(static_cast<AVBased::IMultiTrackProfile*>(&multiTrack_));
    });
}

bool CProfile::SetMode(int mode) {
    // The comma expression stores the mode, then yields true; the value is not checked.
    return PRESVIK_BOUNDARY(false, [&] { return data_.mode = mode, true; });
}

// 0 is both the initial mode and the value given for a failed call.
int CProfile::GetMode() {
    return PRESVIK_BOUNDARY(0, [&] { return data_.mode; });
}

}  // namespace presvik

// The caller owns the profile and ends it with Release, as the destructor is private.
TARVO_EXPORT AVBased::IProfile* CreateProfile() {
    return PRESVIK_BOUNDARY(static_cast<AVBased::IProfile*>(nullptr), [] {
        return static_cast<AVBased::IProfile*>(new presvik::CProfile());
    });
}
