#include "avbase_url.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "AVBased/avimporter.h"
#include "TarvoRuntime.h"
#include "sysutils_split.h"
#include "sysutils_text.h"

namespace AVBased {

namespace {

constexpr const char* KEY_MOVIE = "movieid";
constexpr const char* KEY_VIDEO = "vstreamid";
constexpr const char* KEY_AUDIO = "astreamid";
constexpr const char* KEY_SUBTITLE = "subtitleid";
constexpr const char* KEY_MERGE = "merge";
constexpr const char* KEY_ANGLE = "angle";
constexpr const char* SCHEME_MARK = "://";

const char* keyOfType(int type) {
    switch (type) {
        case STREAM_TYPE_VIDEO:
            return KEY_VIDEO;
        case STREAM_TYPE_AUDIO:
            return KEY_AUDIO;
        case STREAM_TYPE_SUBTITLE:
            return KEY_SUBTITLE;
        default:
            return nullptr;
    }
}

int typeOfKey(const std::string& key) {
    if (key == KEY_VIDEO) {
        return STREAM_TYPE_VIDEO;
    }
    if (key == KEY_AUDIO) {
        return STREAM_TYPE_AUDIO;
    }
    if (key == KEY_SUBTITLE) {
        return STREAM_TYPE_SUBTITLE;
    }
    return STREAM_TYPE_NONE;
}

// A path written into a locator must not be cut by the parser: "?" would
// start the query and an unescaped "://" would be taken for the scheme's end.
std::string escapePath(const std::string& path, bool hasScheme) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '%') {
            out += "%25";
        } else if (c == '?') {
            out += "%3F";
        } else if (c == ':' && !hasScheme && path.compare(i, 3, SCHEME_MARK) == 0) {
            out += "%3A";
        } else {
            out += c;
        }
    }
    return out;
}

// Turns back only what escapePath writes, so other "%" sequences of a path
// stay as they are.
std::string unescapePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            const std::string code = path.substr(i + 1, 2);
            char plain = 0;
            if (code == "25") {
                plain = '%';
            } else if (code == "3F" || code == "3f") {
                plain = '?';
            } else if (code == "3A" || code == "3a") {
                plain = ':';
            }
            if (plain != 0) {
                out += plain;
                i += 2;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

}  // namespace

CSourceURL::CSourceURL(const std::string& text) {
    parse(text);
}

CSourceURL CSourceURL::FromPath(const std::string& path) {
    CSourceURL url;
    url.path_ = path;
    return url;
}

CSourceURL::~CSourceURL() = default;

void CSourceURL::parse(const std::string& text) {
    std::string rest = text;
    const size_t mark = text.find(SCHEME_MARK);
    if (mark != std::string::npos) {
        scheme_ = text.substr(0, mark);
        rest = text.substr(mark + 3);
    }
    const size_t question = rest.find('?');
    if (question == std::string::npos) {
        path_ = unescapePath(rest);
        return;
    }
    path_ = unescapePath(rest.substr(0, question));
    parseQuery(rest.substr(question + 1));
}

void CSourceURL::parseQuery(const std::string& query) {
    for (const std::string& piece : TarvoBased::split_string(query, "&")) {
        const std::vector<std::string> parts = TarvoBased::split_string(piece, "=");
        if (parts.size() != 2) {
            continue;
        }
        const std::string& key = parts[0];
        const std::string& value = parts[1];
        if (key == KEY_MOVIE) {
            movieId_ = TarvoBased::string_to_int(value);
            continue;
        }
        const int type = typeOfKey(key);
        if (type == STREAM_TYPE_NONE) {
            options_[key] = value;
            continue;
        }
        const int number = TarvoBased::string_to_int(value);
        SourceStreamEntry entry;
        entry.type = type;
        if (number >= 0) {
            entry.copy = (number & STREAM_ID_COPY_BIT) != 0;
            entry.id = number & ~STREAM_ID_COPY_BIT;
        }
        streams_.push_back(entry);
    }
}

void CSourceURL::Reset() {
    movieId_ = NONE;
    streams_.clear();
    options_.clear();
}

void CSourceURL::AddStream(int id, int type, bool copy) {
    if (type == STREAM_TYPE_NONE) {
        WriteSdkLog(2, __FILE__, __LINE__, "discard error stream id =%d", id);
        return;
    }
    SourceStreamEntry entry;
    entry.id = id;
    entry.type = type;
    entry.copy = copy;
    streams_.push_back(entry);
}

void CSourceURL::setFirstOfType(int type, int id) {
    for (SourceStreamEntry& entry : streams_) {
        if (entry.type == type) {
            entry.id = id;
            return;
        }
    }
    SourceStreamEntry entry;
    entry.id = id;
    entry.type = type;
    streams_.push_back(entry);
}

