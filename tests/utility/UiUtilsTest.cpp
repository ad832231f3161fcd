// Trailing separators, the two size styles, showing folders and files, and
// the extensions of file-dialog filters.
#include <gtest/gtest.h>

#include <vector>

#include <QString>
#include <QUrl>
#include <QStringList>

#include "TestSupport.h"
#include "filemanager.h"
#include "uiutils.h"

namespace {

struct Shown {
    QString folder;
    QString file;
};

class RecordingFileManager : public IFileManager {
public:
    bool show(const QString& folder, const QString& file) override {
        shown.push_back({folder, file});
        return true;
    }
    bool open(const QUrl&) override { return false; }
    std::vector<Shown> shown;
};

}  // namespace

TEST(UiUtils, TrailingSeparators) {
    struct Case {
        const char* path;
        const char* removed;
        const char* appended;
    };
    const Case cases[] = {
        {"/a/b/", "/a/b", "/a/b/"},
        {"/a/b", "/a/b", "/a/b/"},
        {"/a/b//", "/a/b/", "/a/b//"},
        {"/", "/", "/"},
        {"", "", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removeTrailingSeparator(c.path), QString(c.removed)) << c.path;
        EXPECT_EQ(appendTrailingSeparator(c.path), QString(c.appended)) << c.path;
    }
}

TEST(UiUtils, SizeTexts) {
    struct Parts {
        qint64 bytes;
        const char* text;
    };
    const Parts parts[] = {
        {0, ""},
        {-5, ""},
        {1023, "1023B"},
        {1024, "1.00KB"},
        {1536, "1.50KB"},
        {(qint64(1) << 30) + 5 * (qint64(1) << 20), "1.00GB"},
        {3 * (qint64(1) << 30) / 2, "1.50GB"},
    };
    for (const Parts& p : parts) {
        EXPECT_EQ(formatSizeParts(p.bytes), QString(p.text)) << p.bytes;
    }
    struct Bytes {
        quint64 bytes;
        const char* text;
    };
    const Bytes bytes[] = {
        {0, "0 B"},           {1024, "1024 B"},        {1025, "1.00 KB"}, {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"}, {1073741825, "1.00 GB"},
    };
    for (const Bytes& b : bytes) {
        EXPECT_EQ(formatByteSize(b.bytes), QString(b.text)) << b.bytes;
    }
}

TEST(UiUtils, RevealShowsTheFolderOrTheFile) {
    TestSupport::TempDir tmp;
    const QString folder = QString::fromStdString(tmp.mkdir("out"));
    tmp.write("out/movie.mp4", "x");
    RecordingFileManager manager;
    setFileManager(&manager);
    revealInExplorer(folder, QStringLiteral("movie.mp4"));
    revealInExplorer(folder, QStringLiteral("missing.mp4"));
    revealInExplorer(folder, QString());
    revealInExplorer(folder + QStringLiteral("/nowhere"), QStringLiteral("movie.mp4"));
    setFileManager(nullptr);

    ASSERT_EQ(manager.shown.size(), 3u) << "a missing folder starts nothing";
    EXPECT_EQ(manager.shown[0].folder, folder + "/");
    EXPECT_EQ(manager.shown[0].file, folder + "/movie.mp4");
    EXPECT_TRUE(manager.shown[1].file.isEmpty());
    EXPECT_TRUE(manager.shown[2].file.isEmpty());
}

TEST(UiUtils, ExtensionsFromFilters) {
    struct Case {
        const char* filter;
        QStringList extensions;
    };
    const Case cases[] = {
        {"Video (*.mp4 *.mkv);;All (*.*);;MP4 (*.mp4)", {"mp4", "mkv", "*"}},
        {"Images (*.png  *.jpg)", {"png", "jpg"}},
        {"plain words;;*.avi loose", {"avi"}},
        {"No patterns (all files)", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extensionsFromFilter(c.filter), c.extensions) << c.filter;
    }
}
