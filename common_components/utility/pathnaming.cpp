/*
 * Finds output names that are still free by trying candidates and counting up until one is not
 * taken. makePath first shortens the wanted name to what the destination's file system takes, then
 * rebuilds it from orgName, a number and the extension for as long as the disk or the caller's
 * promised function claims it. uniqueIsoFileName does the same for disc images with a separator of
 * the caller's choice. Names are measured in UTF-8 bytes, not in characters.
 */
#include "pathnaming.h"

#include <climits>

#include <sys/stat.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "sysutils_path.h"

namespace {

// Any entry, a dangling link included, occupies the name.
bool nameTaken(const std::string& path) {
    struct stat info;
    // lstat looks at the link itself; stat would report a dangling one as missing.
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

// From the last "." of the file name, dot included; "" when it has none.
std::string fileExtension(const std::string& path) {
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    const std::string::size_type slash = path.rfind('/');
    // A dot before the last "/" belongs to a folder: "/a.b/c" has no extension.
    if (slash != std::string::npos && slash > dot) {
        return std::string();
    }
    return path.substr(dot);
}

// The absolute folder of path with a trailing "/".
std::string folderOf(const std::string& path) {
    QString folder = QFileInfo(QString::fromUtf8(path.c_str())).absolutePath();
    // The root folder already ends with "/" and must not get a second one.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder.toUtf8().toStdString();
}

// orgName + "(number)", orgName cut so that with extension it fits limit.
QString numberedName(const std::string& orgName, qlonglong number, const std::string& extension,
                     std::size_t limit) {
    const std::string tail = "(" + std::to_string(number) + ")";
    // With a limit of 255, "(12)" and ".mp4" take 8 bytes and leave 247 for orgName. The sizes are
    // unsigned, so the comparison below keeps the subtraction from wrapping round when nothing is
    // left.
    const std::size_t fixed = tail.size() + extension.size();
    return QString::fromStdString(TarvoBased::cut_utf8(orgName, limit > fixed ? limit - fixed : 1) +
                                  tail);
}

// destination with its last name cut before its extension where it is
// longer than limit; its folder part stays as written.
std::string fitLastName(const std::string& destination, std::size_t limit) {
    const std::string::size_type slash = destination.rfind('/');
    const std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    return destination.substr(0, start) +
           TarvoBased::fit_file_name(destination.substr(start), limit);
}

}  // namespace

std::string makePath(const char* orgNameUTF8, const char* dstPathUTF8) {
    return makePath(orgNameUTF8, dstPathUTF8, {});
}

std::string makePath(const char* orgNameUTF8, const char* dstPathUTF8,
                     const std::function<bool(const std::string&)>& promised) {
    const char* orgText = orgNameUTF8 ? orgNameUTF8 : "";
    const std::string wanted = dstPathUTF8 ? dstPathUTF8 : "";
    qDebug("%s: %s, %s, %s", Q_FUNC_INFO,
           "makePath(const char *orgNameUTF8, const char *dstPathUTF8)", orgText, wanted.c_str());

    // Cutting the last name leaves the folder as it is, so this limit also holds for the numbered
    // names below.
    const std::size_t limit = TarvoBased::name_max(folderOf(wanted));
    const std::string destination = fitLastName(wanted, limit);
    const std::string extension = fileExtension(destination);
    const QString org = QString::fromUtf8(orgText);
    // Ends before the last dot, where fileExtension starts: "a.b.mp4" splits into "a.b" and
    // ".mp4".
    QString name = QFileInfo(QString::fromUtf8(destination.c_str())).completeBaseName();
    qlonglong count = 0;

    std::string result = destination;
    // With orgName "clip" and "/v/clip.mp4" taken, the first pass gives "clip(0)"; that name has
    // "(" right after "clip", so the next pass reads 0 and gives "clip(1)". Starting from
    // "clip(7).mp4" the first candidate is "clip(8)".
    while (nameTaken(result) || (promised && promised(result))) {
        if (name.size() <= org.size() || name.at(org.size()) != QLatin1Char('(')) {
            name = numberedName(orgText, count, extension, limit);
            // Needed when orgName had to be cut: the new name then has no "(" at orgName's full
            // length, so each pass comes back to this branch and count alone moves the number on.
            ++count;
        } else {
            const int open = name.lastIndexOf(QLatin1Char('('));
            const int close = name.lastIndexOf(QLatin1Char(')'));
            // Text that is no number reads as 0, so "clip(a)" is followed by "clip(1)".
            const qlonglong number = name.mid(open + 1, close - open - 1).toLongLong();
            // Adding 1 to LLONG_MAX would overflow a signed number, which is undefined; numbering
            // starts again at 0.
            const qlonglong next = number < LLONG_MAX ? number + 1 : 0;
            name = numberedName(orgText, next, extension, limit);
        }
        result = folderOf(destination) + name.toUtf8().toStdString() + extension;
    }
    return result;
}

int fileNameLimit(const QString& folder) {
    return static_cast<int>(TarvoBased::name_max(folder.toUtf8().toStdString()));
}

QString cutToUtf8Bytes(const QString& text, int bytes) {
    // A negative count would turn into a huge size_t in the cast below and cut nothing.
    if (bytes <= 0) {
        return QString();
    }
    return QString::fromStdString(
        TarvoBased::cut_utf8(text.toUtf8().toStdString(), static_cast<std::size_t>(bytes)));
}

QString uniqueIsoFileName(QString separator, QString path) {
    QString result = path;
    const QString base = QString(path).remove(QStringLiteral(".iso"), Qt::CaseSensitive);
    const QStringList pieces = separator.split(QLatin1Char('|'));
    for (int i = 1; QFile(result).exists(); ++i) {
        if (separator.size() == 1) {
            result = base + separator + QString::number(i) + QStringLiteral(".iso");
        } else {
            // value() gives an empty text for a missing piece, so a longer separator without "|"
            // goes before the number: "--" gives disc--1.iso.
            result = base + pieces.value(0) + QString::number(i) + pieces.value(1) +
                     QStringLiteral(".iso");
        }
    }
    return result;
}
