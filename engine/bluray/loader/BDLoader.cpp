#include "BDLoader.h"

#include "BaseException.h"
#include "BoundaryCall.h"
#include "EngineError.h"
#include "StringImpl.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"

namespace vessari {
namespace {

using enginecommon::EngineError;

constexpr int kLogInfo = 2;
constexpr int kLogWarning = 3;

void log(int level, const std::string& text) {
    GetTarvoLogger()->Write(level, "vessari", text.c_str(), 0, 0);
}

void requireText(const char* text) {
    if (text == nullptr) {
        throw EngineError(ERR_BAD_POINTER, "Bad pointer");
    }
}

// A disc none of whose titles can be played is not loaded (an image cut
// short, say): the reason is its titles' problems.
void refuseWithoutPlayableTitles(const enginebluray::DiscFacts& facts, const char* path) {
    std::string problems;
    for (const enginebluray::TitleFacts& t : facts.titles) {
        if (t.problem.empty()) {
            return;
        }
        problems += (problems.empty() ? "" : "; ") + t.playlistName + ": " + t.problem;
    }
    if (!problems.empty()) {
        throw EngineError(ERR_BAD_FORMAT, std::string("The Blu-ray disc \"") + path +
                                              "\" has no title that can be played (" + problems +
                                              ")");
    }
}

}  // namespace

bool BDLoader::SetProgressCallback(AVBased::BDLoadProgressCallback callback, void* context) {
    return ENGINE_CALL(false, [&] {
        callback_ = callback;
        context_ = context;
        return true;
    });
}

bool BDLoader::OpenDisc(const char* path) {
    return ENGINE_CALL(false, [&] {
        requireText(path);
        open_ = false;
        records_.clear();
        movies_.clear();
        enginebluray::Disc disc(path);
        const enginebluray::ScanProgress progress = [this](int stage, unsigned percent) {
            return callback_ == nullptr || callback_(context_, stage, 0, percent);
        };
        facts_ = enginebluray::scanDisc(disc, filter_, progress);
        for (const std::string& problem : facts_.problems) {
            log(kLogWarning, std::string("Blu-ray disc \"") + path + "\": " + problem);
        }
        refuseWithoutPlayableTitles(facts_, path);
        log(kLogInfo, std::string("Blu-ray disc \"") + path + "\" (\"" + facts_.name +
                          "\"): " + std::to_string(facts_.titles.size()) + " titles, " +
                          std::to_string(facts_.streamFiles.size()) + " stream files" +
                          (facts_.protection != enginebluray::Protection::None
                               ? std::string(", protected by ") +
                                     enginebluray::protectionName(facts_.protection)
                               : std::string()));
        if (facts_.protection == enginebluray::Protection::None) {
            movies_.learn(facts_);
        }
        root_ = disc.location().root;
        name_ = facts_.name;
        info_.name = name_.c_str();
        info_.scrambled = facts_.protection != enginebluray::Protection::None;
        open_ = true;
        return true;
    });
}

void BDLoader::requireOpen() const {
    if (!open_) {
        throw EngineError(ERR_BAD_STATE, "No Blu-ray disc is open");
    }
}

const AVBased::BDDiscInfo* BDLoader::GetDiscInfo(int) {
    return ENGINE_CALL(static_cast<const AVBased::BDDiscInfo*>(nullptr), [&] {
        requireOpen();
        return static_cast<const AVBased::BDDiscInfo*>(&info_);
    });
}

::IStrings* BDLoader::GetPlaylistTitles() {
    return ENGINE_CALL(static_cast<::IStrings*>(nullptr), [&] {
        requireOpen();
        auto* list = new TarvoBased::CStringsImpl();
        for (const enginebluray::TitleFacts& t : facts_.titles) {
            list->AddText(t.playlistName.c_str());
        }
        return static_cast<::IStrings*>(list);
    });
}

const enginebluray::TitleFacts& BDLoader::title(const char* playlist) const {
    requireText(playlist);
    requireOpen();
    for (const enginebluray::TitleFacts& t : facts_.titles) {
        if (t.playlistName == playlist) {
            return t;
        }
    }
    throw EngineError(ERR_NOT_FOUND, std::string("The Blu-ray disc \"") + root_ +
                                         "\" offers no title of the play list " + playlist);
}

const enginebluray::TitleFacts& BDLoader::playableTitle(const char* playlist) const {
    const enginebluray::TitleFacts& t = title(playlist);
    if (!t.problem.empty()) {
        throw EngineError(ERR_BAD_FORMAT, "The title of the play list " + t.playlistName +
                                              " cannot be played: " + t.problem);
    }
    return t;
}

const TitleRecords& BDLoader::records(const char* playlist) {
    const enginebluray::TitleFacts& t = playableTitle(playlist);
    std::unique_ptr<TitleRecords>& made = records_[t.playlistName];
    if (!made) {
        made = makeTitleRecords(t);
    }
    return *made;
}

const AVBased::BDChapter* BDLoader::GetChapterList(const char* playlist, int* count) {
    return ENGINE_CALL(static_cast<const AVBased::BDChapter*>(nullptr), [&] {
        if (count == nullptr) {
            throw EngineError(ERR_BAD_POINTER, "Bad pointer");
        }
        const TitleRecords& r = records(playlist);
        *count = static_cast<int>(r.chapters.size());
        return r.chapters.empty() ? nullptr : r.chapters.data();
    });
}

const AVBased::BDChapter* BDLoader::GetTitleItem(const char* playlist) {
    return ENGINE_CALL(static_cast<const AVBased::BDChapter*>(nullptr),
                       [&] { return &records(playlist).whole->record(); });
}

const AVBased::MovieInfo* BDLoader::GetMovieInfo(const char* path) {
    return ENGINE_CALL(static_cast<const AVBased::MovieInfo*>(nullptr), [&] {
        requireText(path);
        requireOpen();
        if (facts_.protection != enginebluray::Protection::None) {
            throw EngineError(ERR_BAD_STATE, std::string("The Blu-ray disc \"") + root_ +
                                                 "\" is protected (" +
                                                 enginebluray::protectionName(facts_.protection) +
                                                 "); nothing of it is read");
        }
        return &movies_.movie(path);
    });
}

::IStrings* BDLoader::GetTitles() {
    return ENGINE_CALL(static_cast<::IStrings*>(nullptr), [&] {
        requireOpen();
        auto* list = new TarvoBased::CStringsImpl();
        for (const std::string& file : facts_.streamFiles) {
            list->AddText(file.c_str());
        }
        return static_cast<::IStrings*>(list);
    });
}

void BDLoader::Release() {
    delete this;
}

bool BDLoader::QueryPlaylist(const char* playlist) {
    return ENGINE_CALL(false, [&] {
        for (const enginebluray::ClipFacts& clip : playableTitle(playlist).clips) {
            if (GetMovieInfo(clip.path.c_str()) == nullptr) {
                throw CBaseException(GetTarvoException());
            }
        }
        return true;
    });
}

void BDLoader::SetTitleFilter(bool skipDuplicates, unsigned minSeconds) {
    filter_.skipDuplicates = skipDuplicates;
    filter_.minSeconds = minSeconds;
}

}  // namespace vessari
