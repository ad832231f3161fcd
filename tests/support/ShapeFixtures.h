// Clips whose pictures are not meant to be seen as stored, made with the
// ffmpeg command line once per test process (in a temporary folder removed
// at exit), and what the ffmpeg command line and ffprobe say of a file's
// pictures: the reference for "shown as the source means it".
#pragma once

#include <string>

#include "TestPicture.h"

namespace ShapeFixtures {

// The colour the anamorphic clip shows all over (red, green, blue).
constexpr int kPlainColour = 0x40A060;

// 2 s at 25 fps, 320x240 pixels 4:3 wide (seen at 16:9), kPlainColour, with
// a 440 Hz tone; H.264 + AAC in the container the extension names ("mp4",
// "mkv"). "" when it cannot be made.
const std::string& anamorphicClip(const std::string& extension);

// 2 s at 25 fps, 320x180 stored as four quarters (top left red, top right
// green, bottom left blue, bottom right white), H.264 + AAC in MP4, whose
// display matrix asks for a turn of degrees (90, 180, 270: the "rotate"
// tag a phone writes, whose degrees count counter-clockwise: a tag of 90
// is shown turned a quarter to the left). "" when it cannot be made.
const std::string& turnedClip(int degrees);

// The clip of turnedClip stored as is, whose display matrix mirrors it left
// to right and then turns it clockwise by degrees (0, 90, 180, 270): a
// negative determinant, written into the MP4 track header as an editor
// writes it (degrees 0: [-1 0 0; 0 1 0; width 0 1]). "" when it cannot be
// made.
const std::string& mirroredClip(int degrees);

using Rgb = TestPicture::Rgb;
using Picture = TestPicture::Picture;
using TestPicture::alike;

// Whether picture shows the four quarters of the clips above in the order
// layout names them (top left, top right, bottom left, bottom right; R red,
// G green, B blue, W white): "RGBW" as they are stored.
bool showsQuarters(const Picture& picture, const std::string& layout);

// The picture of path at seconds as the ffmpeg command line shows it
// (turned as its display matrix asks); empty when it cannot be read.
inline Picture shownPicture(const std::string& path, double seconds) {
    return TestPicture::shownAt(path, seconds);
}

struct VideoFacts {
    bool readable = false;
    int width = 0;
    int height = 0;
    double pixelAspect = 1;  // sample aspect ratio; 1 when the file gives none
    bool turned = false;     // the stream carries a display matrix
    double shownAspect() const { return height > 0 ? width * pixelAspect / height : 0; }
};

// ffprobe's view of the first video stream of path.
VideoFacts videoFacts(const std::string& path);

}  // namespace ShapeFixtures
