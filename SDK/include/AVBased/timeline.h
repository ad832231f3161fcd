// The simple-edit timeline of a "SimpleEditImporter" importer
// (libstelvor.so): a list of items, each a stretch of a source with its edits,
// saved as a ".seix" file that the converter and CreateImporterByFile open.
//
// The timeline belongs to its importer (IAVImporter::GetInterface with
// IMPORTER_INTERFACE_TIMELINE) and lives as long as it. It is built from one
// thread at a time; its change callback may run on another thread. Failures
// follow the convention of avbase_types.h.
#pragma once

#include <cstdint>

namespace AVBased {

class IAVSource;
class ISimpleEditTimeLine;
struct OverlayItemInfo;

// The parameters of one timeline item, handed to InsertItem2.
struct SEItemInfo {
    // The item's source locator (a media file or disc locator, or the path of
    // another ".seix" timeline); read during the insert only. Required.
    const char* url = nullptr;
    // The importer that reads url: null, or "DVDImporter" for DVD locators.
    const char* importerName = nullptr;
    int32_t reserved1[3] = {};
    int32_t trimStart = 0;  // ms of the source
    int32_t trimEnd = -1;   // ms of the source, -1: to the end
    // Crop margins in source pixels: left and top edges, and the distances of
    // the right and bottom edges from the frame's right and bottom.
    int32_t cropLeft = 0;
    int32_t cropTop = 0;
    int32_t cropRight = 0;
    int32_t cropBottom = 0;
    // The player's trim features (IPlayerAdvanced::GetTrimFeature) at the
    // start and end points; 0 when unknown.
    int32_t trimStartFeature = 0;
    int32_t trimEndFeature = 0;
    int32_t reserved2[4] = {};
};

// The stream parameters of one item's source; zero where unknown.
struct SEItemFormat {
    uint32_t durationMs = 0;  // longest of the described streams
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved = 0;
    uint64_t frameRate = 0;  // as StreamInfo::frameRate
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t videoExtra = 0;  // StreamInfo::videoExtra of the video stream
};

// Implemented by the program: told when the timeline has made the source of
// an item. May run on a thread of the media library, while the program's
// GUI thread works with the same objects.
class IOnItemChangedCallBack {
public:
    // source is the timeline's source (made by CreateRawSource(0, 0, 0) of
    // the timeline's importer, owned by whoever made it) now playing item
    // itemIndex; its IChangeTrack switches the streams of that item. Null
    // when the item's media could not be opened. Returns true when the
    // receiver took the source into use.
    virtual bool OnItemChanged(ISimpleEditTimeLine* timeline, int itemIndex, IAVSource* source) = 0;
};

// An effect or overlay made by CreateEffect, owned by the timeline.
typedef void* SEEffectHandle;

class ISimpleEditTimeLine {
public:
    // Output stream modes of SetStreamMode.
    enum StreamMode : int {
        STREAM_MODE_AUDIO_VIDEO = 0,
        STREAM_MODE_VIDEO_ONLY = 1,
        STREAM_MODE_AUDIO_ONLY = 2,
    };

    // Writes the timeline, with every setting it holds, to a ".seix" file
    // (UTF-8 path); reloading it gives the same settings.
    virtual bool SaveToFile(const char* path) = 0;
    virtual int GetItemCount() = 0;
    // Inserts an item before position (-1 appends); returns its index, -1 on
    // failure (a null record or url is ERR_BAD_PARAM).
    virtual int InsertItem2(int position, const SEItemInfo* item) = 0;
    // Called once on a new timeline before the first insert.
    virtual bool Initialize() = 0;
    virtual bool SetStreamMode(int mode) = 0;
    // Output frame rate; 0 keeps the source's.
    virtual bool SetFrameRate(double framesPerSecond) = 0;
    virtual bool SetItemSourceInfo(int itemIndex, const SEItemFormat* format) = 0;
    // Replaces the item's audio by a file (UTF-8); loop repeats the file.
    virtual bool ReplaceItemAudio(int itemIndex, const char* path, int reserved, bool loop) = 0;
    virtual bool SetItemAudioFade(int itemIndex, int fadeInMs, int fadeOutMs) = 0;
    // Makes an effect or overlay for the item; attach it with AddItemEffect
    // or AddItemOverlay. Two forms, told apart by name:
    // - name is a filter processor name (AVPROC_* of avproc.h): parameters
    //   and values are parallel null-terminated arrays of texts (const char*
    //   const*), numbers in decimal, or both null;
    // - otherwise name is an overlay source, a picture or video file (UTF-8
    //   path) or HTML_TEXT_LAYER_URL: parameters is the HTML text of a text
    //   overlay (const char*) or null, values its OverlayItemInfo.
    // Null on failure. CreateFilterEffect and CreateOverlayEffect call it
    // with the right types.
    virtual SEEffectHandle CreateEffect(int itemIndex, const char* name, const void* parameters,
                                        const void* values) = 0;
    virtual bool AddItemEffect(int itemIndex, SEEffectHandle effect) = 0;
    virtual bool AddItemOverlay(int itemIndex, SEEffectHandle effect) = 0;
    virtual bool SetItemDeinterlace(int itemIndex, bool deinterlace) = 0;
    // 1.0 leaves the volume unchanged.
    virtual bool SetItemVolume(int itemIndex, double volume) = 0;
    // Burns a subtitle file (UTF-8; .srt, .ssa, .ass) into the item.
    virtual bool SetItemSubtitle(int itemIndex, const char* path) = 0;
    // Registers the receiver of item sources (not owned; null removes it).
    virtual bool SetItemChangedCallBack(IOnItemChangedCallBack* callback) = 0;

    SEEffectHandle CreateFilterEffect(int itemIndex, const char* name, const char* const* names,
                                      const char* const* values) {
        return CreateEffect(itemIndex, name, names, values);
    }
    SEEffectHandle CreateOverlayEffect(int itemIndex, const char* url, const char* html,
                                       const OverlayItemInfo* placement) {
        return CreateEffect(itemIndex, url, html, placement);
    }
};

}  // namespace AVBased
