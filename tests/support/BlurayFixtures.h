// A small Blu-ray disc written at test time, shared by every test process of
// a run: the clips are made with the ffmpeg command line (transport streams
// in the 192-byte packets of a disc), the navigation files (index.bdmv,
// MovieObject.bdmv, the play lists and the clip information) are written
// here from the documented formats. Made once in the run's media folder
// (TestSupport::sharedMediaFolder), named after a hash of its recipe, so that
// a changed recipe makes a new one.
//
// The disc (320x240 at 25 fps, a key frame every second):
// - clip 00001: 4 s of H.264 (a test pattern), sound 0x1100 AC-3 stereo
//   "eng" with a 440 Hz tone, sound 0x1101 AC-3 mono "fra" with an 880 Hz
//   tone, PG subtitles 0x1200 "eng" (a white box from 1 s to 3 s);
// - clip 00002: 3 s, the same streams over colour bars;
// - clip 00003: 3 s of MPEG-2 video with LPCM stereo "deu" at 660 Hz;
// - title 1, play list 00000.mpls: clips 1 and 2 (7 s), chapters at 0, 2,
//   4 and 6 s of the title (chapter 3 starts with clip 2);
// - title 2, play list 00001.mpls: clip 3 (3 s), chapters at 0 and 1 s;
// - play list 00002.mpls: the same clips as title 1 (a duplicate);
// - play list 00003.mpls: 0.8 s of clip 3 (a short menu loop).
#pragma once

#include <cstdint>
#include <string>

namespace BlurayFixtures {

constexpr double kClip1Length = 4.0;
constexpr double kClip2Length = 3.0;
constexpr double kClip3Length = 3.0;
constexpr double kTitle1Length = kClip1Length + kClip2Length;
constexpr double kTitle2Length = kClip3Length;
constexpr double kShortLoopLength = 0.8;
constexpr int kTitle1Chapters = 4;
constexpr double kTitle1ChapterStarts[kTitle1Chapters] = {0.0, 2.0, 4.0, 6.0};
constexpr int kTitle2Chapters = 2;
constexpr double kTitle2ChapterStarts[kTitle2Chapters] = {0.0, 1.0};
constexpr int kToneEnglish = 440;
constexpr int kToneFrench = 880;
constexpr int kToneGerman = 660;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kVideoPid = 0x1011;
constexpr int kEnglishPid = 0x1100;  // clip 3: the German LPCM sound
constexpr int kFrenchPid = 0x1101;
constexpr int kSubtitlePid = 0x1200;
constexpr double kSubtitleFrom = 1.0;
constexpr double kSubtitleTo = 3.0;
constexpr const char* kVolumeName = "TARVO_BD";

// Whether ffmpeg, ffprobe and genisoimage are installed.
bool toolsAvailable();

// The disc root (the folder holding BDMV and CERTIFICATE); "" (with the
// tools' output on stderr) when it cannot be made.
std::string discFolder();
// The disc as a UDF image, volume kVolumeName; "" when it cannot be made.
std::string discImage();

// Copies of the disc with one fault each (the disc root; "" on failure):
// play list 00001.mpls cut to its first bytes;
std::string damagedPlaylistDisc();
// STREAM/00002.m2ts removed (title 1 and its duplicate lose a clip);
std::string missingClipDisc();
// STREAM/00002.m2ts overwritten, at its size, by bytes that are no
// transport stream (title 1 and its duplicate cannot read a clip);
std::string unreadableClipDisc();
// CLIPINF/00001.clpi removed (the first clip of title 1 and its duplicate);
// backupToo: its copy in BACKUP/CLIPINF as well;
std::string missingClipInfoDisc(bool backupToo);
// an AACS key file (kind "AACS") or a BD+ program (kind "BD+") beside BDMV,
// as an encrypted disc carries them.
std::string encryptedDisc(const std::string& kind);
// The disc with one more stream file, kLongStreamFileName, that no play
// list names: kLongStreamFileLength seconds of the first clip's kind of
// picture and sound, long enough to be listed among the stream files.
constexpr double kLongStreamFileLength = 11.0;
constexpr const char* kLongStreamFileName = "00009.m2ts";
std::string longStreamFileDisc();
// A disc root whose BDMV folder is empty.
std::string emptyDisc();
// The image cut after its first bytes, as an interrupted copy leaves it;
// "" when it cannot be made. After kImageCutInFileSystem bytes its file
// system and BDMV folder are whole but index.bdmv is not; after
// kImageCutInClipInfo its play lists are whole but no clip information.
std::string cutImage(long bytes);
constexpr long kImageCutInFileSystem = 600000;
constexpr long kImageCutInClipInfo = 1260000;

// A disc whose pictures tell their number (CountedPictures.h): 320x240
// H.264 at kCountedRate pictures per second with a key picture every
// kCountedKeyInterval pictures and reordered pictures between them, AC-3
// stereo "eng" at kToneEnglish. Both titles last kCountedTitleLength
// seconds, with chapters starting at kCountedChapterStarts (the third
// between two key pictures), their pictures numbered from 0 through the
// title:
// - title 1 (00000.mpls): clips 00001, 00002 and 00003 of
//   kCountedClipLength seconds each;
// - title 2 (00001.mpls): clip 00004 alone.
// The disc root; "" when it cannot be made.
constexpr int kCountedRate = 25;
constexpr int kCountedKeyInterval = 25;
constexpr double kCountedClipLength = 4.0;
constexpr double kCountedTitleLength = 3 * kCountedClipLength;
constexpr int kCountedChapters = 4;
constexpr double kCountedChapterStarts[kCountedChapters] = {0.0, 4.0, 6.5, 8.0};
std::string countedDisc();

// Copies the disc root from to the new folder to (every file, byte for
// byte); true on success.
bool copyDisc(const std::string& from, const std::string& to);
// Moves the out time of the play item item (from 0) of the play list
// listName ("00001.mpls") of the disc root disc, and of its backup where it
// has one, ticks of 45 kHz later: a play list that says a clip lasts longer
// than it does. True on success.
bool lengthenPlayItem(const std::string& disc, const std::string& listName, unsigned item,
                      uint32_t ticks);

// Runs a shell command line quietly; true when it ended with status 0.
bool run(const std::string& commandLine);

}  // namespace BlurayFixtures