int CSourceURL::firstOfType(int type) const {
    for (const SourceStreamEntry& entry : streams_) {
        if (entry.type == type) {
            return entry.id;
        }
    }
    return NONE;
}

int CSourceURL::GetStream(int index, int* type) const {
    if (index < 0 || index >= static_cast<int>(streams_.size())) {
        if (type != nullptr) {
            *type = STREAM_TYPE_NONE;
        }
        return NONE;
    }
    if (type != nullptr) {
        *type = streams_[index].type;
    }
    return streams_[index].id;
}

SourceStreamEntry* CSourceURL::GetStreamEntry(int index, int type) {
    if (index < 0) {
        return nullptr;
    }
    int seen = 0;
    for (SourceStreamEntry& entry : streams_) {
        if (type != STREAM_TYPE_NONE && entry.type != type) {
            continue;
        }
        if (seen == index) {
            return &entry;
        }
        ++seen;
    }
    return nullptr;
}

std::string CSourceURL::GetOption(const std::string& key) {
    return options_[key];
}

void CSourceURL::SetOption(const std::string& key, const std::string& value) {
    options_[key] = value;
}

bool CSourceURL::IsMerge() {
    return GetOption(KEY_MERGE) == "1";
}

void CSourceURL::SetMerge(bool merge) {
    SetOption(KEY_MERGE, merge ? "1" : "0");
}

int CSourceURL::GetAngle() {
    const std::string value = GetOption(KEY_ANGLE);
    if (value.empty()) {
        return NONE;
    }
    return TarvoBased::string_to_int(value);
}

void CSourceURL::SetAngle(int angle) {
    SetOption(KEY_ANGLE, std::to_string(angle));
}

const char* CSourceURL::GetURL() {
    std::string query;
    if (movieId_ != NONE) {
        // The "&" follows the movie item even when nothing else does; readers
        // of these texts drop empty pieces.
        query += KEY_MOVIE;
        query += '=';
        query += std::to_string(movieId_);
        query += '&';
    }
    bool streamWritten = false;
    for (const SourceStreamEntry& entry : streams_) {
        const char* key = keyOfType(entry.type);
        if (key == nullptr) {
            continue;
        }
        if (streamWritten) {
            query += '&';
        }
        const int value = entry.copy ? (entry.id | STREAM_ID_COPY_BIT) : entry.id;
        query += key;
        query += '=';
        query += std::to_string(value);
        streamWritten = true;
    }
    for (const auto& option : options_) {
        if (option.first.empty() || option.second.empty()) {
            continue;
        }
        if (!query.empty()) {
            query += '&';
        }
        query += option.first;
        query += '=';
        query += option.second;
    }
    text_ = scheme_;
    if (!scheme_.empty()) {
        text_ += SCHEME_MARK;
    }
    text_ += escapePath(path_, !scheme_.empty());
    if (!query.empty()) {
        text_ += '?';
        text_ += query;
    }
    return text_.c_str();
}

int FindFirstStreamIdByType(const MovieInfo* movie, unsigned* position, int type) {
    if (movie == nullptr || movie->streams == nullptr) {
        return -1;
    }
    for (unsigned i = 0; i < movie->streamCount; ++i) {
        if (movie->streams[i].type == type) {
            if (position != nullptr) {
                *position = i;
            }
            return movie->streams[i].id;
        }
    }
    return -1;
}

const StreamInfo* FindStreamInfoById(const MovieInfo* movie, int id) {
    if (movie == nullptr || movie->streams == nullptr) {
        return nullptr;
    }
    for (unsigned i = 0; i < movie->streamCount; ++i) {
        if (movie->streams[i].id == id) {
            return &movie->streams[i];
        }
    }
    return nullptr;
}

const MovieInfo* FindMovieInfoById(IAVImporter* importer, int id) {
    if (importer == nullptr) {
        return nullptr;
    }
    const int count = importer->GetMovieCount();
    for (int i = 0; i < count; ++i) {
        const MovieInfo* movie = importer->GetMovieInfo(i);
        if (movie == nullptr) {
            continue;
        }
        if (id == -1 || movie->id == id) {
            return movie;
        }
    }
    return nullptr;
}

}  // namespace AVBased

void WriteSdkLog(int level, const char* file, int line, const char* format, ...) {
    char message[1024];
    message[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    try {
        const std::string location =
            std::string(file != nullptr ? file : "") + ":" + std::to_string(line);
        GetTarvoLogger()->Write(level, location.c_str(), message, 0, 0);
    } catch (...) {
        // A log line is not worth a failure of its caller.
    }
}
