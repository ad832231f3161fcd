// Raw AV sources of the AV manager's importers (libstelvor.so) and the
// track-switching interfaces they offer.
//
// A source is made by IAVImporter::CreateRawSource (or handed to an edit
// timeline's change callback), owned by whoever made it and released with
// Free before the importer that made it. A player reads it on its own
// threads while the program may switch its tracks from another thread: the
// source serialises these itself. Failures follow the convention of
// avbase_types.h.
#pragma once

#include <cstdint>

#include "rawframe.h"

namespace AVBased {

// GetInterface names of a source.
constexpr const char* SOURCE_INTERFACE_CHANGE_TRACK = "IChangeTrack";
constexpr const char* SOURCE_INTERFACE_DVD_CONTROL = "IDVDControl";
// A source of a "SimpleHTMLTextImporter" importer answers
// AVPROC_INTERFACE_HTML_RENDER ("ISimpleHTMLRender", avproc.h).

// The result of IAVSource::ReadFrame. A caller sets the fields to their
// defaults before each call.
struct ReadFrameResult {
    static constexpr int STATUS_NONE = 0;
    static constexpr int STATUS_DELIVERED = 1;

    // The delivered picture; it belongs to the source and stays valid until
    // the source's next ReadFrame, Seek or Free.
    IRawVideoFrame* frame = nullptr;
    // The delivered audio block when STREAM_TYPE_AUDIO was read (frame stays
    // null then); owned and kept valid like frame.
    IRawAudioFrame* audioFrame = nullptr;
    int streamId = -1;     // the stream that delivered the frame, -1 unknown
    int timeStampMs = -1;  // -1 unknown
    bool keyFrame = false;
    int durationMs = -1;  // -1 unknown
    int status = STATUS_NONE;
};

class IAVSource {
public:
    // A further interface by name (SOURCE_INTERFACE_*), not owned, valid
    // while the source lives; null when the source has none.
    virtual void* GetInterface(const char* name) = 0;
    // Releases the source.
    virtual void Free() = 0;
    // Reads the next frame of the given stream type (STREAM_TYPE_VIDEO, or
    // STREAM_TYPE_AUDIO where the source has audio) and stream id (-1: the
    // source's current stream of that type) into result. True with status
    // STATUS_DELIVERED and a frame; false at the end of the data
    // (ERR_END_OF_DATA) or on failure.
    virtual bool ReadFrame(ReadFrameResult* result, int streamType, int streamId) = 0;
    // Positions the next read at timeMs of the source.
    virtual bool Seek(uint32_t timeMs) = 0;
};

// Switches the streams of an open media-file or Blu-ray source
// (SOURCE_INTERFACE_CHANGE_TRACK). An id of -1 selects no stream of that
// kind; a subtitle id may carry STREAM_ID_FORCED_BIT.
class IChangeTrack {
public:
    virtual bool SetAudioStreamID(int id) = 0;
    virtual bool SetVideoStreamID(int id) = 0;
    virtual bool SetSubtitleStreamID(int id) = 0;
};

// Switches the streams of an open DVD title (SOURCE_INTERFACE_DVD_CONTROL).
class IDVDControl {
public:
    // A subtitle stream id of the title record (-1: none); may carry
    // STREAM_ID_FORCED_BIT.
    virtual bool SetSubtitleStreamID(int id) = 0;
    // The position of the audio track in the title record's audio table.
    virtual bool SetAudioTrack(int trackNumber) = 0;
};

}  // namespace AVBased
