// The "SimpleEditImporter": an edit importer holding one timeline
// (Timeline.h of engine/timeline) that the program builds through
// ISimpleEditTimeLine (IMPORTER_INTERFACE_TIMELINE), saves as a ".seix"
// file, and that CreateImporterByFile reopens from such a file.
//
// Every timeline operation checks its arguments before it changes anything
// (a refused call leaves the timeline as it was) and reports failures in
// the thread's error object: ERR_BAD_POINTER for a missing argument,
// ERR_BAD_INDEX for an item index out of range, ERR_BAD_PARAM for a value
// out of bounds or an effect the registry refuses, ERR_NOT_FOUND for an
// unknown effect name or missing overlay file; success clears the object.
//
// As a movie the timeline is described by TimelineMovie.h;
// CreateRawSource(0, 0, 0) plays it (TimelineSource.h), telling the
// registered item-changed callback about each item it opens.
//
// Driven from one thread at a time (the GUI thread); the callback may be
// registered while sources of the importer play on other threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AVBased/timeline.h"
#include "ManagedImporter.h"
#include "Timeline.h"
#include "TimelineEffects.h"

namespace stelvor {

class SimpleEditImporter final : public ManagedImporter, public AVBased::ISimpleEditTimeLine {
public:
    // An empty timeline.
    explicit SimpleEditImporter(ImporterRegistry& registry);
    // The timeline of a ".seix" file (UTF-8 path); movie named after the
    // file. Throws CBaseException: ERR_NOT_FOUND for a missing file,
    // ERR_BAD_FORMAT for one that is no readable timeline.
    SimpleEditImporter(ImporterRegistry& registry, const std::string& path);

    // The timeline as it stands (for the converter's tests and tools).
    const enginetimeline::Timeline& timeline() const { return timeline_; }

    // IAVImporter
    void* GetInterface(const char* name) override;
    const AVBased::ImporterInfo* GetImporterInfo() override { return &info_; }
    bool OpenSource(const char* path) override;
    // flags 0 only; empties the timeline: no items, stream mode 0, frame
    // rate 0, effect handles dropped. The callback stays registered.
    bool Reset(int flags) override;
    bool PrepareRawSource() override;
    int GetMovieCount() override;
    const AVBased::MovieInfo* GetMovieInfo(int index) override;
    bool SupportsMultipleSources() override;
    AVBased::IAVSource* CreateRawSource(int movieId, int videoStreamId, int audioStreamId) override;

    // ISimpleEditTimeLine
    bool SaveToFile(const char* path) override;
    int GetItemCount() override;
    int InsertItem2(int position, const AVBased::SEItemInfo* item) override;
    // For a timeline without items; ERR_BAD_STATE once items exist.
    bool Initialize() override;
    bool SetStreamMode(int mode) override;
    bool SetFrameRate(double framesPerSecond) override;
    bool SetItemSourceInfo(int itemIndex, const AVBased::SEItemFormat* format) override;
    // An empty path gives the item its own sound back.
    bool ReplaceItemAudio(int itemIndex, const char* path, int reserved, bool loop) override;
    bool SetItemAudioFade(int itemIndex, int fadeInMs, int fadeOutMs) override;
    AVBased::SEEffectHandle CreateEffect(int itemIndex, const char* name, const void* parameters,
                                         const void* values) override;
    bool AddItemEffect(int itemIndex, AVBased::SEEffectHandle effect) override;
    bool AddItemOverlay(int itemIndex, AVBased::SEEffectHandle effect) override;
    bool SetItemDeinterlace(int itemIndex, bool deinterlace) override;
    bool SetItemVolume(int itemIndex, double volume) override;
    // An empty path removes the item's subtitles.
    bool SetItemSubtitle(int itemIndex, const char* path) override;
    bool SetItemChangedCallBack(AVBased::IOnItemChangedCallBack* callback) override;

private:
    enginetimeline::Item& itemAt(int index);
    void changed();

    std::string name_;
    enginetimeline::Timeline timeline_;
    // A stable id per item, parallel to timeline_.items: effect handles
    // belong to an item, wherever inserts move it.
    std::vector<uint64_t> itemIds_;
    uint64_t nextItemId_ = 1;
    TimelineEffects effects_;
    AVBased::MovieInfo movie_;
    bool movieCurrent_ = false;
    std::shared_ptr<std::atomic<AVBased::IOnItemChangedCallBack*>> callback_;
    AVBased::ImporterInfo info_;
};

}  // namespace stelvor
