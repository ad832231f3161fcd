// A small DVD made at test time with the tools a DVD is authored with
// (ffmpeg clips, spumux subpictures, dvdauthor, genisoimage), shared by every
// test process of a run: made once in the run's media folder
// (TestSupport::sharedMediaFolder), named after a hash of its recipe, so that
// a changed recipe makes a new one.
//
// The disc (NTSC, 352x240 MPEG-2 at 29.97 fps on a plain background):
// - title set 1, title 1: 9 s, chapters starting at 0, 3 and 6 s (the
//   encoder's GOP boundaries); audio 1 AC-3 stereo "en" with a 440 Hz tone,
//   audio 2 AC-3 mono "fr" with a 1000 Hz tone, both at 448 kbit/s as DVDs
//   carry them (the demuxer then gives two sound frames near 7.8 s the same
//   time, as it does on such discs); subpicture 1 "en" (a white
//   box on the left) and subpicture 2 "fr" (a white box on the right), both
//   shown from 0.5 s to 8.5 s;
// - title set 1, title 2: 3 s, one chapter, the same two audio tracks;
// - title set 2, title 3: 1.5 s, one chapter, AC-3 mono "de" at 660 Hz.
#pragma once

#include <string>

namespace DiscFixtures {

constexpr double kTitle1Length = 9.0;
constexpr double kTitle2Length = 3.0;
constexpr double kTitle3Length = 1.5;
constexpr int kToneEnglish = 440;
constexpr int kToneFrench = 1000;
constexpr int kToneGerman = 660;
constexpr int kVideoWidth = 352;
constexpr int kVideoHeight = 240;
constexpr double kSubtitleFrom = 0.5;
constexpr double kSubtitleTo = 8.5;
// The boxes of the two subpictures in the video's own pixels (the
// subpictures are drawn on the 720x480 picture of the standard).
struct Box {
    int x, y, w, h;
};
constexpr Box kEnglishBox{40, 160, 96, 40};
constexpr Box kFrenchBox{220, 160, 96, 40};

// Whether every authoring tool is installed.
bool toolsAvailable();

// The folder holding VIDEO_TS; "" (with the tools' output on stderr) when it
// cannot be made.
std::string dvdFolder();
// The disc as a DVD-Video image with a UDF file system, volume "TARVO_DVD";
// "" when it cannot be made.
std::string dvdImage();
// The disc image of dvdImage() as an image written with UDF alone: its
// volume recognition area holds UDF's descriptors only, no ISO 9660 one, so
// only its UDF file system and partition tell what it holds and how long
// it is. "" when it cannot be made.
std::string udfOnlyDvdImage();
// A UDF image holding a text file and no VIDEO_TS folder.
std::string imageWithoutVideo();

// A second disc, authored at 16:9: one title set with one title of
// kWideTitleLength seconds, 720x480 MPEG-2 (pixels 32:27 wide) at 29.97 fps
// showing kWideColour all over, AC-3 stereo "en". The folder holding
// VIDEO_TS; "" when it cannot be made.
constexpr double kWideTitleLength = 3.0;
constexpr int kWideWidth = 720;
constexpr int kWideHeight = 480;
constexpr int kWideColour = 0x40A060;  // red, green, blue
std::string wideDvdFolder();

// A third disc whose picture tells its time: one title of kRisingTitleLength
// seconds with chapters starting at 0, 3 and 6 s, 352x240 MPEG-2 at 29.97
// fps whose green is kRisingGreenAtStart + kRisingGreenPerSecond x t all
// over (red and blue even), AC-3 stereo "en". The folder holding VIDEO_TS;
// "" when it cannot be made.
constexpr double kRisingTitleLength = 9.0;
constexpr int kRisingGreenAtStart = 20;
constexpr int kRisingGreenPerSecond = 20;
std::string risingDvdFolder();

// A disc whose pictures tell their number (CountedPictures.h): one title of
// kCountedPictures pictures, 352x240 MPEG-2 at 29.97 fps in closed groups
// of pictures with reordered pictures, AC-3 stereo "en" at kToneEnglish;
// its chapters begin at the pictures kCountedChapterPictures, each a key
// picture. The folder holding VIDEO_TS; "" when it cannot be made.
constexpr int kCountedPictures = 360;
constexpr int kCountedChapters = 3;
constexpr int kCountedChapterPictures[kCountedChapters] = {0, 126, 234};
std::string countedDvdFolder();

// A disc of one NTSC title long enough for its time codes (which count 30
// pictures a second) to run more than half a second behind its pictures
// (shown at 30000/1001 a second): kLongPictures pictures, 10:00 by its
// time codes and 600.6 s as they are shown; 352x240 MPEG-2 at a low bit
// rate in closed groups of 15 pictures, each picture showing its number in
// CountedPictures::kWideBits stripes, AC-3 stereo "en" at kToneEnglish;
// its chapters begin at the pictures kLongChapterPictures (each beginning
// a group). The folder holding VIDEO_TS; "" when it cannot be made.
constexpr int kLongPictures = 18000;
constexpr int kLongChapters = 3;
constexpr int kLongChapterPictures[kLongChapters] = {0, 9000, 17550};
std::string longNtscDvdFolder();

// A disc of one title authored from kMultiVobFiles MPEG files, each made by
// ffmpeg from 0 and each a VOB of its own, so that the title's timestamps
// restart with each file's cell: kMultiVobFilePictures pictures in each,
// counted on from file to file (CountedPictures.h), kMultiVobPictures in
// all; 352x240 MPEG-2 at 29.97 fps in closed groups of pictures with
// reordered pictures, AC-3 stereo "en" at kToneEnglish. Its chapters begin
// at the pictures kMultiVobChapterPictures: each file's first, and a key
// picture inside the second file (whose two cells share its clock), each
// chapter long enough to be listed. The folder holding VIDEO_TS; "" when it
// cannot be made.
constexpr int kMultiVobFiles = 3;
constexpr int kMultiVobFilePictures[kMultiVobFiles] = {75, 135, 66};
constexpr int kMultiVobPictures = 276;
constexpr int kMultiVobChapters = 4;
constexpr int kMultiVobChapterPictures[kMultiVobChapters] = {0, 75, 139, 210};
std::string multiVobDvdFolder();

// Discs whose pictures tell their number (CountedPictures.h) in open groups
// of pictures, as DVDs are mastered: the B pictures decoded after a key
// picture (but the first) are shown before it. One title of kOpenGopGroups
// groups of openGopGroup(pal) pictures, MPEG-2 at 352x288 and 25 a second
// (pal) or at 352x240 and 30000/1001 a second, AC-3 stereo "en" at
// kToneEnglish; its chapters begin with the units of the key pictures that
// begin the groups kOpenGopChapterGroups, so that each but the first is
// shown from the two pictures before its key picture. The folder holding
// VIDEO_TS; "" when it cannot be made.
constexpr int kOpenGopGroups = 15;
constexpr int kOpenGopChapters = 3;
constexpr int kOpenGopChapterGroups[kOpenGopChapters] = {0, 5, 10};
constexpr int openGopGroup(bool pal) {
    return pal ? 12 : 15;
}
std::string openGopDvdFolder(bool pal);

// A fourth disc whose subpictures are listed in another order than their
// streams are numbered, in languages none of its sound tracks has: one title
// of kShuffledTitleLength seconds, 352x240 MPEG-2 at 29.97 fps, AC-3 stereo
// "en" (kToneEnglish) and mono "fr" (kToneFrench); subpicture 1 "de" is the
// stream 0x21 and shows a white box at kGermanBox, subpicture 2 "es" the
// stream 0x20 with a box at kSpanishBox, both from kSubtitleFrom to
// kShuffledSubtitleTo. The folder holding VIDEO_TS; "" when it cannot be
// made.
constexpr double kShuffledTitleLength = 3.0;
constexpr double kShuffledSubtitleTo = 2.5;
constexpr Box kGermanBox{220, 160, 96, 40};
constexpr Box kSpanishBox{40, 160, 96, 40};
std::string shuffledSubpicturesDvdFolder();

// Copies the disc folder (the folder holding VIDEO_TS) to into; true on
// success.
bool copyDvdFolder(const std::string& into);
// Makes the information files of the disc folder (VTS_01_0.IFO and its
// backup) say that title 1, the first program chain of title set 1, lasts
// `pictures` pictures longer than it does: its chain's playback time and
// its last cell's, in the time codes of the chain's rate. A title whose
// VOB holds fewer pictures than its information files say. True on success.
bool lengthenTitle(const std::string& folder, int pictures);
// Cuts a file to bytes.
bool truncateFile(const std::string& path, long bytes);
// Sets the scrambling bits of every media packet of a VOB file, as a
// scrambled disc carries them; the number of packets marked.
int markScrambled(const std::string& vobPath);

// Runs a shell command line quietly; true when it ended with status 0.
bool run(const std::string& commandLine);

}  // namespace DiscFixtures
