/*
 * Lists optical drives, finds out what is in them, and mounts or ejects discs. driveNames merges
 * two kernel sources, and drives then asks the mount table, the driver and the label links about
 * each name. mountDisc and eject both start from mountPointOf, then let udisks act when
 * udisksKnows answers true for the device; otherwise they fall back to the mount and umount
 * commands and to ejectDevice. The only state is m_places, so each call reads the tables and
 * folders anew.
 */
#include "linuxopticaldrives.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

namespace {

const QString kUdisks = QStringLiteral("org.freedesktop.UDisks2");
const QString kUdisksBlocks = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Mounting may wait for the user to authorise it.
constexpr int kUdisksTimeoutMs = 60000;
constexpr int kCommandTimeoutMs = 30000;

// An unreadable file gives empty bytes, which the parsers turn into an empty list or map, so
// callers need no separate error path.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// canonicalFilePath is empty for a path that does not exist; the path itself is returned then, so
// that two missing paths do not compare equal as empty texts.
QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

// "\040" -> " ": the escapes of the kernel's mount table.
QString unescapeOctal(const QByteArray& field) {
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        // Three digits must follow the backslash. In "/media/My\040Disc" it stands at index 9,
        // octal 040 is 32, a blank, and i moves on to 12 so that the loop continues with D.
        // Anything else is copied as it stands.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    // Decoding waits until the bytes are complete, because one UTF-8 character may be spread over
    // several escapes.
    return QString::fromUtf8(out);
}

EjectStatus statusOfUdisksError(const QString& name) {
    if (name.endsWith(QLatin1String(".DeviceBusy"))) {
        return EjectStatus::Busy;
    }
    // contains, not endsWith: udisks also has longer names that begin this way, such as
    // NotAuthorizedDismissed.
    if (name.contains(QLatin1String(".NotAuthorized"))) {
        return EjectStatus::NotPermitted;
    }
    if (name.endsWith(QLatin1String(".NotSupported"))) {
        return EjectStatus::NotSupported;
    }
    return EjectStatus::Failed;
}

// udisks speaks for the device when it runs and knows the device.
bool udisksKnows(const QString& name) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kUdisks).value()) {
        return false;
    }
    // Reading one property serves as the test: a device udisks has no object for is answered with
    // an error message instead of a reply.
    QDBusMessage call = QDBusMessage::createMethodCall(kUdisks, kUdisksBlocks + name, kProperties,
                                                       QStringLiteral("Get"));
    call << kBlock << QStringLiteral("Device");
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

QDBusMessage udisksCall(const QString& path, const QString& interface, const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kUdisks, path, interface, method);
    call << QVariantMap();
    return QDBusConnection::systemBus().call(call, QDBus::Block, kUdisksTimeoutMs);
}

QString udisksDriveOf(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(kUdisks, kUdisksBlocks + name, kProperties,
                                                       QStringLiteral("Get"));
    call << kBlock << QStringLiteral("Drive");
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return QString();
    }
    // Properties.Get wraps its answer in a variant, so the object path has to be unpacked twice:
    // out of the QDBusVariant, then out of the QVariant inside.
    const QVariant value = reply.arguments().at(0).value<QDBusVariant>().variant();
    return value.value<QDBusObjectPath>().path();
}

// Runs a util-linux command; its error output on failure.
bool runCommand(const QString& program, const QStringList& arguments, QString* error) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started or ran past the timeout.
    // Standard error may be empty in these cases, and errorString fills in.
    if (!process.waitForFinished(kCommandTimeoutMs) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (error->isEmpty()) {
            *error = process.errorString();
        }
        return false;
    }
    return true;
}

