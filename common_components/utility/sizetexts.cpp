/*
 * Turns sizes, durations and the current time into texts, and cleans file names. The two size
 * functions differ on purpose of use: sizeToString cuts its decimals and translates the unit,
 * while byteSizeToString rounds and keeps fixed English units.
 */
#include "sizetexts.h"

#include <QDateTime>
#include <QDebug>
#include <QObject>
#include <QRegExp>

namespace {

constexpr quint64 kKilo = quint64(1) << 10;
constexpr quint64 kMega = quint64(1) << 20;
constexpr quint64 kGiga = quint64(1) << 30;

// value / unit with two decimals, cut rather than rounded so that a size
// never reads as a full unit more than it is.
QString twoDecimals(quint64 value, quint64 unit) {
    const quint64 whole = value / unit;
    // 1536 bytes in KB: the rest 512 * 100 / 1024 gives 50, so "1.50". The rest is below the unit,
    // at most 2^30 here, so the product fits easily.
    const quint64 hundredths = (value % unit) * 100 / unit;
    // Padded to two digits: 1074 bytes have 4 hundredths and must read "1.04", not "1.4".
    return QStringLiteral("%1.%2").arg(whole).arg(hundredths, 2, 10, QLatin1Char('0'));
}

QString twoDigits(unsigned int value) {
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

}  // namespace

namespace Tarvo {
namespace Utililty_Qt {

QString sizeToString(quint64 size) {
    // These parts only choose the unit and go to the log; the number shown is worked out from the
    // whole size.
    const quint64 bytes = size % kKilo;
    const quint64 kBytes = (size / kKilo) % 1024;
    const quint64 mBytes = (size / kMega) % 1024;
    const quint32 gBytes = static_cast<quint32>(size / kGiga);
    QString text;
    if (gBytes != 0) {
        text = twoDecimals(size, kGiga) + QObject::tr("GB", "GB");
    } else if (mBytes != 0) {
        text = twoDecimals(size, kMega) + QObject::tr("MB", "兆字节");
    } else if (kBytes != 0) {
        text = twoDecimals(size, kKilo) + QObject::tr("KB", "千字节");
    } else if (bytes != 0) {
        text = QString::number(bytes) + QObject::tr("B", "字节");
    }
    qDebug() << Q_FUNC_INFO << "aSize = " << size << "bytes = " << bytes << "kBytes = " << kBytes
             << "mBytes = " << mBytes << "gBytes = " << gBytes << "fileSize = " << text;
    return text;
}

}  // namespace Utililty_Qt
}  // namespace Tarvo

QString byteSizeToString(quint64 bytes) {
    // The comparison is strict, so exactly 1048576 bytes read "1024.00 KB". Rounding gives 1048575
    // bytes the same text.
    if (bytes > kGiga) {
        return QString::number(double(bytes) / double(kGiga), 'f', 2) + QStringLiteral(" GB");
    }
    if (bytes > kMega) {
        return QString::number(double(bytes) / double(kMega), 'f', 2) + QStringLiteral(" MB");
    }
    if (bytes > kKilo) {
        return QString::number(double(bytes) / double(kKilo), 'f', 2) + QStringLiteral(" KB");
    }
    return QString::number(double(bytes), 'f', 2) + QStringLiteral(" B");
}

QString secondsToTimeString(unsigned int seconds) {
    // 3725 seconds give "01:02:05"; 360000 give "100:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(twoDigits(seconds / 3600), twoDigits((seconds % 3600) / 60), twoDigits(seconds % 60));
}

QString timeStampedFileName(QString name, QString extension, QString separator) {
    name.remove(QLatin1Char('.') + extension, Qt::CaseSensitive);
    // separator becomes part of the date format, so letters such as "h" or "s" in it would be
    // replaced by time values; "_" and "-" pass unchanged.
    const QString stamp = QDateTime::currentDateTime().toString(
        QStringLiteral("yyyyMMdd") + separator + QStringLiteral("hhmmss"));
    return name + stamp + QLatin1Char('.') + extension;
}

QString removeIllegalFileNameChars(const QString& name) {
    static const QRegExp illegal(QStringLiteral("[/\\\\<>\\*?:\"\\|]"));
    QString cleaned = name;
    // The characters are dropped without a substitute: "a:b" becomes "ab", and a name made up of
    // nothing else comes back empty.
    cleaned.remove(illegal);
    return cleaned;
}
