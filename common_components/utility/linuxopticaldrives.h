// The optical drives of this Linux computer.
//
// Drives are the "drive name" list of /proc/sys/dev/cdrom/info together
// with the sr devices under /sys/block. A disc is in when its file system
// is mounted (/proc/self/mounts), when the driver reports a disc
// (CDROM_DRIVE_STATUS) or, where the device may not be opened, when sysfs
// gives the medium a size. The label comes from udev's
// /dev/disk/by-label links, else from the disc's ISO 9660 descriptor.
//
// Where a desktop runs udisks (org.freedesktop.UDisks2 on the system bus),
// discs are mounted and ejected through it, as the desktop's own file
// manager does, so that an ordinary user may; without it an unmount is
// asked of umount(8) and the tray opened with ioctl CDROMEJECT.
//
// The folders read are parameters so that tests lay out a computer of
// their own in a temporary folder.
#pragma once

#include <QMap>

#include "opticaldrives.h"

class LinuxOpticalDrives : public IOpticalDriveProvider {
public:
    struct Places {
        QString cdromInfo = QStringLiteral("/proc/sys/dev/cdrom/info");
        QString sysBlock = QStringLiteral("/sys/block");
        QString mounts = QStringLiteral("/proc/self/mounts");
        QString byLabel = QStringLiteral("/dev/disk/by-label");
        QString devices = QStringLiteral("/dev");
        bool useUdisks = true;
    };

    LinuxOpticalDrives();
    explicit LinuxOpticalDrives(Places places);

    QList<OpticalDrive> drives() override;
    QString mountDisc(const QString& device, QString* error) override;
    EjectResult eject(const QString& device) override;

    // The drive names ("sr0") that the kernel's cdrom information lists.
    static QStringList parseCdromInfo(const QByteArray& text);
    // Mounted device -> mount point, from the text of a mounts table, with
    // the table's octal escapes ("\040" for a blank) undone; the last
    // mount of a device wins.
    static QMap<QString, QString> parseMounts(const QByteArray& text);
    // A label of /dev/disk/by-label with udev's "\x20" escapes undone.
    static QString unescapeLabel(const QString& name);

private:
    QStringList driveNames() const;
    QString mountPointOf(const QString& device) const;
    bool discPresent(const QString& device, const QString& name) const;
    QString labelOf(const QString& device) const;
    EjectResult unmount(const QString& device, const QString& mountPoint);

    Places m_places;
};
