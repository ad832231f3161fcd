/*
 * Names the optical drives for menus, finds the drive behind a path, reads a disc's label and
 * opens the tray. The list of drives comes from the provider in g_provider or, while that is null,
 * from a built-in one. OpticalDrive::entry joins root and label, and entryRoot takes the root off
 * again, so the two must agree that the last "/" ends the root. ejectDevice turns the errno of a
 * failed step into a status and a text.
 */
#include "opticaldrives.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDebug>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "linuxopticaldrives.h"

namespace {

// Not owned; null selects the built-in provider.
IOpticalDriveProvider* g_provider = nullptr;

const QString kNoDisc = QStringLiteral("NO-DISC");

// ISO 9660: the primary volume descriptor is the first descriptor, 16
// sectors of 2048 bytes in; its volume identifier is 32 characters at 40.
constexpr qint64 kIsoDescriptorOffset = 16 * 2048;
// Offsets within the descriptor: the type byte at 0, "CD001" at 1 to 5, the volume identifier at
// 40 to 71.
constexpr int kIsoIdentifierOffset = 1;
constexpr int kIsoVolumeIdOffset = 40;
constexpr int kIsoVolumeIdLength = 32;
constexpr int kIsoPrimaryDescriptor = 1;

// Closes a descriptor on every way out.
class FileDescriptor {
public:
    // Takes the result of open as it is: a negative value is kept for get() and not closed.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same number twice, and by then it might belong to another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

QString OpticalDrive::root() const {
    return (mountPoint.isEmpty() ? device : mountPoint) + QLatin1Char('/');
}

QString OpticalDrive::entry() const {
    // A "/" inside a label would move the root an entry names.
    return root() +
           (hasDisc ? QString(label).replace(QLatin1Char('/'), QLatin1Char('_')) : kNoDisc);
}

IOpticalDriveProvider& opticalDriveProvider() {
    if (g_provider == nullptr) {
        // Made on the first call that finds no provider installed and kept until the process ends,
        // so a reference to it outlives a later change of provider.
        static LinuxOpticalDrives system;
        return system;
    }
    return *g_provider;
}

void setOpticalDriveProvider(IOpticalDriveProvider* provider) {
    g_provider = provider;
}

QStringList driveEntries(const QList<OpticalDrive>& drives, bool withDiscOnly) {
    QStringList entries;
    for (const OpticalDrive& drive : drives) {
        if (drive.hasDisc) {
            qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(drive.entry()));
        } else if (withDiscOnly) {
            continue;
        }
        entries.append(drive.entry());
    }
    return entries;
}

QString entryRoot(const QString& entry) {
    // "/dev/sr0/NO-DISC" gives "/dev/sr0/". Without a "/" the index is -1, the length 0 and the
    // result empty.
    return entry.left(entry.lastIndexOf(QLatin1Char('/')) + 1);
}

const OpticalDrive* discDriveOfPath(const QList<OpticalDrive>& drives, const QString& path) {
    if (path.isEmpty()) {
        return nullptr;
    }
    const OpticalDrive* found = nullptr;
    for (const OpticalDrive& drive : drives) {
        if (!drive.hasDisc) {
            continue;
        }
        const QString root = drive.root();
        // The root ends with "/", so "/media/a/" does not claim "/media/ab/x". The second test
        // accepts the root written without that slash.
        const bool holds = path.startsWith(root) || path + QLatin1Char('/') == root;
        if (holds && (found == nullptr || root.size() > found->root().size())) {
            // Points into the caller's list, so the result is valid only while that list lives
            // unchanged. Of two equally long roots the first stays.
            found = &drive;
        }
    }
    return found;
}

QString readIso9660Label(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kIsoDescriptorOffset)) {
        return QString();
    }
    // Reads 72 bytes, just to the end of the volume identifier. A shorter file fails the size
    // test, which must come before at(0).
    const QByteArray descriptor = file.read(kIsoVolumeIdOffset + kIsoVolumeIdLength);
    if (descriptor.size() < kIsoVolumeIdOffset + kIsoVolumeIdLength ||
        descriptor.at(0) != kIsoPrimaryDescriptor ||
        descriptor.mid(kIsoIdentifierOffset, 5) != "CD001") {
        return QString();
    }
    return QString::fromLatin1(descriptor.mid(kIsoVolumeIdOffset, kIsoVolumeIdLength)).trimmed();
}

EjectStatus ejectStatusFromErrno(int error) {
    switch (error) {
        case 0:
            return EjectStatus::Ejected;
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return EjectStatus::NoDrive;
        case EBUSY:
            return EjectStatus::Busy;
        case EACCES:
        case EPERM:
        case EROFS:
            return EjectStatus::NotPermitted;
        case ENOTTY:
        case EINVAL:
        case ENOSYS:
            return EjectStatus::NotSupported;
        default:
            return EjectStatus::Failed;
    }
}

EjectResult ejectDevice(const QString& device) {
    const QByteArray name = QFile::encodeName(device);
    // Without O_NONBLOCK the open waits for a medium, and fails on an empty
    // drive whose tray should still open.
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // errno is taken right after the open, before another call can change it; 0 lets the eject
    // request go ahead.
    int error = fd.get() < 0 ? errno : 0;
    if (error == 0 && ::ioctl(fd.get(), CDROMEJECT, 0) != 0) {
        error = errno;
    }
    EjectResult result;
    result.status = ejectStatusFromErrno(error);
    // On success detail stays empty.
    if (error != 0) {
        result.detail = QString::fromLocal8Bit(std::strerror(error));
        qDebug("%s: %s: %s", Q_FUNC_INFO, name.constData(), qUtf8Printable(result.detail));
    }
    return result;
}
