/*
 * Collects length, picture and sound facts for a timeline item, either by opening its media file
 * or from a format the program supplied. probeSource resolves the locator into a path and stream
 * choice, describes the file, and copies the fields of the chosen streams; factsOf fills the same
 * structure without touching a file. A kind of stream that is not found leaves its defaults in
 * place.
 */
#include "SourceFacts.h"

#include "MediaDescription.h"
#include "MediaInput.h"
#include "OpenRequest.h"

namespace stelvor {
namespace {

// The stream of a kind the request chose: its id, or the first of the kind.
const AVBased::StreamInfo* chosenStream(const AVBased::MovieInfo& movie, int type, int askedId) {
    // FIRST_STREAM matches whatever comes first of the type. An id that is not found, or belongs
    // to another type, gives null and is not replaced by another stream.
    for (uint32_t i = 0; i < movie.streamCount; ++i) {
        const AVBased::StreamInfo& stream = movie.streams[i];
        if (stream.type == type && (askedId == OpenRequest::FIRST_STREAM || stream.id == askedId)) {
            return &stream;
        }
    }
    return nullptr;
}

}  // namespace

SourceFacts probeSource(const std::string& locator) {
    const OpenRequest request = resolveOpenRequest(locator);
    MediaDescription description;
    {
        // The block closes the input as soon as the description is filled, before the facts are
        // read from it.
        enginecommon::InputFormatPtr input = openMediaInput(request.path);
        describeMedia(input.get(), request.path, &description);
    }
    SourceFacts facts;
    double longest = 0.0;
    if (const AVBased::StreamInfo* video =
            chosenStream(description.movie, AVBased::STREAM_TYPE_VIDEO, request.choice.videoId)) {
        facts.hasVideo = true;
        facts.width = video->width;
        facts.height = video->height;
        facts.frameRate = video->frameRate;
        facts.videoExtra = video->videoExtra;
        facts.pixelAspectNum = video->pixelAspectNum;
        facts.pixelAspectDen = video->pixelAspectDen;
        longest = video->duration;
    }
    if (const AVBased::StreamInfo* audio =
            chosenStream(description.movie, AVBased::STREAM_TYPE_AUDIO, request.choice.audioId)) {
        facts.hasAudio = true;
        facts.sampleRate = audio->sampleRate;
        facts.channels = audio->channels;
        longest = std::max(longest, audio->duration);
    }
    // The longer stream counts: 12.5 s of video with 12.75 s of audio gives 12750 ms. If neither
    // has a positive duration, durationMs stays -1.
    if (longest > 0.0) {
        facts.durationMs = static_cast<int64_t>(longest * 1000.0);
    }
    return facts;
}

SourceFacts factsOf(const AVBased::SEItemFormat& format) {
    SourceFacts facts;
    // A length of zero or less becomes -1, the mark for unknown. Pixel aspect is not set here and
    // keeps its default of 0.
    facts.durationMs = format.durationMs > 0 ? format.durationMs : -1;
    facts.hasVideo = format.width > 0 && format.height > 0;
    facts.width = format.width;
    facts.height = format.height;
    facts.frameRate = format.frameRate;
    facts.videoExtra = format.videoExtra;
    facts.hasAudio = format.sampleRate > 0;
    facts.sampleRate = format.sampleRate;
    facts.channels = format.channels;
    return facts;
}

}  // namespace stelvor
