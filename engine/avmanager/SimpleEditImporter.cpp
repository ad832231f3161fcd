/*
 * Holds an editable timeline and offers it in two roles: as a list of items the program changes by
 * index, and as a single movie that can be described and played. Edits validate their arguments
 * first, then write into timeline_, and those that call changed() make GetMovieInfo rebuild its
 * cached description. Item ids run parallel to the items, so an effect handle made by CreateEffect
 * is matched to its item by id when AddItemEffect or AddItemOverlay takes it, even if inserts have
 * shifted the indexes in between. CreateRawSource hands the timeline and the shared callback slot
 * to a new TimelineSource.
 */
#include "SimpleEditImporter.h"

#include <cstring>

#include "EngineBoundary.h"
#include "TimelineFile.h"
#include "TimelineMovie.h"
#include "TimelineSource.h"

namespace stelvor {
namespace {

// Gives "b.seix" for "/a/b.seix"; a path without a slash comes back whole, and one ending in a
// slash gives an empty name.
std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The callback slot is a shared atomic, so it can outlive this object in whoever else holds it,
// and a pointer stored later is visible through the same slot.
SimpleEditImporter::SimpleEditImporter(ImporterRegistry& registry)
    : ManagedImporter(registry),
      name_("Timeline"),
      callback_(std::make_shared<std::atomic<AVBased::IOnItemChangedCallBack*>>(nullptr)) {
    info_.name = AVBased::IMPORTER_SIMPLE_EDIT;
}

SimpleEditImporter::SimpleEditImporter(ImporterRegistry& registry, const std::string& path)
    : SimpleEditImporter(registry) {
    name_ = fileNameOf(path);
    timeline_ =
        engineCall(__LINE__, __FILE__, [&] { return enginetimeline::loadTimelineFile(path); });
    // Loaded items need ids as inserted ones do: three items get 1, 2 and 3, and the next insert
    // gets 4.
    for (size_t i = 0; i < timeline_.items.size(); ++i) {
        itemIds_.push_back(nextItemId_++);
    }
}

// The one range check for item indexes. The reference points into the vector, so an insert or a
// Reset invalidates it; callers use it within a single operation.
enginetimeline::Item& SimpleEditImporter::itemAt(int index) {
    if (index < 0 || index >= static_cast<int>(timeline_.items.size())) {
        TARVO_THROW(ERR_BAD_INDEX,
                    ("Bad index: the timeline has no item " + std::to_string(index)).c_str());
    }
    return timeline_.items[index];
}

// Only marks the description stale; the work of rebuilding waits until GetMovieInfo is asked.
void SimpleEditImporter::changed() {
    movieCurrent_ = false;
}

// ---- IAVImporter -----------------------------------------------------------

void* SimpleEditImporter::GetInterface(const char* name) {
    if (name != nullptr && std::strcmp(name, AVBased::IMPORTER_INTERFACE_TIMELINE) == 0) {
        succeeded();
        // The cast matters: the class has two bases, and a void* made from plain this would not
        // point at the ISimpleEditTimeLine part that the caller casts it back to.
        return static_cast<AVBased::ISimpleEditTimeLine*>(this);
    }
    GetTarvoException()->Set(ERR_NO_INTERFACE, name ? name : "", __LINE__, __FILE__);
    return nullptr;
}

bool SimpleEditImporter::OpenSource(const char*) {
    GetTarvoException()->Set(ERR_BAD_STATE,
                             "An edit importer is built through its timeline, not opened", __LINE__,
                             __FILE__);
    return false;
}

bool SimpleEditImporter::Reset(int flags) {
    return TARVO_BOUNDARY(false, [&] {
        if (flags != 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Reset takes the flags 0");
        }
        timeline_ = enginetimeline::Timeline();
        // The ids must go together with the items to keep both vectors parallel. nextItemId_ runs
        // on, so an item added later never shares an id with one dropped here.
        itemIds_.clear();
        effects_.clear();
        changed();
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::PrepareRawSource() {
    succeeded();
    return true;
}

int SimpleEditImporter::GetMovieCount() {
    succeeded();
    return 1;
}

const AVBased::MovieInfo* SimpleEditImporter::GetMovieInfo(int index) {
    return TARVO_BOUNDARY(static_cast<const AVBased::MovieInfo*>(nullptr), [&] {
        if (index != 0) {
            TARVO_THROW(ERR_BAD_INDEX, "Bad index");
        }
        if (!movieCurrent_) {
            // The flag is set only after describeTimeline returns, so a description that failed is
            // tried again on the next call. The pointer handed out refers to movie_, whose
            // contents the next rebuild overwrites.
            describeTimeline(timeline_, name_, &movie_);
            movieCurrent_ = true;
        }
        succeeded();
        return static_cast<const AVBased::MovieInfo*>(&movie_);
    });
}

bool SimpleEditImporter::SupportsMultipleSources() {
    succeeded();
    return true;
}

AVBased::IAVSource* SimpleEditImporter::CreateRawSource(int movieId, int videoStreamId,
                                                        int audioStreamId) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVSource*>(nullptr), [&] {
        // The timeline counts as one movie with one video and one audio stream, all numbered 0, so
        // no other combination can be asked for.
        if (movieId != 0 || videoStreamId != 0 || audioStreamId != 0) {
            TARVO_THROW(ERR_NOT_FOUND,
                        "An edit importer makes the source of its whole timeline only: (0, 0, 0)");
        }
        if (timeline_.items.empty()) {
            TARVO_THROW(ERR_BAD_STATE, "The timeline has no items");
        }
        // The source gets the callback slot rather than the pointer in it, so a callback
        // registered after this call can still reach a source that is already playing.
        auto* source = new TimelineSource(timeline_, this, callback_, registry(), liveSources());
        succeeded();
        return static_cast<AVBased::IAVSource*>(source);
    });
}

// ---- ISimpleEditTimeLine ---------------------------------------------------

bool SimpleEditImporter::SaveToFile(const char* path) {
    return ENGINE_BOUNDARY(false, [&] {
        requirePointer(path);
        enginetimeline::saveTimelineFile(path, timeline_);
        succeeded();
        return true;
    });
}

int SimpleEditImporter::GetItemCount() {
    succeeded();
    return static_cast<int>(timeline_.items.size());
}

int SimpleEditImporter::InsertItem2(int position, const AVBased::SEItemInfo* info) {
    return ENGINE_BOUNDARY(-1, [&] {
        // The locator is the only text an item must have; a null importer name is accepted below
        // and stored as an empty string.
        if (info == nullptr || info->url == nullptr || info->url[0] == '\0') {
            TARVO_THROW(ERR_BAD_PARAM, "An item needs its source locator");
        }
        const int count = static_cast<int>(timeline_.items.size());
        // Position -1 appends, and position == count is allowed as well and means the same. With 3
        // items, 0 to 3 and -1 pass, while 4 and -2 are refused.
        if (position != -1 && (position < 0 || position > count)) {
            TARVO_THROW(ERR_BAD_INDEX,
                        ("Bad index: cannot insert at " + std::to_string(position)).c_str());
        }
        enginetimeline::Item item;
        item.url = info->url;
        item.importerName = info->importerName != nullptr ? info->importerName : "";
        item.trimStartMs = info->trimStart;
        item.trimEndMs = info->trimEnd;
        item.crop.left = info->cropLeft;
        item.crop.top = info->cropTop;
        item.crop.right = info->cropRight;
        item.crop.bottom = info->cropBottom;
        item.trimStartFeature = info->trimStartFeature;
        item.trimEndFeature = info->trimEndFeature;
        // The item is checked while still a local value, so a refused one never touches the
        // timeline.
        enginetimeline::checkItem(item);
        const int index = position == -1 ? count : position;
        // Inserting at 1 into items with ids 1, 2, 3 gives the ids 1, 4, 2, 3: later items move up
        // one index but keep their ids. Both inserts must use the same index, or effect handles
        // would be matched to the wrong items.
        timeline_.items.insert(timeline_.items.begin() + index, std::move(item));
        itemIds_.insert(itemIds_.begin() + index, nextItemId_++);
        changed();
        succeeded();
        return index;
    });
}

bool SimpleEditImporter::Initialize() {
    return TARVO_BOUNDARY(false, [&] {
        if (!timeline_.items.empty()) {
            TARVO_THROW(ERR_BAD_STATE, "Initialize is for a timeline without items");
        }
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetStreamMode(int mode) {
    return ENGINE_BOUNDARY(false, [&] {
        enginetimeline::checkStreamMode(mode);
        timeline_.streamMode = mode;
        changed();
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetFrameRate(double framesPerSecond) {
    return ENGINE_BOUNDARY(false, [&] {
        enginetimeline::checkFrameRate(framesPerSecond);
        timeline_.frameRate = framesPerSecond;
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetItemSourceInfo(int itemIndex, const AVBased::SEItemFormat* format) {
    return TARVO_BOUNDARY(false, [&] {
        enginetimeline::Item& item = itemAt(itemIndex);
        requirePointer(format);
        item.hasSourceFormat = true;
        // The structure is copied, so the program need not keep its own after the call.
        item.sourceFormat = *format;
        changed();
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::ReplaceItemAudio(int itemIndex, const char* path, int reserved,
                                          bool loop) {
    return TARVO_BOUNDARY(false, [&] {
        enginetimeline::Item& item = itemAt(itemIndex);
        requirePointer(path);
        // Starting from a fresh replacement clears the former path, reserved value and loop flag
        // together; with an empty path the item is left in that cleared state.
        item.audio = enginetimeline::AudioReplacement();
        if (path[0] != '\0') {
            item.audio.path = path;
            item.audio.reserved = reserved;
            item.audio.loop = loop;
        }
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetItemAudioFade(int itemIndex, int fadeInMs, int fadeOutMs) {
    return ENGINE_BOUNDARY(false, [&] {
        enginetimeline::Item& item = itemAt(itemIndex);
        // Both fades are checked before either is stored, so a refused pair does not leave one new
        // value beside an old one.
        enginetimeline::checkFades(fadeInMs, fadeOutMs);
        item.fadeInMs = fadeInMs;
        item.fadeOutMs = fadeOutMs;
        succeeded();
        return true;
    });
}

AVBased::SEEffectHandle SimpleEditImporter::CreateEffect(int itemIndex, const char* name,
                                                         const void* parameters,
                                                         const void* values) {
    return ENGINE_BOUNDARY(static_cast<AVBased::SEEffectHandle>(nullptr), [&] {
        // Called for its range check alone, which must come before itemIds_ is indexed below.
        itemAt(itemIndex);
        requirePointer(name);
        if (name[0] == '\0') {
            TARVO_THROW(ERR_BAD_PARAM, "An effect needs a name");
        }
        const uint64_t id = itemIds_[itemIndex];
        // The name decides how the two untyped arguments are read. For a name FindEffect knows,
        // both are arrays of strings; for any other name, parameters is a single string and values
        // points to an OverlayItemInfo. A caller that passes the wrong kind for its name gets its
        // memory misread, as nothing here can check the types.
        AVBased::SEEffectHandle handle =
            enginecommon::FindEffect(name) != nullptr
                ? effects_.makeFilter(id, name, static_cast<const char* const*>(parameters),
                                      static_cast<const char* const*>(values))
                : effects_.makeOverlay(id, name, static_cast<const char*>(parameters),
                                       static_cast<const AVBased::OverlayItemInfo*>(values));
        succeeded();
        return handle;
    });
}

bool SimpleEditImporter::AddItemEffect(int itemIndex, AVBased::SEEffectHandle effect) {
    return ENGINE_BOUNDARY(false, [&] {
        enginetimeline::Item& item = itemAt(itemIndex);
        // The item's id goes along so that the handle can be matched to the item it was created
        // for. If takeFilter throws, push_back is not reached and the effect list stays as it was.
        item.effects.push_back(effects_.takeFilter(effect, itemIds_[itemIndex]));
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::AddItemOverlay(int itemIndex, AVBased::SEEffectHandle effect) {
    return ENGINE_BOUNDARY(false, [&] {
        enginetimeline::Item& item = itemAt(itemIndex);
        item.overlays.push_back(effects_.takeOverlay(effect, itemIds_[itemIndex]));
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetItemDeinterlace(int itemIndex, bool deinterlace) {
    return TARVO_BOUNDARY(false, [&] {
        itemAt(itemIndex).deinterlace = deinterlace;
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetItemVolume(int itemIndex, double volume) {
    return ENGINE_BOUNDARY(false, [&] {
        enginetimeline::Item& item = itemAt(itemIndex);
        enginetimeline::checkVolume(volume);
        item.volume = volume;
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetItemSubtitle(int itemIndex, const char* path) {
    return TARVO_BOUNDARY(false, [&] {
        enginetimeline::Item& item = itemAt(itemIndex);
        requirePointer(path);
        item.subtitlePath = path;
        succeeded();
        return true;
    });
}

bool SimpleEditImporter::SetItemChangedCallBack(AVBased::IOnItemChangedCallBack* callback) {
    // Storing null puts the slot back in its initial state, with no callback registered. The
    // atomic store lets this happen while other threads read the slot.
    callback_->store(callback);
    succeeded();
    return true;
}

}  // namespace stelvor
