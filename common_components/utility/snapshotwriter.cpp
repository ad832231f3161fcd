#include "snapshotwriter.h"

#include <QImage>
#include <QString>

bool saveFrameImage(const unsigned char* pixels, bool topDown, int width, int height, int lineBytes,
                    const char* pathUTF8, const char* format) {
    if (pixels == nullptr || width <= 0 || height <= 0 || pathUTF8 == nullptr ||
        *pathUTF8 == '\0' || format == nullptr) {
        return false;
    }
    const int rowBytes = lineBytes >= width * 4 ? lineBytes : width * 4;
    // Wraps the caller's rows without copying them.
    const QImage picture(pixels, width, height, rowBytes, QImage::Format_ARGB32);
    const QString path = QString::fromUtf8(pathUTF8);
    if (topDown) {
        return picture.save(path, format);
    }
    return picture.mirrored(false, true).save(path, format);
}
