/*
 * Describes a media file once, in the constructor, and answers the importer calls from that stored
 * description. The constructor also settles which streams the importer itself stands for, and
 * CreateRawSource hands either that choice or the caller's ids to a new MediaFileSource, which
 * opens the path again. Both ways lead through checkStream, so an id the file lacks is refused
 * before a source is made.
 */
#include "MediaFileImporter.h"

#include <cstring>

#include "BaseException.h"
#include "EngineBoundary.h"
#include "MediaFileSource.h"
#include "MediaInput.h"
#include "StreamIds.h"

namespace stelvor {

MediaFileImporter::MediaFileImporter(ImporterRegistry& registry, const OpenRequest& request)
    : ManagedImporter(registry), path_(request.path) {
    info_.name = "MediaFileImporter";
    {
        // The block ends the input's life: from here on only path_ and description_ are needed,
        // and no file stays open while the importer waits.
        enginecommon::InputFormatPtr input = openMediaInput(path_);
        describeMedia(input.get(), path_, &description_);
    }
    const SourceChoice& asked = request.choice;
    // -1 stands for a request that names no movie. As describeMedia gives the movie id 0, only -1
    // and 0 get through.
    if (asked.movieId != -1 && asked.movieId != description_.movie.id) {
        TARVO_THROW(ERR_NOT_FOUND,
                    ("\"" + path_ + "\" has no movie " + std::to_string(asked.movieId)).c_str());
    }
    ownChoice_.movieId = description_.movie.id;
    // FIRST_STREAM becomes the first id of the kind, or -1 if the file has none, so a file with
    // sound only still opens. An id that was asked for is kept as it is and checked below.
    // Subtitles have no such default.
    ownChoice_.videoId = asked.videoId == OpenRequest::FIRST_STREAM
                             ? firstStreamId(AVBased::STREAM_TYPE_VIDEO)
                             : asked.videoId;
    ownChoice_.audioId = asked.audioId == OpenRequest::FIRST_STREAM
                             ? firstStreamId(AVBased::STREAM_TYPE_AUDIO)
                             : asked.audioId;
    ownChoice_.subtitleId = asked.subtitleId;
    checkStream(ownChoice_.videoId, AVBased::STREAM_TYPE_VIDEO);
    checkStream(ownChoice_.audioId, AVBased::STREAM_TYPE_AUDIO);
    // The forced bit is no part of the stream's id, so it is masked out for the lookup only;
    // ownChoice_ keeps it for the source.
    checkStream(ownChoice_.subtitleId & ~AVBased::STREAM_ID_FORCED_BIT,
                AVBased::STREAM_TYPE_SUBTITLE);
}

int MediaFileImporter::firstStreamId(int type) const {
    const AVBased::MovieInfo& movie = description_.movie;
    for (uint32_t i = 0; i < movie.streamCount; ++i) {
        if (movie.streams[i].type == type) {
            return movie.streams[i].id;
        }
    }
    return -1;
}

void MediaFileImporter::checkStream(int id, int type) const {
    // A negative id means no stream of this kind, which is a valid choice.
    if (id < 0) {
        return;
    }
    const AVBased::MovieInfo& movie = description_.movie;
    for (uint32_t i = 0; i < movie.streamCount; ++i) {
        // Both must match: the id of an audio stream is refused when it is passed as the video
        // stream.
        if (movie.streams[i].id == id && movie.streams[i].type == type) {
            return;
        }
    }
    TARVO_THROW(ERR_NOT_FOUND, ("\"" + path_ + "\" has no " + streamKindName(type) +
                                " stream with id " + std::to_string(id))
                                   .c_str());
}

void* MediaFileImporter::GetInterface(const char* name) {
    if (name != nullptr) {
        if (std::strcmp(name, AVBased::IMPORTER_INTERFACE_CHAPTERS) == 0) {
            succeeded();
            // The caller gets void* back, so the pointer must already be that of the
            // IChapterInfoName base, which differs from the start of the object.
            return static_cast<AVBased::IChapterInfoName*>(this);
        }
        // For other files than MXF the name falls through to the ERR_NO_INTERFACE answer, as an
        // unknown one does.
        if (std::strcmp(name, AVBased::IMPORTER_INTERFACE_MOVIE_INFO_EXT) == 0 &&
            description_.hasExtendedInfo) {
            succeeded();
            return &movieInfoExt_;
        }
    }
    GetTarvoException()->Set(ERR_NO_INTERFACE, name ? name : "", __LINE__, __FILE__);
    return nullptr;
}

bool MediaFileImporter::OpenSource(const char*) {
    GetTarvoException()->Set(ERR_BAD_STATE, "A media-file importer reads its file when it is made",
                             __LINE__, __FILE__);
    return false;
}

bool MediaFileImporter::Reset(int) {
    GetTarvoException()->Set(ERR_BAD_STATE, "Only edit importers can be emptied", __LINE__,
                             __FILE__);
    return false;
}

bool MediaFileImporter::PrepareRawSource() {
    succeeded();
    return true;
}

int MediaFileImporter::GetMovieCount() {
    succeeded();
    return 1;
}

const AVBased::MovieInfo* MediaFileImporter::GetMovieInfo(int index) {
    if (index != 0) {
        GetTarvoException()->Set(ERR_BAD_INDEX, "Bad index", __LINE__, __FILE__);
        return nullptr;
    }
    succeeded();
    return &description_.movie;
}

bool MediaFileImporter::SupportsMultipleSources() {
    succeeded();
    return true;
}

AVBased::IAVSource* MediaFileImporter::CreateRawSource(int movieId, int videoStreamId,
                                                       int audioStreamId) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVSource*>(nullptr), [&] {
        SourceChoice choice = ownChoice_;
        // Three zeros keep ownChoice_ whole, its subtitle included. Any other combination is the
        // caller's own choice and starts without a subtitle.
        if (movieId != 0 || videoStreamId != 0 || audioStreamId != 0) {
            if (movieId != description_.movie.id) {
                TARVO_THROW(ERR_NOT_FOUND,
                            ("\"" + path_ + "\" has no movie " + std::to_string(movieId)).c_str());
            }
            checkStream(videoStreamId, AVBased::STREAM_TYPE_VIDEO);
            checkStream(audioStreamId, AVBased::STREAM_TYPE_AUDIO);
            // Brought down to exactly -1, because MediaFileSource compares with -1 and would look
            // up a -5 as a stream id.
            choice.videoId = videoStreamId < 0 ? -1 : videoStreamId;
            choice.audioId = audioStreamId < 0 ? -1 : audioStreamId;
            choice.subtitleId = -1;
        }
        auto* source = new MediaFileSource(path_, choice, liveSources());
        succeeded();
        return static_cast<AVBased::IAVSource*>(source);
    });
}

int MediaFileImporter::GetChapterCount() {
    succeeded();
    return static_cast<int>(description_.chapters.size());
}

const AVBased::ChapterInfo* MediaFileImporter::GetChapter(int index) {
    if (index < 0 || index >= static_cast<int>(description_.chapters.size())) {
        GetTarvoException()->Set(ERR_BAD_INDEX, "Bad index", __LINE__, __FILE__);
        return nullptr;
    }
    succeeded();
    // Lent from the description, which does not change after the constructor, so the record is
    // good for as long as the importer lives.
    return &description_.chapters[index];
}

}  // namespace stelvor