EjectStatus statusOfCommandError(const QString& text) {
    if (text.contains(QLatin1String("busy"), Qt::CaseInsensitive)) {
        return EjectStatus::Busy;
    }
    if (text.contains(QLatin1String("superuser"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("permission"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("not permitted"), Qt::CaseInsensitive)) {
        return EjectStatus::NotPermitted;
    }
    return EjectStatus::Failed;
}

QString deviceName(const QString& device) {
    return QFileInfo(device).fileName();
}

}  // namespace

LinuxOpticalDrives::LinuxOpticalDrives() = default;

LinuxOpticalDrives::LinuxOpticalDrives(Places places) : m_places(std::move(places)) {}

QStringList LinuxOpticalDrives::parseCdromInfo(const QByteArray& text) {
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("drive name:")) {
            continue;
        }
        // A line of "drive name:", two tabs, "sr1", a tab and "sr0" gives sr1 and sr0;
        // SkipEmptyParts drops the empty text before the leading tabs.
        const QString names = QString::fromLatin1(line.mid(line.indexOf(':') + 1));
        return names.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    return {};
}

QMap<QString, QString> LinuxOpticalDrives::parseMounts(const QByteArray& text) {
    QMap<QString, QString> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields.at(0).startsWith('/')) {
            continue;
        }
        mounts.insert(unescapeOctal(fields.at(0)), unescapeOctal(fields.at(1)));
    }
    return mounts;
}

QString LinuxOpticalDrives::unescapeLabel(const QString& name) {
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        // For "MY\x20DISC" the backslash is at index 2, hex 20 is 32, a blank, and i is moved to
        // 5, the last digit. An incomplete or non-hex escape is copied unchanged.
        if (name.at(i) == QLatin1Char('\\') && name.midRef(i + 1, 1) == QLatin1String("x") &&
            i + 3 < name.size()) {
            bool ok = false;
            const int value = name.midRef(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(QChar(value));
                i += 3;
                continue;
            }
        }
        out.append(name.at(i));
    }
    return out;
}

QStringList LinuxOpticalDrives::driveNames() const {
    QStringList names = parseCdromInfo(readAll(m_places.cdromInfo));
    const QStringList blocks =
        QDir(m_places.sysBlock).entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::System);
    for (const QString& block : blocks) {
        if (!names.contains(block)) {
            names.append(block);
        }
    }
    // sr2 before sr10: by the number after the letters.
    const auto number = [](const QString& name) {
        int digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit()) {
            --digits;
        }
        // "sr10" becomes ("sr", 10) and "sr2" becomes ("sr", 2); pairs compare the letters first,
        // then the number. A name without digits counts as 0.
        return std::make_pair(name.left(digits), name.mid(digits).toLongLong());
    };
    std::sort(names.begin(), names.end(),
              [&number](const QString& a, const QString& b) { return number(a) < number(b); });
    return names;
}

QString LinuxOpticalDrives::mountPointOf(const QString& device) const {
    const QString wanted = canonical(device);
    const QMap<QString, QString> mounts = parseMounts(readAll(m_places.mounts));
    QString found;
    for (auto it = mounts.cbegin(); it != mounts.cend(); ++it) {
        // Resolved paths let a link such as /dev/cdrom match the table's /dev/sr0. The loop does
        // not stop at a match, so with several matching keys the last in key order is taken.
        if (it.key() == device || canonical(it.key()) == wanted) {
            found = it.value();
        }
    }
    return found;
}

bool LinuxOpticalDrives::discPresent(const QString& device, const QString& name) const {
    // O_NONBLOCK lets the open succeed with no disc in the drive or the tray open.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        ::close(fd);
        // An answer from the driver is final, and only CDS_DISC_OK counts as a disc: an open tray
        // or a drive still getting ready gives false. A failed ioctl goes on to the size in sysfs.
        if (status >= 0) {
            return status == CDS_DISC_OK;
        }
    }
    // A device the user may not open: the kernel sizes the medium it sees.
    return readAll(m_places.sysBlock + QLatin1Char('/') + name + QStringLiteral("/size"))
               .trimmed()
               .toLongLong() > 0;
}

QString LinuxOpticalDrives::labelOf(const QString& device) const {
    const QString wanted = canonical(device);
    const QFileInfoList links =
        QDir(m_places.byLabel).entryInfoList(QDir::AllEntries | QDir::System);
    // The links run from label to device, so the search is backwards: each link is resolved and
    // compared with the device, and the link's own name is the label.
    for (const QFileInfo& link : links) {
        if (canonical(link.absoluteFilePath()) == wanted) {
            return unescapeLabel(link.fileName());
        }
    }
    return readIso9660Label(device);
}

