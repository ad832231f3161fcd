// What the editor tests share: a clip of smooth colour gradients (so
// scaling and compression leave pictures comparable), the picture part of
// an output preview or a converted frame at one small size, and the PSNR
// between two pictures.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class MyMainWindow;
class VideoEditorDialog;

namespace EditorFixtures {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kSeconds = 4;
// The pictures are compared at this size.
const QSize kProbeSize(64, 48);

// 4 s of red rising to the right, green rising downwards, blue even, and a
// 440 Hz tone in stereo, kWidth x kHeight.
bool makeGradientClip(const QString& path);

// 99 for equal pictures, 0 for pictures of different sizes.
double psnr(const QImage& a, const QImage& b);

// The picture part of image, a frame of output shape aspect (height /
// width) showing an edited picture of width x height placed as Fit or
// Stretch place it, scaled to the probe size. One pixel in from each side:
// the edges are blended with the black around them.
QImage probe(const QImage& image, double aspect, bool stretch, double width, double height);

// Selects row of window's task list and presses the Edit button as a user
// does; "" when the editor showed, else what went wrong.
QString editRow(MyMainWindow& window, int row);

// Types the trim points ("hh:mm:ss:zzz") into the Trim page's fields of
// editor, each confirmed with Return.
void typeTrim(VideoEditorDialog* editor, const QString& start, const QString& end);

}  // namespace EditorFixtures
