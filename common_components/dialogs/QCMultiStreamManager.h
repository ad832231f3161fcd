// QCMultiStreamManager: the judge of the per-stream output records of
// multi-track output profiles. Bound to the current output profile, it says
// for each source stream whether the stream may be copied, must be
// re-encoded, or leaves the choice to the user, fills a record's default
// output texts from the profile, and tells which track kinds the profile's
// output takes.
//
// The manager does not own the bound profile; the binder keeps it alive
// while it is bound (the main window rebinds on every profile change). The
// verdict of ReadStreamInfo is shared state: it holds until the next
// ReadStreamInfo, and the queries run it first. Nothing reports errors or
// throws. GUI thread only; nothing is locked.
#pragma once

#include <QObject>

class QCMultiStreamInfo;
namespace AVBased {
class IProfile;
}

class QCMultiStreamManager : public QObject {
    Q_OBJECT
public:
    // Unbound; the capability flags and the verdict all start true.
    explicit QCMultiStreamManager(QObject* parent = nullptr);
    ~QCMultiStreamManager() override;

    // Binds profile (not owned; null is ignored). A multi-track profile sets
    // the copy-supported flag from bit 0 and the subtitle flag from bit 1 of
    // its "lossless" option (both false without an options object); any
    // other profile leaves both flags as they were.
    void SetProfile(AVBased::IProfile* profile);
    AVBased::IProfile* GetProfile() const { return m_pProfile; }

    // Sets the verdict (must-encode, encode-choice) for info's stream. A null
    // record leaves the verdict as it was.
    void ReadStreamInfo(const QCMultiStreamInfo* info);
    // Whether the user may choose between copying and re-encoding info's
    // stream (the multi-stream dialog shows its Encode box only then).
    bool IsEncodeChoice(const QCMultiStreamInfo* info);
    // Whether info's stream has to be re-encoded.
    bool IsMustEncode(const QCMultiStreamInfo* info);

    // Enables info, sets its encode flag from the verdict and fills the
    // texts of its stream type from the bound profile (video: codec,
    // "<w>*<h>", bitrate, frame rate; audio: codec, sample rate, channels,
    // bitrate; subtitles: the stream's language). Unbound: nothing changes.
    // A profile without video (audio) settings leaves a video (audio)
    // record's texts as they were.
    void FillStreamInfo(QCMultiStreamInfo* info);

    // Whether the bound multi-track profile's output takes video, audio or
    // subtitle tracks (by its stream kind); false when unbound or the
    // profile is not multi-track.
    bool IsVideoTrackSupported() const;
    bool IsAudioTrackSupported() const;
    bool IsSubtitleTrackSupported() const;

    // The capability flags of the last multi-track profile bound.
    bool IsCopySupported() const { return m_bCopySupported; }
    bool IsSubtitleRule() const { return m_bSubtitleFlag; }

private:
    // The stream kind of a bound multi-track profile, -1 otherwise.
    int multiTrackStreamKind() const;

    AVBased::IProfile* m_pProfile = nullptr;
    bool m_bMustEncode = true;
    bool m_bEncodeChoice = true;
    bool m_bCopySupported = true;
    bool m_bSubtitleFlag = true;
};
