// Where the editor's output preview draws: the output area (the output
// profile's shape, as large as fits, centred), the rectangle filled black
// under it, and the picture rectangle inside it (Stretch fills the area,
// Fit keeps the crop's shape). Also the height both previews get from the
// width of the left one. Pure functions; any thread.
#pragma once

#include "AVBased/videodriver.h"

namespace PreviewGeometry {

struct Area {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

struct OutputLayout {
    Area area;              // the output area
    Area picture;           // the picture inside it
    AVBased::RectF fill;    // the black fill of the area, whole pixels
    AVBased::RectF target;  // where the picture is drawn, whole pixels
};

// For previews of previewWidth x previewHeight, an output aspect (output
// height / output width; 0 without video, which leaves an empty area) and
// a crop of cropWidth x cropHeight as it is seen (source pixels, the width
// scaled by their shape).
OutputLayout LayoutOutput(double previewWidth, double previewHeight, double outputAspect,
                          bool stretch, double cropWidth, double cropHeight);

// The fixed height of both previews for a left preview previewWidth wide:
// 0.6 of the width for the task kinds that show a fixed shape, otherwise the
// source's shape (0.75 at most; 0.75 for a source without a size).
int PreviewHeight(int previewWidth, bool fixedShapeKind, double sourceWidth, double sourceHeight);

}  // namespace PreviewGeometry
