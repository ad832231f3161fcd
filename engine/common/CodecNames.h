// The one table of codec names the engine libraries hand to the program.
//
// The program compares codec texts of stream records and profiles against
// fixed names ("vc1", "wvc1", "wmv3", "wmav3", "lpcm", "pgssub", "aac",
// "ac3", ...). Those names come from here, and only from here: importers use
// it to name the codecs of what they read, profiles use it to find the
// encoder behind a codec name. Where the program names no codec of its own,
// FFmpeg's codec name is used.
//
// The functions take FFmpeg codec ids as plain ints (enum AVCodecID) so that
// callers outside the engine (tests, benchmarks) can use them without FFmpeg
// headers. All functions are thread-safe and never throw; returned texts are
// static.
#pragma once

#include <cstdint>

namespace enginecommon {

// The name of codec id (AVCodecID). codecTag is the stream's codec tag
// (AVCodecParameters::codec_tag, little-endian four-character code) or 0: it
// tells VC-1 in Windows Media files ("wvc1") from other VC-1 ("vc1"). Null
// for AV_CODEC_ID_NONE.
const char* CodecNameForId(int codecId, uint32_t codecTag);

// The same for a codec FFmpeg names ffmpegName (as ffprobe's "codec_name"
// prints it). Null when FFmpeg knows no such codec.
const char* CodecNameForFFmpegName(const char* ffmpegName, uint32_t codecTag);

// The FFmpeg codec id (AVCodecID) of a name of this table or of FFmpeg,
// compared exactly; 0 (AV_CODEC_ID_NONE) for an unknown name.
int CodecIdForName(const char* name);

// The FFmpeg encoder to use for a codec name: the preferred encoder of the
// table when this FFmpeg build has it, else any encoder of the codec. Null
// when this build can encode no such codec (a profile naming it is
// unusable).
const char* EncoderNameForCodecName(const char* name);

}  // namespace enginecommon
