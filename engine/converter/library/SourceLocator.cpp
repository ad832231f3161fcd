#include "SourceLocator.h"

#include <unistd.h>

#include <cctype>

#include "AVBased/avbase_types.h"
#include "ConvertFailure.h"
#include "avbase_url.h"

namespace kovrane {

const LocatedStream* LocatedSource::first(TrackKind kind) const {
    for (const LocatedStream& s : streams) {
        if (s.kind == kind) {
            return &s;
        }
    }
    return nullptr;
}

int LocatedSource::count(TrackKind kind) const {
    int n = 0;
    for (const LocatedStream& s : streams) {
        n += s.kind == kind ? 1 : 0;
    }
    return n;
}

bool LocatedSource::isMediaFile() const {
    return discTitle == 0 && clips.empty() && !isBlurayClip(path);
}

namespace {

bool endsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            tail[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isBlurayClip(const std::string& path) {
    return path.find("/BDMV/STREAM/") != std::string::npos && endsWithNoCase(path, ".m2ts");
}

LocatedSource locateSource(const std::string& text) {
    if (text.empty()) {
        throw StageError(FailureKind::SourceUnreadable, "The task names no source");
    }
    LocatedSource source;
    if (::access(text.c_str(), F_OK) == 0) {
        source.path = text;
        return source;
    }
    AVBased::CSourceURL locator(text);
    const std::string& scheme = locator.GetScheme();
    if (!scheme.empty() && scheme != "file") {
        throw StageError(FailureKind::SourceUnreadable,
                         "Sources of the scheme \"" + scheme + "\" cannot be converted");
    }
    source.path = locator.GetPath();
    if (source.path.empty()) {
        throw StageError(FailureKind::SourceUnreadable,
                         "The locator \"" + text + "\" names no file");
    }
    for (int i = 0; i < locator.GetStreamCount(); ++i) {
        int type = AVBased::STREAM_TYPE_NONE;
        locator.GetStream(i, &type);
        const AVBased::SourceStreamEntry* entry =
            locator.GetStreamEntry(i, AVBased::STREAM_TYPE_NONE);
        if (!entry) {
            continue;
        }
        LocatedStream s;
        s.kind = type == AVBased::STREAM_TYPE_VIDEO   ? TrackKind::Video
                 : type == AVBased::STREAM_TYPE_AUDIO ? TrackKind::Audio
                                                      : TrackKind::Subtitle;
        // The forced bit marks which subtitles a player must show; the
        // stream is the same.
        const bool subtitle = s.kind == TrackKind::Subtitle && entry->id >= 0;
        s.id = subtitle ? entry->id & ~AVBased::STREAM_ID_FORCED_BIT : entry->id;
        s.forced = subtitle && (entry->id & AVBased::STREAM_ID_FORCED_BIT) != 0;
        s.copy = entry->copy;
        source.streams.push_back(s);
    }
    source.mergeTracks = locator.IsMerge();
    source.movieId = locator.GetMovieId();
    return source;
}

LocatedSource locateDiscTitle(const std::string& text) {
    LocatedSource source = locateSource(text);
    if (source.movieId <= 0) {
        throw StageError(FailureKind::BadJob, "The DVD locator \"" + text + "\" names no title");
    }
    source.discTitle = source.movieId;
    return source;
}

StreamChoice streamChoice(const LocatedStream* stream) {
    if (!stream) {
        return StreamChoice::best();
    }
    return stream->id >= 0 ? StreamChoice::libraryId(stream->id) : StreamChoice::none();
}

}  // namespace kovrane
