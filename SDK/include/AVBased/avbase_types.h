// The media libraries' descriptions of streams and movies, shared by the
// program and every engine library.
//
// Conventions of every AVBased header:
// - Objects behind interfaces are released through their own Release or Free
//   operation, never deleted; interfaces declare no destructor.
// - Every interface operation and every exported factory is a boundary: no
//   exception leaves it. A failure returns false, -1 or null and leaves the
//   calling thread's error object (GetTarvoException) describing it; success
//   clears that object unless the operation says otherwise.
// - Texts are UTF-8 and zero-terminated unless said otherwise; a text handed
//   to an operation is only read during the call.
//
// StreamInfo and MovieInfo own their texts (malloc'd, freed with free) and
// their tables (new[], freed with delete[]). A library hands out its own
// records and keeps them; whoever wants to keep one makes a deep copy. A
// default-constructed record is all zero. Records are not thread-safe.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace AVBased {

enum StreamType : int {
    STREAM_TYPE_NONE = 0,
    STREAM_TYPE_VIDEO = 1,
    STREAM_TYPE_AUDIO = 2,
    STREAM_TYPE_SUBTITLE = 3,
};

// Bits carried in stream ids of source locators and track switches.
constexpr int STREAM_ID_COPY_BIT = 0x20000000;    // copy the stream without re-encoding
constexpr int STREAM_ID_FORCED_BIT = 0x40000000;  // forced subtitles
// The video stream id of every DVD title.
constexpr int DVD_VIDEO_STREAM_ID = 0x1E0;

// A frame rate is an unsigned 64-bit rational: numerator in the high 32 bits,
// denominator in the low 32 bits.
inline uint64_t MakeFrameRate(uint32_t numerator, uint32_t denominator) {
    return (static_cast<uint64_t>(numerator) << 32) | denominator;
}
inline uint32_t FrameRateNumerator(uint64_t frameRate) {
    return static_cast<uint32_t>(frameRate >> 32);
}
inline uint32_t FrameRateDenominator(uint64_t frameRate) {
    return static_cast<uint32_t>(frameRate & 0xFFFFFFFFu);
}

namespace detail {
// A malloc'd duplicate of text, or null for null. Throws std::bad_alloc when
// memory runs out, so that no text is silently dropped.
inline char* DuplicateText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    char* copy = ::strdup(text);
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    return copy;
}

// Duplicates count texts at once: either all are made or none (and
// std::bad_alloc is thrown).
inline void DuplicateTexts(const char* const* sources, char** targets, int count) {
    int made = 0;
    try {
        for (; made < count; ++made) {
            targets[made] = DuplicateText(sources[made]);
        }
    } catch (...) {
        for (int i = 0; i < made; ++i) {
            ::free(targets[i]);
        }
        throw;
    }
}

// A new[] table holding copies of count records (null for count 0).
template <class Record>
Record* CopyTable(const Record* source, uint32_t count) {
    if (count == 0 || source == nullptr) {
        return nullptr;
    }
    Record* table = new Record[count];
    try {
        for (uint32_t i = 0; i < count; ++i) {
            table[i] = source[i];
        }
    } catch (...) {
        delete[] table;
        throw;
    }
    return table;
}
}  // namespace detail

// One stream of a movie.
struct StreamInfo {
    char* name = nullptr;  // owned, may be null
    int type = STREAM_TYPE_NONE;
    // The id that CreateRawSource, source locators and IChangeTrack use.
    int id = 0;
    char* codec = nullptr;     // owned codec name ("h264", "vc1", "lpcm", ...), may be null
    char fourcc[4] = {};       // not terminated; zero-padded when shorter
    char* language = nullptr;  // owned, may be null
    int width = 0;             // video, pixels
    int height = 0;
    uint64_t frameRate = 0;  // video, see MakeFrameRate
    int videoExtra = 0;      // a further video value, handed on unchanged
    int sampleRate = 0;      // audio, Hz
    int channels = 0;        // audio
    int64_t opaque = 0;      // carried unchanged
    int bitRate = 0;         // bits per second
    double duration = 0.0;   // seconds
    int flags = 0;           // STREAM_FLAG_COPY on an output copy; otherwise carried
    // Video: the shape of one pixel as the picture is meant to be seen,
    // width to height (32:27 for a 16:9 NTSC DVD); 0 when the source does
    // not say, which counts as square. Width, height and this shape describe
    // the picture upright, turned as its stream asks (a phone clip's display
    // matrix), which is how the libraries hand its pictures out.
    int pixelAspectNum = 0;
    int pixelAspectDen = 0;

