// The disc folder and image checks with the configuration's default lists:
// folder names compare with case, suffixes without; one level below a
// folder is searched; what a check found is written on its target.
#include <gtest/gtest.h>

#include <QDir>
#include <QObject>
#include <QVariant>

#include "TestSupport.h"
#include "discpaths.h"

namespace {

using namespace Tarvo::Utililty_Qt;

// The checks write Path with the platform's separators, so expected paths are converted before
// they are compared.
QString native(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path));
}

// Runs both folder checks over one table. A folder passes if it is the disc folder itself or
// directly holds it, and Path names the disc folder in both cases.
TEST(DiscPaths, FolderChecks) {
    TestSupport::TempDir dir;
    dir.mkdir("drive/VIDEO_TS");
    dir.mkdir("lower/video_ts");
    dir.mkdir("bd/BDMV");
    // A second folder beside BDMV, so the root check has to pick its match by name.
    dir.mkdir("bd/AUX");
    // BDMV lies two levels below movies, one more than the search goes.
    dir.mkdir("movies/deeper/BDMV");
    dir.write("plain/file.txt", "x");

    struct Case {
        const char* name;
        bool dvd;  // validateDVDPath, else validateBDPath
        std::string path;
        bool holds;
        std::string found;  // "Path" when it holds
    };
    const Case cases[] = {
        {"drive root with VIDEO_TS", true, dir.file("drive"), true, dir.file("drive/VIDEO_TS")},
        {"the VIDEO_TS folder itself", true, dir.file("drive/VIDEO_TS"), true,
         dir.file("drive/VIDEO_TS")},
        {"lower-case folder name", true, dir.file("lower/video_ts"), false, ""},
        {"parent of a lower-case folder", true, dir.file("lower"), false, ""},
        {"BDMV itself", false, dir.file("bd/BDMV"), true, dir.file("bd/BDMV")},
        {"root holding BDMV", false, dir.file("bd"), true, dir.file("bd/BDMV")},
        {"only one level is searched", false, dir.file("movies"), false, ""},
        {"no disc folder", true, dir.file("plain"), false, ""},
        {"missing", true, dir.file("none"), false, ""},
        {"empty path", true, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each case, so that properties set by an earlier case cannot satisfy or
        // spoil a later one.
        QObject target;
        const QString path = QString::fromStdString(c.path);
        const bool holds = c.dvd ? validateDVDPath(path, &target) : validateBDPath(path, &target);
        EXPECT_EQ(holds, c.holds);
        // The target is optional: with null the answer must be the same.
        EXPECT_EQ(c.dvd ? validateDVDPath(path, nullptr) : validateBDPath(path, nullptr), c.holds);
        if (!c.holds) {
            // A failed check leaves Path unset, and property() returns an invalid QVariant for a
            // name never set.
            EXPECT_FALSE(target.property("Path").isValid());
            continue;
        }
        EXPECT_EQ(target.property("Path").toString(), native(c.found));
        EXPECT_EQ(target.property("Type").toString(), c.dvd ? "DVD" : "Blu-ray");
        // Each kind of disc has a flag of its own besides Type.
        EXPECT_TRUE(target.property(c.dvd ? "IsDVD" : "IsBD").toBool());
    }
}

// Runs three suffix checks on the same paths. An ISO passes all three, an IFO only the DVD check.
TEST(DiscPaths, SuffixChecks) {
    TestSupport::TempDir dir;
    // Mixed case in the name: the check must match it and still report Type as IFO, the list's
    // spelling.
    const std::string ifo = dir.write("movie.IfO", "x");
    const std::string iso = dir.write("disc.iso", "x");
    // Contains .iso but does not end in it, so it must not match.
    const std::string backup = dir.write("movie.iso.bak", "x");
    // The suffix fits, but only files count as images.
    dir.mkdir("folder.iso");

    struct Case {
        const char* name;
        std::string path;
        // Expected answers of validateDVDFileFormat, validateBDFileFormat and
        // checkInLimitBDDVDFileFormat, in this order.
        bool dvd, bd, limited;
        const char* type;  // as the DVD list spells it
    };
    const Case cases[] = {
        {"IFO in any case", ifo, true, false, false, "IFO"},
        {"lower-case iso", iso, true, true, true, "ISO"},
        {"a backup of an image", backup, false, false, false, ""},
        {"a folder named like an image", dir.file("folder.iso"), false, false, false, ""},
        {"missing", dir.file("none.iso"), false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromStdString(c.path);
        QObject target;
        EXPECT_EQ(validateDVDFileFormat(path, &target), c.dvd);
        EXPECT_EQ(validateBDFileFormat(path, nullptr), c.bd);
        EXPECT_EQ(checkInLimitBDDVDFileFormat(path, nullptr), c.limited);
        if (c.dvd) {
            EXPECT_EQ(target.property("Type").toString(), c.type);
            EXPECT_EQ(target.property("Path").toString(), native(c.path));
            // Unlike the folder check, the file check writes Type and Path but no IsDVD flag.
            EXPECT_FALSE(target.property("IsDVD").isValid());
        }
    }
}

}  // namespace