QList<OpticalDrive> LinuxOpticalDrives::drives() {
    QList<OpticalDrive> drives;
    for (const QString& name : driveNames()) {
        OpticalDrive drive;
        drive.device = m_places.devices + QLatin1Char('/') + name;
        drive.mountPoint = mountPointOf(drive.device);
        // A mounted disc needs no probe: the || skips discPresent, and the device is not opened.
        drive.hasDisc = !drive.mountPoint.isEmpty() || discPresent(drive.device, name);
        if (drive.hasDisc) {
            drive.label = labelOf(drive.device);
        }
        drives.append(drive);
    }
    return drives;
}

QString LinuxOpticalDrives::mountDisc(const QString& device, QString* error) {
    QString mounted = mountPointOf(device);
    if (!mounted.isEmpty()) {
        return mounted;
    }
    QString reason;
    const QString name = deviceName(device);
    if (m_places.useUdisks && udisksKnows(name)) {
        const QDBusMessage reply =
            udisksCall(kUdisksBlocks + name, kFilesystem, QStringLiteral("Mount"));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            return reply.arguments().at(0).toString();
        }
        // Once udisks knows the device, its refusal is the final answer; the mount command is not
        // tried afterwards.
        reason = reply.errorMessage();
    } else if (runCommand(QStringLiteral("mount"), {device}, &reason)) {
        // mount(8) mounts what /etc/fstab allows the user.
        mounted = mountPointOf(device);
        // The command's output is not used for the mount point, so the table was read again. An
        // entry still missing counts as failure, here with an empty reason.
        if (!mounted.isEmpty()) {
            return mounted;
        }
    }
    qDebug("%s: %s: %s", Q_FUNC_INFO, qUtf8Printable(device), qUtf8Printable(reason));
    if (error != nullptr) {
        *error = reason;
    }
    return QString();
}

EjectResult LinuxOpticalDrives::unmount(const QString& device, const QString& mountPoint) {
    EjectResult result;
    // Ejected stands for success here, although just the file system is released; eject goes on to
    // the tray after this status.
    result.status = EjectStatus::Ejected;
    const QString name = deviceName(device);
    if (m_places.useUdisks && udisksKnows(name)) {
        const QDBusMessage reply =
            udisksCall(kUdisksBlocks + name, kFilesystem, QStringLiteral("Unmount"));
        // A disc unmounted by someone else since the table was read is already in the wanted
        // state, so NotMounted is no failure.
        if (reply.type() == QDBusMessage::ErrorMessage &&
            !reply.errorName().endsWith(QLatin1String(".NotMounted"))) {
            result.status = statusOfUdisksError(reply.errorName());
            result.detail = reply.errorMessage();
        }
        return result;
    }
    QString error;
    if (!runCommand(QStringLiteral("umount"), {mountPoint}, &error)) {
        result.status = statusOfCommandError(error);
        result.detail = error;
    }
    return result;
}

EjectResult LinuxOpticalDrives::eject(const QString& device) {
    const QString mountPoint = mountPointOf(device);
    if (!mountPoint.isEmpty()) {
        const EjectResult unmounted = unmount(device, mountPoint);
        if (unmounted.status != EjectStatus::Ejected) {
            qDebug("%s: %s stays mounted: %s", Q_FUNC_INFO, qUtf8Printable(device),
                   qUtf8Printable(unmounted.detail));
            return unmounted;
        }
    }
    const QString name = deviceName(device);
    if (m_places.useUdisks && udisksKnows(name)) {
        // udisks ejects drives, not block devices, so the object path of the drive is looked up
        // first. Without one, control falls through to ejectDevice.
        const QString drive = udisksDriveOf(name);
        if (!drive.isEmpty()) {
            const QDBusMessage reply = udisksCall(drive, kDrive, QStringLiteral("Eject"));
            EjectResult result;
            result.status = reply.type() == QDBusMessage::ErrorMessage
                                ? statusOfUdisksError(reply.errorName())
                                : EjectStatus::Ejected;
            result.detail = reply.errorMessage();
            return result;
        }
    }
    return ejectDevice(device);
}
