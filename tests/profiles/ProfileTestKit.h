// Shared pieces of the profile tests: a Qt application for pixmaps and
// message boxes, thread-error checks, profile handles and fixture text.
#pragma once

#include <memory>
#include <string>

#include "AVBased/avbase_types.h"
#include "AVBased/deviceprofile.h"
#include "AVBased/profile.h"
#include "EngineHandles.h"
#include "TarvoRuntime.h"

namespace ProfileTestKit {

using ProfilePtr = EngineHandles::ProfilePtr;

inline int lastErrorCode() {
    return GetTarvoException()->GetCode();
}
inline std::string lastErrorMessage() {
    return GetTarvoException()->GetMessage();
}

// A new empty profile.
ProfilePtr newProfile();
// A profile loaded from path; null when it cannot be loaded.
ProfilePtr loadProfile(const std::string& path);

// The text of a single-profile file with the given identity; audio-only when
// video is false. choices are more <Choice> elements, extra is inserted
// before the closing root element.
std::string profileXml(int id, const std::string& name, int baseId = 0, bool video = true,
                       const std::string& extra = "", const std::string& choices = "");

// Every value a profile's getters give, as one text; two profiles that
// answer every getter alike give the same text.
std::string describeProfile(AVBased::IProfile* profile);

// The description of a 1080p H.264 source at 29.97 fps, its video at
// videoBitRate bits per second, with stereo AAC at 48 kHz and 192 kbit/s.
AVBased::TaskMediaInfo hdSource(int videoBitRate);

// The installed library folder (build/bin): TARVO_BIN_DIR, else "bin" beside
// the test program's folder.
std::string binDir();

}  // namespace ProfileTestKit
