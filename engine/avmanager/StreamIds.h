// Stream ids and stream kinds of an opened media file.
//
// The id of a stream is the container's own (AVStream::id): MPEG program
// stream ids such as 0x1E0, transport-stream PIDs such as 0x1011 or 0x1100,
// MP4 track ids, as far as the demuxer declares its ids to be the file's own
// (AVFMT_SHOW_IDS, the ids ffprobe shows). Containers without such ids
// (Matroska, AVI, MXF, ...) and files whose ids are 0, repeat or collide with
// the id bits of avbase_types.h get the stream index instead, for all of
// their streams. The rule depends only on the file, so every opening of the
// same file gives the same ids.
#pragma once

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace stelvor {

// STREAM_TYPE_VIDEO, _AUDIO or _SUBTITLE for the streams the media libraries
// describe; STREAM_TYPE_NONE for the others (data, attachments, cover
// pictures, which are pictures of the file rather than video).
int streamTypeOf(const AVStream* stream);

// "video" or "audio" for those stream types, "subtitle" for any other; as
// messages name a kind of stream.
const char* streamKindName(int type);

// The id of every stream, by stream index.
std::vector<int> streamIds(const AVFormatContext* input);

}  // namespace stelvor
