// The single-profile file: one XML document (TinyXML) that holds every value
// of a ProfileData, so that a profile saved and loaded again answers every
// getter as before.
//
//   <Profile Version="1">
//     <Info ID BaseID Name Comment Kind/>
//     <Format Extension StreamKind ProfileType Exporter Mode/>
//     <Audio Codec Bitrate SampleRate Channels/>
//     <Video Codec FourCC Width Height FrameRate Bitrate/>   only with video
//     <Options><Option Key Value/>...</Options>                only with options
//     <Choices><Choice Key Values Default/>...</Choices>
//     <Tracks><Stream .../>...</Tracks>                        output tracks
//     <SourceMovie ...><Stream/><Pair/><Entry/></SourceMovie>  when set
//   </Profile>
//
// Missing attributes read as 0 or empty; a number that does not parse, a
// missing Info, Format or Audio element or another root makes the file
// unreadable. A file is refused as well when its extension is no plain
// suffix (a path, say) or its video asks for a size, frame rate or bitrate
// beyond the AVBased::PROFILE_MAX_* limits. Any thread; no shared state.
#pragma once

#include <string>

#include "ProfileData.h"

namespace presvik {

// Reads path into a new ProfileData. Throws ProfileError ERR_NOT_FOUND for a
// missing file and ERR_PROFILE_XML_UNREADABLE for one that is not a profile
// or holds values no profile may hold.
ProfileData readProfileFile(const std::string& path);

// Writes data to path through a temporary file beside it that replaces path
// only when completely written, so a failed save leaves the old file. Throws
// ProfileError ERR_SYSTEM_CALL (with errno) when it cannot be written.
void writeProfileFile(const std::string& path, const ProfileData& data);

}  // namespace presvik
