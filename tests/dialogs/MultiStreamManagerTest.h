// The multi-stream manager over real installed profiles: the capability
// flags a profile's "lossless" option gives, the verdict per stream kind and
// codec, the defaults it fills into the per-stream records, and the track
// kinds a profile's output takes.
#pragma once

#include <QObject>

class MultiStreamManagerTest : public QObject {
    Q_OBJECT

private slots:
    void anUnboundManagerChangesNothing();
    void multiTrackProfileWithoutOptionsForcesEncoding();
    void losslessBitsDecideCopyOrEncode();
    void pictureSubtitlesUnderTheSubtitleRule();
    void otherProfilesKeepTheCapabilityFlags();
    void trackKindsFollowTheStreamKind();
    void fillTextsFromTheProfile();
    void recordsCopyTheirDescription();
};
