// The computer's optical drives: which there are, whether a disc is in and
// where its file system can be read, and ejecting it. The program asks
// through one small interface, so that tests feed drives without hardware
// (setOpticalDriveProvider) and never eject anything.
//
// A drive is named in menus by its entry: its root (the mount point of the
// disc's file system followed by "/", or, while nothing is mounted, the
// device followed by "/") immediately followed by the disc's volume label,
// or by "NO-DISC" for a drive without a readable disc. Entries are ordered
// by device number.
//
// GUI thread only; every call asks the system synchronously.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct OpticalDrive {
    QString device;      // "/dev/sr0"
    QString mountPoint;  // where the disc is mounted, without "/" at the end; empty when not
    QString label;       // the disc's volume label; empty when none could be read
    bool hasDisc = false;

    // The part of an entry that an import opens (see above).
    QString root() const;
    // The entry shown in the drive menus.
    QString entry() const;
};

enum class EjectStatus {
    Ejected,
    NoDrive,       // no such device, or no drive holds the path
    Busy,          // a program or a mounted file system holds the disc
    NotPermitted,  // the user may not open the device or unmount the disc
    NotSupported,  // the device cannot eject (not a drive, no tray)
    Failed,        // any other refusal
};

struct EjectResult {
    EjectStatus status = EjectStatus::Failed;
    QString detail;  // the system's own words, for the log and the message
};

class IOpticalDriveProvider {
public:
    virtual ~IOpticalDriveProvider() = default;
    // Every optical drive of the computer, in device order.
    virtual QList<OpticalDrive> drives() = 0;
    // Makes the disc of device readable as files: its mount point, mounting
    // it first when the system lets the user; empty with *error set when it
    // cannot be read.
    virtual QString mountDisc(const QString& device, QString* error) = 0;
    // Unmounts the disc of device when mounted, then opens the tray.
    virtual EjectResult eject(const QString& device) = 0;
};

// The process's drives: a LinuxOpticalDrives made on first use, or the
// stand-in that setOpticalDriveProvider installed.
IOpticalDriveProvider& opticalDriveProvider();
// Puts provider (not owned; it must outlive its use) in the place of the
// default; null puts the default back.
void setOpticalDriveProvider(IOpticalDriveProvider* provider);

// The entries of drives, all of them or only those that hold a disc.
QStringList driveEntries(const QList<OpticalDrive>& drives, bool withDiscOnly);
// The root at the front of an entry: everything up to its last "/".
QString entryRoot(const QString& entry);
// The drive of drives that holds a disc and whose root holds path (the
// root itself or anything below it); null when none does. The longest root
// wins, so a drive mounted inside another's folder is told apart.
const OpticalDrive* discDriveOfPath(const QList<OpticalDrive>& drives, const QString& path);

// The volume identifier of an ISO 9660 file system (a disc device or an
// image file), without its trailing blanks; empty when path holds none.
QString readIso9660Label(const QString& path);
// The status that an errno value of opening a drive or of its eject
// request stands for.
EjectStatus ejectStatusFromErrno(int error);
// Asks the device's driver to open its tray (ioctl CDROMEJECT); the device
// must not be mounted.
EjectResult ejectDevice(const QString& device);
