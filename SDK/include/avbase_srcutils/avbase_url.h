// The source locator: the text by which the media libraries open a source,
//   [scheme "://"] path ["?" key "=" value ("&" key "=" value)*]
// naming a movie ("movieid"), the streams to use ("vstreamid", "astreamid",
// "subtitleid") and further options ("merge", "angle", ...). A stream value
// carries STREAM_ID_COPY_BIT when the stream is copied without re-encoding;
// a subtitle id may carry STREAM_ID_FORCED_BIT, which stays part of the id.
//
// In the written text the path has "%" written as "%25", "?" as "%3F" and,
// when there is no scheme, the ":" of a "://" as "%3A"; the parser turns
// exactly these three back, so any file name survives a round trip.
//
// A locator is a plain value, used by one thread at a time. Nothing here
// throws on bad text; only memory exhaustion throws std::bad_alloc.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"

namespace AVBased {

class IAVImporter;

// One stream named by a locator.
struct SourceStreamEntry {
    int id = -1;
    int type = STREAM_TYPE_NONE;  // STREAM_TYPE_VIDEO, _AUDIO or _SUBTITLE
    bool copy = false;            // copied without re-encoding
};

class CSourceURL {
public:
    // The movie id (and stream id answer) meaning "none".
    static constexpr int NONE = -2;

    // Parses text: scheme, path, query. Pieces of the query that are not
    // exactly key=value are ignored; numbers that cannot be read count as 0;
    // a negative stream value gives id -1.
    explicit CSourceURL(const std::string& text);
    // A locator of path alone, taken whole (no scheme, no query), so that a
    // file name holding "?", "%" or "://" is kept as it is.
    static CSourceURL FromPath(const std::string& path);
    ~CSourceURL();

    // No movie, no streams, no options; scheme and path stay.
    void Reset();

    const std::string& GetScheme() const { return scheme_; }
    const std::string& GetPath() const { return path_; }

    int GetMovieId() const { return movieId_; }
    // NONE leaves the movie out of the text.
    void SetMovieId(int movieId) { movieId_ = movieId; }

    // Appends an entry. Type STREAM_TYPE_NONE is refused: the entry is
    // dropped and a line "discard error stream id =<id>" is logged.
    void AddStream(int id, int type, bool copy);
    // The first entry of the type gets the id (its copy flag stays); without
    // one, an entry (id, type, no copy) is appended.
    void SetVideoStreamId(int id) { setFirstOfType(STREAM_TYPE_VIDEO, id); }
    void SetAudioStreamId(int id) { setFirstOfType(STREAM_TYPE_AUDIO, id); }
    void SetSubtitleStreamId(int id) { setFirstOfType(STREAM_TYPE_SUBTITLE, id); }
    // The id of the first entry of the type; NONE when there is none.
    int GetFirstVideoStreamId() const { return firstOfType(STREAM_TYPE_VIDEO); }
    int GetFirstAudioStreamId() const { return firstOfType(STREAM_TYPE_AUDIO); }
    int GetFirstSubtitleStreamId() const { return firstOfType(STREAM_TYPE_SUBTITLE); }
    // The id and type (through type, when not null) of the entry at index;
    // NONE and type 0 for an index out of range.
    int GetStream(int index, int* type) const;
    int GetStreamCount() const { return static_cast<int>(streams_.size()); }
    // The entry at index among the entries of type (type 0: among all);
    // null when there is none. Valid until the entries change.
    SourceStreamEntry* GetStreamEntry(int index, int type);

    // The option's value, "" when missing (the key is then entered with an
    // empty value, which the text leaves out).
    std::string GetOption(const std::string& key);
    void SetOption(const std::string& key, const std::string& value);
    // Option "merge" is exactly "1".
    bool IsMerge();
    void SetMerge(bool merge);
    // Option "angle" as a decimal number; NONE when empty or missing.
    int GetAngle();
    void SetAngle(int angle);

    // Builds the text; the pointer stays valid until the next GetURL or the
    // locator's end.
    const char* GetURL();

private:
    CSourceURL() = default;
    void parse(const std::string& text);
    void parseQuery(const std::string& query);
    void setFirstOfType(int type, int id);
    int firstOfType(int type) const;

    std::string scheme_;
    std::string path_;
    int movieId_ = NONE;
    std::vector<SourceStreamEntry> streams_;
    std::map<std::string, std::string> options_;
    std::string text_;
};

// The id of the first stream of movie with the type, and its position in the
// movie's stream table through position (when not null); -1 when none (also
// for a null movie).
int FindFirstStreamIdByType(const MovieInfo* movie, unsigned* position, int type);

// The first stream of movie with the id; null when none.
const StreamInfo* FindStreamInfoById(const MovieInfo* movie, int id);

// The first movie of importer with the id, or its first movie at all for -1;
// movies the importer answers as null are skipped; null when none matches.
const MovieInfo* FindMovieInfoById(IAVImporter* importer, int id);

}  // namespace AVBased

// Formats a line (at most 1023 bytes; longer ones are cut) and hands it to
// the media libraries' logger with the location "<file>:<line>". Never
// throws.
void WriteSdkLog(int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
