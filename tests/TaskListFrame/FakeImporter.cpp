/*
 * Makes the test's sources and media records. Each successful CreateRawSource call hands out a new
 * FakeSource that stays in the sources list, where a test can inspect it after Free until the
 * importer is destroyed.
 */
#include "FakeImporter.h"

#include <cstring>

FakeImporter::~FakeImporter() {
    for (FakeSource* source : sources) {
        delete source;
    }
}

AVBased::IAVSource* FakeImporter::CreateRawSource(int movieId, int videoStreamId,
                                                  int audioStreamId) {
    // Stored before the failure check, so a refused call leaves its ids too.
    lastMovieId = movieId;
    lastVideoId = videoStreamId;
    lastAudioId = audioStreamId;
    if (failSources) {
        return nullptr;
    }
    sources.push_back(new FakeSource);
    return sources.back();
}

AVBased::StreamInfo makeStream(int type, int id, double duration, int width, int height,
                               const char* codec) {
    AVBased::StreamInfo stream;
    stream.type = type;
    stream.id = id;
    stream.duration = duration;
    stream.width = width;
    stream.height = height;
    // strdup gives the record its own heap text, independent of the caller's.
    stream.codec = ::strdup(codec);
    stream.name = ::strdup("stream");
    return stream;
}

AVBased::MovieInfo makeMovie(int id, const std::vector<AVBased::StreamInfo>& streams, int flags,
                             const char* name) {
    AVBased::MovieInfo movie;
    movie.id = id;
    movie.flags = flags;
    movie.name = ::strdup(name);
    movie.streamCount = static_cast<uint32_t>(streams.size());
    if (!streams.empty()) {
        movie.streams = new AVBased::StreamInfo[streams.size()];
        for (size_t i = 0; i < streams.size(); ++i) {
            movie.streams[i] = streams[i];
        }
    }
    return movie;
}