    static constexpr int STREAM_FLAG_COPY = 0x1;

    // The pixel shape as a number; 1 when unknown.
    double PixelAspect() const {
        return pixelAspectNum > 0 && pixelAspectDen > 0 ? double(pixelAspectNum) / pixelAspectDen
                                                        : 1.0;
    }
    // The width the picture is seen at with square pixels (ShownWidth).
    int ShownWidth() const;

    StreamInfo() = default;
    StreamInfo(const StreamInfo& other) { CopyStreamInfo(&other); }
    StreamInfo(StreamInfo&& other) noexcept { Swap(other); }
    StreamInfo& operator=(const StreamInfo& other) {
        if (this != &other) {
            StreamInfo copy(other);
            Swap(copy);
        }
        return *this;
    }
    StreamInfo& operator=(StreamInfo&& other) noexcept {
        if (this != &other) {
            ClearStreamInfo();
            Swap(other);
        }
        return *this;
    }
    ~StreamInfo() { ClearStreamInfo(); }

    // Makes this record a deep copy of source: each text duplicated (null
    // stays null), the four-character code copied like strncpy of 4 (bytes
    // after a zero byte become zero), every number copied. The texts this
    // record held before are not freed: call it on a new or cleared record.
    // Copying a record onto itself changes nothing; a null source changes
    // nothing. Throws std::bad_alloc, leaving this record unchanged.
    void CopyStreamInfo(const StreamInfo* source) {
        if (source == nullptr || source == this) {
            return;
        }
        const char* texts[3] = {source->name, source->codec, source->language};
        char* copies[3] = {};
        detail::DuplicateTexts(texts, copies, 3);
        name = copies[0];
        codec = copies[1];
        language = copies[2];
        type = source->type;
        id = source->id;
        // Four bytes as strncpy would copy them: up to a NUL, zero-filled.
        bool ended = false;
        for (size_t i = 0; i < sizeof fourcc; ++i) {
            ended = ended || source->fourcc[i] == '\0';
            fourcc[i] = ended ? '\0' : source->fourcc[i];
        }
        width = source->width;
        height = source->height;
        frameRate = source->frameRate;
        videoExtra = source->videoExtra;
        sampleRate = source->sampleRate;
        channels = source->channels;
        opaque = source->opaque;
        bitRate = source->bitRate;
        duration = source->duration;
        flags = source->flags;
        pixelAspectNum = source->pixelAspectNum;
        pixelAspectDen = source->pixelAspectDen;
    }

    // Frees the three texts and sets every field to zero.
    void ClearStreamInfo() {
        ::free(name);
        ::free(codec);
        ::free(language);
        name = codec = language = nullptr;
        type = STREAM_TYPE_NONE;
        id = 0;
        std::memset(fourcc, 0, sizeof fourcc);
        width = height = 0;
        frameRate = 0;
        videoExtra = sampleRate = channels = 0;
        opaque = 0;
        bitRate = 0;
        duration = 0.0;
        flags = 0;
        pixelAspectNum = pixelAspectDen = 0;
    }

