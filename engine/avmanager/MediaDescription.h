// What an opened media file holds, in the records of the media libraries:
// one movie with its streams, the file's chapters, and whether it carries
// extended movie information (MXF).
#pragma once

#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/avimporter.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace stelvor {

struct MediaDescription {
    AVBased::MovieInfo movie;
    // ChapterInfo names point into chapterNames; both are filled together and
    // never changed afterwards.
    std::vector<std::string> chapterNames;
    std::vector<AVBased::ChapterInfo> chapters;
    bool hasExtendedInfo = false;
};

// Describes input (opened and with its stream information read) of the file
// at path. The movie has id 0 and is named after the file; it lists the
// video, audio and subtitle streams in file order (see StreamIds.h). Each
// stream's facts are the file's: codec name of the codec-name table, size,
// average frame rate (else the base rate), sample rate, channels, bit rate,
// language, duration (the stream's own, else the file's). The movie's second
// text is the container's format name, its pairs the container's tags.
// Throws CBaseException ERR_BAD_FORMAT when the file has no such stream, and
// std::bad_alloc.
void describeMedia(const AVFormatContext* input, const std::string& path,
                   MediaDescription* description);

}  // namespace stelvor
