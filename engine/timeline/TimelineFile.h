// The ".seix" file: an edit timeline written as XML (TinyXML), holding every
// setting of the Timeline model, so that loading a saved timeline gives an
// equal Timeline.
//
//   <SimpleEditTimeline version="1" streamMode="0" frameRate="25">
//     <Item url="..." importer="" trimStart="0" trimEnd="-1" ...>
//       <Crop left= top= right= bottom=/>
//       <SourceFormat durationMs= width= height= ... />   (when known)
//       <AudioReplace path= reserved= loop=/>              (when replaced)
//       <AudioFade in= out=/>
//       <Effect name="reverse"><Param name="mirror" value="1"/></Effect>
//       <Overlay url= start= end= left= top= width= height= ...>
//         <Html>...</Html></Overlay>
//     </Item>
//   </SimpleEditTimeline>
//
// Texts are UTF-8 attributes; a text that is not valid UTF-8 (a file name
// of other bytes) is kept byte for byte in a "...Hex" attribute instead.
// Numbers are written and read independent of the process locale; doubles
// keep every bit.
//
// Thread-safe (no shared state). Failures throw enginecommon::EngineError.
#pragma once

#include <string>

#include "Timeline.h"

namespace enginetimeline {

// The version this build writes and the newest it reads.
constexpr int kTimelineFileVersion = 1;

// Reads a ".seix" file (UTF-8 path). ERR_NOT_FOUND when it does not exist;
// ERR_BAD_FORMAT "Timeline file <path> is unreadable: <why>" for anything
// but a well-formed timeline of a known version whose settings pass
// checkTimeline.
Timeline loadTimelineFile(const std::string& path);

// Writes the timeline to path (UTF-8): first to a temporary file beside it,
// then renamed over path, so a failed save leaves any earlier file intact.
// ERR_BAD_PARAM when the timeline fails checkTimeline (nothing written);
// ERR_SYSTEM_CALL "<file_create|file_write> error, filename = <path>: ..."
// with the errno value and text when the file cannot be written.
void saveTimelineFile(const std::string& path, const Timeline& timeline);

// True when path names a ".seix" file by its extension (any letter case).
bool isTimelinePath(const std::string& path);

}  // namespace enginetimeline
