// The snapshot writer: rows read with their pitch, written upright whichever
// way they are stored, alpha handed to the writer as it is, any case of
// format name, a failure reported, and a file at the name never replaced.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "TestSupport.h"
#include "snapshotwriter.h"

namespace {

// A 2 x 2 picture, rows of rowBytes (at least 8): (red, green) over
// (blue, white) in picture order, stored top-down or bottom-up; padding
// bytes 0x55.
std::vector<unsigned char> twoByTwo(bool topDown, int rowBytes, unsigned char alpha) {
    const QColor picture[2][2] = {{Qt::red, Qt::green}, {Qt::blue, Qt::white}};
    rowBytes = rowBytes < 8 ? 8 : rowBytes;
    std::vector<unsigned char> pixels(static_cast<size_t>(rowBytes) * 2, 0x55);
    for (int line = 0; line < 2; ++line) {
        const int y = topDown ? line : 1 - line;
        for (int x = 0; x < 2; ++x) {
            unsigned char* p = pixels.data() + line * rowBytes + 4 * x;
            p[0] = static_cast<unsigned char>(picture[y][x].blue());
            p[1] = static_cast<unsigned char>(picture[y][x].green());
            p[2] = static_cast<unsigned char>(picture[y][x].red());
            p[3] = alpha;
        }
    }
    return pixels;
}

QColor rgbAt(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return QColor(c.red(), c.green(), c.blue());
}

}  // namespace

struct StoredRows {
    bool topDown;
    int rowBytes;
};

class SnapshotWriterRows : public ::testing::TestWithParam<StoredRows> {};

TEST_P(SnapshotWriterRows, FileIsUprightWithTheRowsOwnPixels) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("shot.png");
    const StoredRows rows = GetParam();
    std::vector<unsigned char> pixels = twoByTwo(rows.topDown, rows.rowBytes, 0xFF);
    ASSERT_TRUE(
        saveFrameImage(pixels.data(), rows.topDown, 2, 2, rows.rowBytes, path.c_str(), "PNG"));
    const QImage saved(QString::fromStdString(path));
    ASSERT_EQ(saved.size(), QSize(2, 2));
    EXPECT_EQ(rgbAt(saved, 0, 0), QColor(Qt::red));
    EXPECT_EQ(rgbAt(saved, 1, 0), QColor(Qt::green));
    EXPECT_EQ(rgbAt(saved, 0, 1), QColor(Qt::blue));
    EXPECT_EQ(rgbAt(saved, 1, 1), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Layouts, SnapshotWriterRows,
                         ::testing::Values(StoredRows{true, 8}, StoredRows{false, 8},
                                           StoredRows{true, 20}, StoredRows{false, 20},
                                           // Below 4 x width: rows without padding.
                                           StoredRows{true, 0}));

TEST(SnapshotWriter, AlphaReachesTheWriter) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("alpha.png");
    std::vector<unsigned char> pixels = twoByTwo(true, 8, 0x80);
    ASSERT_TRUE(saveFrameImage(pixels.data(), true, 2, 2, 8, path.c_str(), "PNG"));
    const QImage saved(QString::fromStdString(path));
    EXPECT_EQ(qAlpha(saved.pixel(0, 0)), 0x80);
}

TEST(SnapshotWriter, EveryOfferedFormatInAnyCase) {
    TestSupport::TempDir dir;
    std::vector<unsigned char> pixels = twoByTwo(true, 8, 0xFF);
    for (const char* format : {"TIFF", "PNG", "JPG", "BMP", "png", "jpg"}) {
        const std::string path = dir.file(std::string("shot_") + format);
        EXPECT_TRUE(saveFrameImage(pixels.data(), true, 2, 2, 8, path.c_str(), format)) << format;
        EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull()) << format;
    }
}

TEST(SnapshotWriter, FailuresAreReported) {
    TestSupport::TempDir dir;
    std::vector<unsigned char> pixels = twoByTwo(true, 8, 0xFF);
    const std::string missingFolder = dir.file("missing/shot.png");
    EXPECT_FALSE(saveFrameImage(pixels.data(), true, 2, 2, 8, missingFolder.c_str(), "PNG"));
    EXPECT_FALSE(saveFrameImage(pixels.data(), true, 2, 2, 8, dir.file("x.abc").c_str(), "ABC"));
    EXPECT_FALSE(saveFrameImage(nullptr, true, 2, 2, 8, dir.file("n.png").c_str(), "PNG"));
    EXPECT_FALSE(saveFrameImage(pixels.data(), true, 0, 2, 8, dir.file("e.png").c_str(), "PNG"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("x.abc"))));
}

// A file that took the snapshot's name before it was written (the user's,
// or another snapshot's) is left as it is.
TEST(SnapshotWriter, AFileAlreadyAtTheNameIsNotReplaced) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("shot_1.png");
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    std::vector<unsigned char> pixels = twoByTwo(true, 8, 0xFF);
    EXPECT_FALSE(saveFrameImage(pixels.data(), true, 2, 2, 8, path.c_str(), "PNG"));
    EXPECT_EQ(TestSupport::readFile(path), "the user's own");
}
