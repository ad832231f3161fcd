#include "snapshotwriter.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include "OwnedPath.h"

namespace {

// Writes picture into a new file at path: a file already there (one that
// took the name since the caller chose it) is left as it is, and a file
// the writer could not finish is removed.
bool writeNew(const QImage& picture, const QString& path, const char* format) {
    if (!QImageWriter::supportedImageFormats().contains(QByteArray(format).toLower())) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    TarvoBased::FileIdentity made;
    const bool identified = TarvoBased::identify(file.handle(), &made);
    QImageWriter writer(&file, format);
    if (writer.write(picture) && file.flush()) {
        return true;
    }
    // Only the file made here, while it is still that file.
    if (identified) {
        TarvoBased::removeIfStill(QFile::encodeName(path).toStdString(), made, file.handle());
    }
    return false;
}

}  // namespace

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
    return writeNew(topDown ? picture : picture.mirrored(false, true), path, format);
}