    void Swap(StreamInfo& other) noexcept {
        std::swap(name, other.name);
        std::swap(type, other.type);
        std::swap(id, other.id);
        std::swap(codec, other.codec);
        for (int i = 0; i < 4; ++i) {
            std::swap(fourcc[i], other.fourcc[i]);
        }
        std::swap(language, other.language);
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(frameRate, other.frameRate);
        std::swap(videoExtra, other.videoExtra);
        std::swap(sampleRate, other.sampleRate);
        std::swap(channels, other.channels);
        std::swap(opaque, other.opaque);
        std::swap(bitRate, other.bitRate);
        std::swap(duration, other.duration);
        std::swap(flags, other.flags);
        std::swap(pixelAspectNum, other.pixelAspectNum);
        std::swap(pixelAspectDen, other.pixelAspectDen);
    }
};

// The width a picture width pixels wide is seen at with square pixels
// (its height kept), rounded to an even number; width itself for square
// pixels (pixelAspect 1, or not above 0).
inline int ShownWidth(int width, double pixelAspect) {
    if (!(pixelAspect > 0) || pixelAspect == 1.0) {
        return width;
    }
    return 2 * static_cast<int>(width * pixelAspect / 2 + 0.5);
}

inline int StreamInfo::ShownWidth() const {
    return AVBased::ShownWidth(width, PixelAspect());
}

// A pair of texts attached to a movie; both owned, either may be null.
struct MovieInfoPair {
    char* first = nullptr;
    char* second = nullptr;

    MovieInfoPair() = default;
    MovieInfoPair(const MovieInfoPair& other) { CopyMovieInfoPair(&other); }
    MovieInfoPair& operator=(const MovieInfoPair& other) {
        if (this != &other) {
            MovieInfoPair copy(other);
            std::swap(first, copy.first);
            std::swap(second, copy.second);
        }
        return *this;
    }
    ~MovieInfoPair() { ClearMovieInfoPair(); }

    // Deep copy; the same rules as StreamInfo::CopyStreamInfo.
    void CopyMovieInfoPair(const MovieInfoPair* source) {
        if (source == nullptr || source == this) {
            return;
        }
        const char* texts[2] = {source->first, source->second};
        char* copies[2] = {};
        detail::DuplicateTexts(texts, copies, 2);
        first = copies[0];
        second = copies[1];
    }
    void ClearMovieInfoPair() {
        ::free(first);
        ::free(second);
        first = second = nullptr;
    }
};

// A text entry attached to a movie: two numbers and three owned texts.
struct MovieInfoEntry {
    int value1 = 0;
    int value2 = 0;
    char* text1 = nullptr;
    char* text2 = nullptr;
    char* text3 = nullptr;

    MovieInfoEntry() = default;
    MovieInfoEntry(const MovieInfoEntry& other) { CopyMovieInfoEntry(&other); }
    MovieInfoEntry& operator=(const MovieInfoEntry& other) {
        if (this != &other) {
            MovieInfoEntry copy(other);
            std::swap(value1, copy.value1);
            std::swap(value2, copy.value2);
            std::swap(text1, copy.text1);
            std::swap(text2, copy.text2);
            std::swap(text3, copy.text3);
        }
        return *this;
    }
    ~MovieInfoEntry() { ClearMovieInfoEntry(); }

    // Deep copy; the same rules as StreamInfo::CopyStreamInfo.
    void CopyMovieInfoEntry(const MovieInfoEntry* source) {
        if (source == nullptr || source == this) {
            return;
        }
        const char* texts[3] = {source->text1, source->text2, source->text3};
        char* copies[3] = {};
        detail::DuplicateTexts(texts, copies, 3);
        text1 = copies[0];
        text2 = copies[1];
        text3 = copies[2];
        value1 = source->value1;
        value2 = source->value2;
    }
    void ClearMovieInfoEntry() {
        ::free(text1);
        ::free(text2);
        ::free(text3);
        text1 = text2 = text3 = nullptr;
        value1 = value2 = 0;
    }
};

