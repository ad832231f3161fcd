/*
 * Scans a DVD once and answers from the result. OpenSource turns the disc into facts_ and builds
 * records_ from them; both are null until a load has succeeded, and the getters only look things
 * up in them. CreateRawSource checks the wanted ids against facts_ and passes path_ to a new
 * DVDTitleSource, which opens the disc for itself. Whether the open disc is scrambled is worked
 * out on the first question and then remembered in scrambled_.
 */
#include "DVDImporter.h"

#include <cstring>

#include "AvmLog.h"
#include "BaseException.h"
#include "DVDTitleSource.h"
#include "DiscReader.h"
#include "DvdScan.h"
#include "EngineBoundary.h"
#include "ScrambleCheck.h"

namespace stelvor {
namespace {

// For a disc other than the open one: it needs a full scan of its own, made without callbacks, so
// no progress is reported and the open disc's data stays untouched.
bool scrambledDisc(const std::string& path) {
    const enginedvd::DiscReader reader(enginedvd::locateDisc(path));
    return enginedvd::isDiscScrambled(reader, enginedvd::scanDisc(reader));
}

// A disc none of whose titles can be read is not loaded: its title sets'
// information is damaged (or it has no title at all).
void refuseWithoutTitles(const enginedvd::DiscFacts& facts, const std::string& path) {
    if (!facts.titles.empty()) {
        return;
    }
    std::string why;
    // Joins the reasons of the damaged sets: problems "A" and "B" make the message end in ": A;
    // B". Without any reason it ends after "can be read".
    for (const enginedvd::TitleSetFacts& set : facts.titleSets) {
        if (!set.problem().empty()) {
            why += (why.empty() ? "" : "; ") + set.problem();
        }
    }
    throw enginecommon::EngineError(
        ERR_BAD_FORMAT,
        "The DVD \"" + path + "\" has no title that can be read" + (why.empty() ? "" : ": " + why));
}

}  // namespace

DVDImporter::DVDImporter(ImporterRegistry& registry) : ManagedImporter(registry) {
    info_.name = AVBased::IMPORTER_DVD;
}

void* DVDImporter::GetInterface(const char* name) {
    if (name != nullptr) {
        if (std::strcmp(name, AVBased::IMPORTER_INTERFACE_DVD_INFO) == 0) {
            succeeded();
            // The cast matters because the result travels as void*: each base class has its own
            // address inside the object, and the caller turns the pointer back into exactly this
            // interface.
            return static_cast<AVBased::IDVDInfo*>(this);
        }
        if (std::strcmp(name, AVBased::IMPORTER_INTERFACE_DVD_LOADER) == 0) {
            succeeded();
            return static_cast<AVBased::IDVDLoader*>(this);
        }
    }
    // A null name ends here too and is reported as an empty one.
    GetTarvoException()->Set(ERR_NO_INTERFACE, name ? name : "", __LINE__, __FILE__);
    return nullptr;
}

// The answer tells the scan whether to go on; with no callback set it is true, so nothing stops
// the load.
bool DVDImporter::report(int stage, double percent) {
    return callback_ == nullptr || callback_(context_, stage, 0, percent);
}

bool DVDImporter::OpenSource(const char* path) {
    return ENGINE_BOUNDARY(false, [&] {
        requirePointer(path);
        enginedvd::ScanCallbacks callbacks;
        callbacks.progress = [this](int stage, double percent) { return report(stage, percent); };
        // Both arguments are dropped, so the callback learns only that some set is damaged. The
        // reason reaches the program later, in the problem text of the set's record.
        callbacks.damagedTitleSet = [this](int, const std::string&) {
            return report(enginedvd::kStageBadSectors, 0);
        };
        try {
            const enginedvd::DiscReader reader(enginedvd::locateDisc(path));
            // Everything that can refuse the disc works on local objects. The members are replaced
            // only afterwards, so a refused or cancelled load leaves the former disc open with its
            // records intact.
            auto facts =
                std::make_unique<enginedvd::DiscFacts>(enginedvd::scanDisc(reader, callbacks));
            refuseWithoutTitles(*facts, path);
            auto records = std::make_unique<DVDRecords>(*facts);
            path_ = path;
            facts_ = std::move(facts);
            // Destroys the former disc's records, and with them every MovieInfo and DVDTitleSet
            // pointer handed out for it.
            records_ = std::move(records);
            name_ = facts_->name;
            // Points into name_, so name_ has to be set first and must not change without this
            // line. A disc without a name gives null, not an empty text.
            discInfo_.name = name_.empty() ? nullptr : name_.c_str();
            // Forgets the answer kept for the former disc.
            scrambled_ = -1;
        } catch (const enginedvd::ScanStopped&) {
            // The callback's answer is ignored here, as the load is already over.
            report(enginedvd::kStageCancelled, 0);
            logLine(kLogInfo, std::string("The loading of \"") + path + "\" was cancelled");
            throw;
        } catch (const enginecommon::EngineError& e) {
            logLine(kLogWarning, std::string("Cannot load the DVD \"") + path + "\": " + e.what());
            throw;
        }
        logLine(kLogInfo, std::string("Loaded the DVD \"") + path +
                              "\": " + std::to_string(facts_->titles.size()) + " titles");
        succeeded();
        return true;
    });
}

bool DVDImporter::Reset(int) {
    GetTarvoException()->Set(ERR_BAD_STATE, "Only edit importers can be emptied", __LINE__,
                             __FILE__);
    return false;
}

// There is nothing to prepare, since each source opens the disc itself; it is enough that a disc
// is loaded.
bool DVDImporter::PrepareRawSource() {
    if (!facts_) {
        GetTarvoException()->Set(ERR_BAD_STATE, "No DVD is open", __LINE__, __FILE__);
        return false;
    }
    succeeded();
    return true;
}

// Having no disc open is no failure here: the count is then 0.
int DVDImporter::GetMovieCount() {
    succeeded();
    return records_ ? static_cast<int>(records_->movies().size()) : 0;
}

// index is a position in the movie list, not the title number that CreateRawSource takes as
// movieId. The pointer is valid until another disc is loaded.
const AVBased::MovieInfo* DVDImporter::GetMovieInfo(int index) {
    if (!records_ || index < 0 || index >= static_cast<int>(records_->movies().size())) {
        GetTarvoException()->Set(ERR_BAD_INDEX, "Bad index", __LINE__, __FILE__);
        return nullptr;
    }
    succeeded();
    return &records_->movies()[index];
}

bool DVDImporter::SupportsMultipleSources() {
    succeeded();
    return false;
}

AVBased::IAVSource* DVDImporter::CreateRawSource(int movieId, int videoStreamId,
                                                 int audioStreamId) {
    return ENGINE_BOUNDARY(static_cast<AVBased::IAVSource*>(nullptr), [&] {
        if (!facts_) {
            TARVO_THROW(ERR_BAD_STATE, "No DVD is open");
        }
        const enginedvd::TitleFacts* title = facts_->title(movieId);
        if (title == nullptr) {
            TARVO_THROW(ERR_NOT_FOUND, ("The DVD has no title " + std::to_string(movieId)).c_str());
        }
        if (videoStreamId != -1 && videoStreamId != AVBased::DVD_VIDEO_STREAM_ID) {
            TARVO_THROW(
                ERR_NOT_FOUND,
                ("A DVD title has no video stream " + std::to_string(videoStreamId)).c_str());
        }
        std::vector<int> audioIds;
        // The loop has two jobs and so never stops early: it checks the wanted id and collects all
        // ids in the title's order, which SetAudioTrack later counts by. For example, with ids 5
        // and 6 and a wish for 6, known turns true at the second. With -1 it is true from the
        // start.
        bool known = audioStreamId == -1;
        for (const enginedvd::AudioFacts& audio : title->audio) {
            audioIds.push_back(audio.streamId);
            known = known || audio.streamId == audioStreamId;
        }
        if (!known) {
            TARVO_THROW(ERR_NOT_FOUND, ("Title " + std::to_string(movieId) +
                                        " has no audio stream " + std::to_string(audioStreamId))
                                           .c_str());
        }
        SourceChoice choice;
        choice.movieId = movieId;
        choice.videoId = videoStreamId;
        choice.audioId = audioStreamId;
        auto* source =
            new DVDTitleSource(path_, movieId, choice, std::move(audioIds), liveSources());
        succeeded();
        return static_cast<AVBased::IAVSource*>(source);
    });
}

int DVDImporter::GetTitleSetCount() {
    succeeded();
    return records_ ? static_cast<int>(records_->titleSets().size()) : 0;
}

const AVBased::DVDTitleSet* DVDImporter::GetTitleSet(int index) {
    if (!records_ || index < 0 || index >= static_cast<int>(records_->titleSets().size())) {
        GetTarvoException()->Set(ERR_BAD_INDEX, "Bad index", __LINE__, __FILE__);
        return nullptr;
    }
    succeeded();
    return &records_->titleSets()[index];
}

bool DVDImporter::IsScrambled(const char* path) {
    return ENGINE_BOUNDARY(false, [&] {
        requirePointer(path);
        bool scrambled = false;
        // Compares the path's text, so the open disc written in another way counts as a different
        // one and is scanned anew.
        if (facts_ && path_ == path) {
            if (scrambled_ < 0) {
                const enginedvd::DiscReader reader(enginedvd::locateDisc(path_));
                // Reuses the facts of the load, which saves a second scan. If the check throws,
                // scrambled_ stays -1 and the next call tries again.
                scrambled_ = enginedvd::isDiscScrambled(reader, *facts_) ? 1 : 0;
            }
            scrambled = scrambled_ == 1;
        } else {
            scrambled = scrambledDisc(path);
        }
        succeeded();
        return scrambled;
    });
}

bool DVDImporter::IsDefaultSelected(int movieId) {
    succeeded();
    return facts_ && facts_->defaultTitle == movieId;
}

// Takes effect for later reports; a null callback turns them off. context is kept as a bare
// pointer and must stay valid as long as loads may report.
bool DVDImporter::SetProgressCallback(AVBased::DVDLoadProgressCallback callback, void* context) {
    callback_ = callback;
    context_ = context;
    succeeded();
    return true;
}

const AVBased::DVDDiscInfo* DVDImporter::GetDiscInfo() {
    if (!facts_) {
        GetTarvoException()->Set(ERR_BAD_STATE, "No DVD is open", __LINE__, __FILE__);
        return nullptr;
    }
    succeeded();
    return &discInfo_;
}

}  // namespace stelvor
