// QCMultiStreamInfo: the output settings of one source stream of a task for
// multi-track output profiles: whether the stream goes into the output,
// whether it is copied or re-encoded, and the nine texts used when it is
// re-encoded.
//
// A record owns a deep copy of the stream's description, made at
// construction and freed with the record; whoever holds the record (a task
// item, which deletes every record handed to it) owns the record. Plain
// value holder, not thread-safe; the GUI thread uses it.
#pragma once

#include <QString>

#include "AVBased/avbase_types.h"

class QCMultiStreamInfo {
public:
    // Kind of task that made the record (SetSourceType).
    enum SourceType { SOURCE_BLURAY = 0, SOURCE_DVD = 1, SOURCE_MEDIA_FILE = 2, SOURCE_UNSET = 3 };

    // Copies stream into the record's own description; enabled, not
    // re-encoded, source type unset. A null stream gives an empty description
    // (stream type 0). Throws std::bad_alloc when the copy cannot be made.
    explicit QCMultiStreamInfo(const AVBased::StreamInfo* stream);
    ~QCMultiStreamInfo();
    QCMultiStreamInfo(const QCMultiStreamInfo&) = delete;
    QCMultiStreamInfo& operator=(const QCMultiStreamInfo&) = delete;

    // The record's own description; callers may change it (its id, for one).
    AVBased::StreamInfo* GetStreamInfo() { return m_pStreamInfo; }
    const AVBased::StreamInfo* GetStreamInfo() const { return m_pStreamInfo; }
    // The description's stream type (AVBased::StreamType).
    int GetStreamType() const;

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    // True: re-encode with the texts below; false: copy the stream unchanged.
    bool IsEncode() const { return m_bEncode; }
    void SetEncode(bool encode) { m_bEncode = encode; }
    int GetSourceType() const { return m_nSourceType; }
    void SetSourceType(int type) { m_nSourceType = type; }

    // Whether every text of the record's stream type is filled: video the
    // four video texts, audio the four audio texts, subtitles the subtitle
    // text; a record of any other type always is.
    bool IsComplete() const;

    // Output parameters, read and written directly by the dialogs and the
    // conversion.
    QString videoCodec;
    QString videoSize;  // "<width>*<height>"; "0*0" as the source, "-1*-1" automatic
    QString videoBitrate;
    QString videoFrameRate;
    QString audioCodec;
    QString audioSampleRate;
    QString audioChannels;
    QString audioBitrate;
    QString subtitleText;

private:
    int m_nSourceType = SOURCE_UNSET;
    bool m_bEnabled = true;
    bool m_bEncode = false;
    AVBased::StreamInfo* m_pStreamInfo = nullptr;
};