// One movie (title) of a source with its streams.
struct MovieInfo {
    char* name = nullptr;  // owned
    // The id that CreateRawSource and source locators use.
    int id = 0;
    uint32_t streamCount = 0;
    // In the library's order; a stream's position here is what the program's
    // stream selections store.
    StreamInfo* streams = nullptr;
    uint32_t pairCount = 0;
    MovieInfoPair* pairs = nullptr;
    uint32_t entryCount = 0;
    MovieInfoEntry* entries = nullptr;
    char* secondText = nullptr;  // owned
    int opaque = 0;              // carried unchanged
    int flags = 0;               // MOVIE_FLAG_*

    static constexpr int MOVIE_FLAG_ENCRYPTED = 0x1;
    static constexpr int MOVIE_FLAG_INTERLACED = 0x2;

    MovieInfo() = default;
    MovieInfo(const MovieInfo& other) { CopyMovieInfo(&other); }
    MovieInfo(MovieInfo&& other) noexcept { Swap(other); }
    MovieInfo& operator=(const MovieInfo& other) {
        if (this != &other) {
            MovieInfo copy(other);
            Swap(copy);
        }
        return *this;
    }
    MovieInfo& operator=(MovieInfo&& other) noexcept {
        if (this != &other) {
            ClearMovieInfo();
            Swap(other);
        }
        return *this;
    }
    ~MovieInfo() { ClearMovieInfo(); }

    // Makes this record a deep copy of source: texts duplicated, each table
    // rebuilt with the same number of entries, each entry deep-copied. Like
    // CopyStreamInfo it does not free what this record held before; a null
    // source or the record itself changes nothing. Throws std::bad_alloc,
    // leaving this record unchanged.
    void CopyMovieInfo(const MovieInfo* source) {
        if (source == nullptr || source == this) {
            return;
        }
        MovieInfo copy;
        const char* texts[2] = {source->name, source->secondText};
        char* copies[2] = {};
        detail::DuplicateTexts(texts, copies, 2);
        copy.name = copies[0];
        copy.secondText = copies[1];
        copy.streams = detail::CopyTable(source->streams, source->streamCount);
        copy.streamCount = copy.streams != nullptr ? source->streamCount : 0;
        copy.pairs = detail::CopyTable(source->pairs, source->pairCount);
        copy.pairCount = copy.pairs != nullptr ? source->pairCount : 0;
        copy.entries = detail::CopyTable(source->entries, source->entryCount);
        copy.entryCount = copy.entries != nullptr ? source->entryCount : 0;
        copy.id = source->id;
        copy.opaque = source->opaque;
        copy.flags = source->flags;
        // Take the copy's contents without freeing what this record held.
        name = copy.name;
        id = copy.id;
        streamCount = copy.streamCount;
        streams = copy.streams;
        pairCount = copy.pairCount;
        pairs = copy.pairs;
        entryCount = copy.entryCount;
        entries = copy.entries;
        secondText = copy.secondText;
        opaque = copy.opaque;
        flags = copy.flags;
        copy.Forget();
    }

    // Frees every text and table (each table entry cleared with it) and sets
    // every field to zero.
    void ClearMovieInfo() {
        ::free(name);
        ::free(secondText);
        delete[] streams;
        delete[] pairs;
        delete[] entries;
        Forget();
    }

    void Swap(MovieInfo& other) noexcept {
        std::swap(name, other.name);
        std::swap(id, other.id);
        std::swap(streamCount, other.streamCount);
        std::swap(streams, other.streams);
        std::swap(pairCount, other.pairCount);
        std::swap(pairs, other.pairs);
        std::swap(entryCount, other.entryCount);
        std::swap(entries, other.entries);
        std::swap(secondText, other.secondText);
        std::swap(opaque, other.opaque);
        std::swap(flags, other.flags);
    }

private:
    // Zeroes every field without freeing anything.
    void Forget() noexcept {
        name = secondText = nullptr;
        id = 0;
        streamCount = pairCount = entryCount = 0;
        streams = nullptr;
        pairs = nullptr;
        entries = nullptr;
        opaque = flags = 0;
    }
};

}  // namespace AVBased
