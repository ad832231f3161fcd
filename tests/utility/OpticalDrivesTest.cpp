/*
 * Checks how optical drives are found, named, matched to paths and ejected, without needing a real
 * drive. The pure helpers get hand-made drive lists and kernel table text; the Linux lookup gets a
 * temporary folder laid out like the system's own tables, through a set of replaceable places. One
 * thread runs through the tests: an entry is the drive's root followed by a label, and the root
 * must be recoverable from that text alone. Reading a disc label is tried on an image that xorriso
 * builds on the spot.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "TestSupport.h"
#include "linuxopticaldrives.h"
#include "opticaldrives.h"

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

OpticalDrive drive(const QString& device, const QString& mountPoint, const QString& label,
                   bool hasDisc) {
    OpticalDrive d;
    d.device = device;
    d.mountPoint = mountPoint;
    d.label = label;
    d.hasDisc = hasDisc;
    return d;
}

// Creates missing parent folders first. The function returns void because ASSERT_TRUE needs that;
// a failure ends this helper and marks the test failed, but the calling test goes on.
void writeTo(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

}  // namespace

TEST(OpticalDrives, EntriesNameTheRootThenTheLabelOrNoDisc) {
    const QList<OpticalDrive> drives = {
        drive("/dev/sr0", "/media/u/MOVIE", "MOVIE", true),
        drive("/dev/sr1", "", "", false),
        drive("/dev/sr2", "", "BACKUP", true),         // a disc nobody mounted
        drive("/dev/sr3", "/media/u/x", "", true),     // no label
        drive("/dev/sr4", "/media/u/y", "A/B", true),  // a "/" would move the root
        drive("/dev/sr5", "/media/u/z", "NO-DISC", true),
    };
    // The root is the mount point, or the device when nothing is mounted, so an unmounted BACKUP
    // is listed under /dev/sr2. A disc without a label leaves the entry ending in a slash.
    const QStringList all = driveEntries(drives, false);
    EXPECT_EQ(all, (QStringList{"/media/u/MOVIE/MOVIE", "/dev/sr1/NO-DISC", "/dev/sr2/BACKUP",
                                "/media/u/x/", "/media/u/y/A_B", "/media/u/z/NO-DISC"}));
    // Just sr1 drops out. The disc whose label happens to be NO-DISC stays, so the filter has to
    // go by hasDisc and not by the text.
    const QStringList withDisc = driveEntries(drives, true);
    EXPECT_EQ(withDisc, (QStringList{"/media/u/MOVIE/MOVIE", "/dev/sr2/BACKUP", "/media/u/x/",
                                     "/media/u/y/A_B", "/media/u/z/NO-DISC"}));
    // The root of every entry is the root of its drive.
    for (int i = 0; i < drives.size(); ++i) {
        // The root is what stands up to the last slash: /media/u/y/A_B gives /media/u/y/. With the
        // label's own slash kept it would come out as /media/u/y/A/.
        EXPECT_EQ(entryRoot(all.at(i)), drives.at(i).root()) << all.at(i).toStdString();
    }
}

TEST(OpticalDrives, APathLiesOnTheDriveWhoseRootHoldsIt) {
    // The second mount point lies inside the first, so a path below inner matches both roots and
    // must go to the nested drive.
    const QList<OpticalDrive> drives = {
        drive("/dev/sr0", "/media/u/MOVIE", "MOVIE", true),
        drive("/dev/sr1", "/media/u/MOVIE/inner", "IN", true),
        drive("/dev/sr2", "/media/u/EMPTY", "", false),
    };
    struct Case {
        const char* path;
        const char* device;  // "" for none
    } cases[] = {
        {"/media/u/MOVIE/VIDEO_TS", "/dev/sr0"},
        {"/media/u/MOVIE", "/dev/sr0"},
        {"/media/u/MOVIE/", "/dev/sr0"},
        {"/media/u/MOVIE/inner/BDMV", "/dev/sr1"},
        {"/media/u/MOVIE2/VIDEO_TS", ""},  // a sibling whose name starts alike
        {"/media/u/EMPTY/VIDEO_TS", ""},   // a drive without a disc never counts
        {"/home/u/VIDEO_TS", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const OpticalDrive* found = discDriveOfPath(drives, QString::fromUtf8(c.path));
        // When no drive is found a null QString is compared, which Qt treats as equal to the empty
        // string in the table.
        EXPECT_EQ(found != nullptr ? found->device : QString(), QString::fromUtf8(c.device))
            << c.path;
    }
}

TEST(OpticalDrives, KernelTablesAreRead) {
    const QByteArray info =
        "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t\tsr1\tsr0\n"
        "drive speed:\t\t24\t24\n";
    // Names come back in the order of the table, unsorted; ordering is left to the drive list.
    EXPECT_EQ(LinuxOpticalDrives::parseCdromInfo(info), (QStringList{"sr1", "sr0"}));
    EXPECT_TRUE(LinuxOpticalDrives::parseCdromInfo("").isEmpty());

    const QByteArray mounts =
        "proc /proc proc rw 0 0\n"
        "/dev/sr0 /media/u/MY\\040DISC udf ro,nosuid 0 0\n"
        "/dev/sr1 /media/u/tab\\011and\\134slash iso9660 ro 0 0\n"
        "/dev/sr1 /mnt/later iso9660 ro 0 0\n";
    // The mount table writes special characters as a backslash and three octal digits: 040 is 32,
    // a space. A device listed twice keeps its later mount point, and a source that is no device
    // path, such as proc, is left out.
    const QMap<QString, QString> table = LinuxOpticalDrives::parseMounts(mounts);
    EXPECT_EQ(table.value("/dev/sr0"), "/media/u/MY DISC");
    EXPECT_EQ(table.value("/dev/sr1"), "/mnt/later");
    EXPECT_FALSE(table.contains("proc"));
    // A cut-off escape stays as it stands.
    EXPECT_EQ(LinuxOpticalDrives::parseMounts("/dev/sr0 /media/u/a\\04\n").value("/dev/sr0"),
              "/media/u/a\\04");

    // Label links use another escape, x and two hex digits: 20 is again 32, a space. One with a
    // digit missing is kept as text.
    EXPECT_EQ(LinuxOpticalDrives::unescapeLabel("MY\\x20DISC"), "MY DISC");
    EXPECT_EQ(LinuxOpticalDrives::unescapeLabel("PLAIN"), "PLAIN");
    EXPECT_EQ(LinuxOpticalDrives::unescapeLabel("END\\x2"), "END\\x2");
}

// A computer laid out in a folder: two drives, the first with a mounted
// disc that udev labelled, the second empty.
TEST(OpticalDrives, LinuxDrivesFromTheSystemFolders) {
    TestSupport::TempDir dir;
    LinuxOpticalDrives::Places places;
    places.cdromInfo = q(dir.file("cdrom_info"));
    places.sysBlock = q(dir.mkdir("block"));
    places.mounts = q(dir.file("mounts"));
    places.byLabel = q(dir.mkdir("by-label"));
    places.devices = q(dir.mkdir("dev"));
    // Keeps the result dependent on the files below alone, not on a service of the machine running
    // the test.
    places.useUdisks = false;
    // Names sr10 and sr1 but not sr2, which can be found just through its folder under block. The
    // three drives expected below need both sources joined.
    writeTo(places.cdromInfo, "drive name:\t\tsr10\tsr1\n");
    QDir().mkpath(places.sysBlock + "/sr2");
    writeTo(places.sysBlock + "/sr2/size", "0\n");
    // A size above zero is what marks sr10 as holding a disc, as it has neither a mount line nor a
    // label link.
    writeTo(places.sysBlock + "/sr10/size", "4194304\n");
    writeTo(places.devices + "/sr1", "");
    writeTo(places.devices + "/sr2", "");
    writeTo(places.devices + "/sr10", "");
    // The temporary folder's own path may contain spaces, so they are escaped as the kernel would
    // do; otherwise the mount line would split at the wrong place. The mount point itself is not
    // created.
    writeTo(places.mounts, (places.devices + "/sr1 " + q(dir.file("media")).replace(' ', "\\040") +
                            "/MY\\040DISC udf ro 0 0\n")
                               .toUtf8());
    // The label is the link's name and the drive is its target, so the lookup has to resolve the
    // link to reach sr1.
    ASSERT_TRUE(QFile::link(places.devices + "/sr1", places.byLabel + "/MY\\x20DISC"));

    LinuxOpticalDrives system(places);
    const QList<OpticalDrive> drives = system.drives();
    ASSERT_EQ(drives.size(), 3);
    // Device order, numbers compared as numbers.
    EXPECT_EQ(drives.at(0).device, places.devices + "/sr1");
    // Sorted as text, sr10 would come before sr2.
    EXPECT_EQ(drives.at(1).device, places.devices + "/sr2");
    EXPECT_EQ(drives.at(2).device, places.devices + "/sr10");
    EXPECT_TRUE(drives.at(0).hasDisc);
    EXPECT_EQ(drives.at(0).mountPoint, q(dir.file("media")) + "/MY DISC");
    EXPECT_EQ(drives.at(0).label, "MY DISC");
    // Not a drive the ioctl can ask: sysfs sizes the medium.
    EXPECT_FALSE(drives.at(1).hasDisc);
    EXPECT_TRUE(drives.at(2).hasDisc);
    EXPECT_TRUE(drives.at(2).mountPoint.isEmpty());
    EXPECT_EQ(drives.at(2).label, "");
    // Nothing is mounted, so the device path serves as the root, with a closing slash.
    EXPECT_EQ(drives.at(2).root(), places.devices + "/sr10/");
}

TEST(OpticalDrives, Iso9660VolumeLabel) {
    const QString tool = QStandardPaths::findExecutable("xorriso");
    // A missing tool fails the test instead of skipping it.
    ASSERT_FALSE(tool.isEmpty()) << "xorriso is installed by scripts/install-deps.sh";
    TestSupport::TempDir dir;
    dir.write("content/a.txt", "x");
    const QString image = q(dir.file("disc.iso"));
    // execute waits for the program and returns its exit code, so 0 means the image has been
    // written before it is read.
    ASSERT_EQ(QProcess::execute(tool, {"-as", "mkisofs", "-quiet", "-V", "HOLIDAY 2024", "-o",
                                       image, q(dir.file("content"))}),
              0);
    EXPECT_EQ(readIso9660Label(image), "HOLIDAY 2024");
    // A one-byte file ends long before the volume descriptor, which ISO 9660 puts at byte 32768.
    // It gives an empty label, as does a missing file.
    EXPECT_EQ(readIso9660Label(q(dir.file("content/a.txt"))), "");
    EXPECT_EQ(readIso9660Label(q(dir.file("missing.iso"))), "");
}

TEST(OpticalDrives, EjectReportsWhyTheTrayStaysShut) {
    struct Case {
        int error;
        EjectStatus status;
    } cases[] = {
        {0, EjectStatus::Ejected},           {EBUSY, EjectStatus::Busy},
        {EACCES, EjectStatus::NotPermitted}, {EPERM, EjectStatus::NotPermitted},
        {ENOENT, EjectStatus::NoDrive},      {ENXIO, EjectStatus::NoDrive},
        {ENOTTY, EjectStatus::NotSupported}, {EIO, EjectStatus::Failed},
    };
    // Several codes share one status: EACCES and EPERM both mean no permission, ENOENT and ENXIO
    // both mean no drive. EIO stands for the rest, reported as a plain failure.
    for (const Case& c : cases) {
        EXPECT_EQ(ejectStatusFromErrno(c.error), c.status) << c.error;
    }
    TestSupport::TempDir dir;
    const EjectResult missing = ejectDevice(q(dir.file("sr9")));
    EXPECT_EQ(missing.status, EjectStatus::NoDrive);
    // The result carries a text besides the status, so a message can give the reason.
    EXPECT_FALSE(missing.detail.isEmpty());
    // A file is no drive: its driver refuses the request.
    const EjectResult notADrive = ejectDevice(q(dir.write("sr0", "")));
    // In the table above this status belongs to ENOTTY, the Linux answer to a device request that
    // a file does not support.
    EXPECT_EQ(notADrive.status, EjectStatus::NotSupported);
}
