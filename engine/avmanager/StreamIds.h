// Stream ids and stream kinds of an opened media file.
//
// The id of a stream is the container's own (AVStream::id): MPEG program
// stream ids such as 0x1E0, transport-stream PIDs such as 0x1011 or 0x1100,
// MP4 track ids. Containers that number no streams of their own (Matroska,
// AVI, MXF, ...; id 0 for every stream) and containers whose ids repeat or
// collide with the id bits of avbase_types.h get the stream index instead,
// for all of their streams. The rule depends only on the file, so every
// opening of the same file gives the same ids.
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

// The id of every stream, by stream index.
std::vector<int> streamIds(const AVFormatContext* input);

}  // namespace stelvor
