#include "ImportFailures.h"

#include <QFileInfo>

#include "CAppSettings.h"

namespace {

// Phrases of the AV manager's reasons for the cases told in the user's
// words.
const char kIndexMissing[] = "index (moov atom) is missing";
const char kNotMedia[] = "is not a media file";

// The files of a DVD's VIDEO_TS folder that are not media of their own.
bool isDvdNavigationFile(const QString& name) {
    const QString suffix = QFileInfo(name).suffix();
    return suffix.compare(QLatin1String("ifo"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("bup"), Qt::CaseInsensitive) == 0;
}

// One line of a block: the quoted name and why.
QString line(const QString& name, const QString& reason) {
    return QLatin1Char('"') + name + QStringLiteral("\": ") + reason + QLatin1Char('\n');
}

}  // namespace

void ImportFailures::addUnreadable(const QString& path, const QString& engineText) {
    const QFileInfo info(path);
    QString reason;
    if (!info.exists()) {
        reason = tr("the file does not exist", "文件不存在");
    } else if (!info.isReadable()) {
        reason = tr("the file may not be read (no permission)", "没有读取该文件的权限");
    } else if (info.size() == 0) {
        reason = tr("the file is empty", "文件是空的");
    } else if (engineText.contains(QLatin1String(kIndexMissing))) {
        reason =
            tr("its index is missing: the file is probably incomplete", "缺少索引：文件可能不完整");
    } else if (engineText.contains(QLatin1String(kNotMedia))) {
        reason = tr("it is not a media file", "不是媒体文件");
    } else if (!engineText.isEmpty()) {
        // The manager names the file by its whole path; the line names it
        // already.
        reason = engineText;
        reason.replace(QLatin1Char('"') + path + QLatin1Char('"'), tr("it", "它"));
    } else {
        reason = tr("its streams cannot be read", "无法读取其中的流");
    }
    unreadable.append({info.fileName(), reason});
}

void ImportFailures::addProgram(const QString& path) {
    unreadable.append(
        {QFileInfo(path).fileName(), tr("a program, not a media file", "是程序，不是媒体文件")});
}

bool ImportFailures::isEmpty() const {
    return unreadable.isEmpty() && protectedFiles.isEmpty() && unrecognised.isEmpty();
}

QString ImportFailures::summary() const {
    const int count = unreadable.size() + protectedFiles.size() + unrecognised.size();
    return tr("Import Error", "导入错误") + QStringLiteral("<br><br>") +
           tr("%1 file(s) could not be imported. The details name each file and why.",
              "%1 个文件无法导入。详细信息列出了每个文件及其原因。")
               .arg(count);
}

QString ImportFailures::text(int productKind) const {
    QStringList blocks;
    if (!unreadable.isEmpty()) {
        QString block = tr("The following %1 file(s) cannot be read:", "以下 %1 个文件无法读取：")
                            .arg(unreadable.size()) +
                        QLatin1Char('\n');
        for (const Unreadable& failure : unreadable) {
            block += line(failure.name, failure.reason);
        }
        blocks.append(block);
    }
    if (!protectedFiles.isEmpty()) {
        QString block = tr("The following %1 file(s) are DRM protected and cannot be imported:",
                           "以下 %1 个文件受DRM保护，无法导入：")
                            .arg(protectedFiles.size()) +
                        QLatin1Char('\n');
        for (const QString& name : protectedFiles) {
            block += line(name, tr("DRM protected", "受DRM保护"));
        }
        blocks.append(block);
    }
    if (!unrecognised.isEmpty()) {
        QString block = tr("The following %1 file(s) are not in a format the program imports:",
                           "以下 %1 个文件的格式不受本程序支持：")
                            .arg(unrecognised.size()) +
                        QLatin1Char('\n');
        for (const QString& name : unrecognised) {
            const QString suffix = QFileInfo(name).suffix();
            QString reason;
            if (isDvdNavigationFile(name) && productKind != kVideo) {
                reason = tr("a file of a DVD: load the disc with Load IFO/ISO",
                            "是DVD中的文件：请用“加载 IFO/ISO”加载光盘");
            } else if (suffix.isEmpty()) {
                reason = tr("a file without an extension is not taken", "没有扩展名的文件不能导入");
            } else {
                reason = tr("%1 is not a video or audio format the program imports",
                            "%1 不是本程序可导入的视频或音频格式")
                             .arg(suffix.toUpper());
            }
            block += line(name, reason);
        }
        blocks.append(block);
    }
    return blocks.join(QLatin1Char('\n'));
}
