// Media made with the ffmpeg command line for the window's tests: tiny
// files of two seconds.
#pragma once

#include <QString>

struct StreamMedia {
    // Video, an English AAC track and an untagged one, a German and an
    // untagged SubRip subtitle.
    QString twoAudioMkv;
    // Video only.
    QString videoOnlyMkv;
    // Video and one audio track.
    QString plainMp4;
    // One audio track, no video.
    QString audioM4a;

    // Makes the files in folder; false (with ffmpeg's complaint logged)
    // when one cannot be made.
    bool make(const QString& folder);
};
