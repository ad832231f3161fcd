#include "CAppSettings.h"
#include "ImportFailures.h"

namespace {

// Between the quoted names of the unreadable and protected blocks.
const char kQuotedSeparator[] = "\"  ,  \"";
const char kPlainSeparator[] = ",  ";

}  // namespace

bool ImportFailures::isEmpty() const {
    return unreadable.isEmpty() && protectedFiles.isEmpty() && unrecognised.isEmpty();
}

QString ImportFailures::text(int productKind) const {
    const QString lineBreak = QStringLiteral("\n");
    const QString blockEnd = QStringLiteral("\n \n");
    QString out;
    if (!unreadable.isEmpty()) {
        out += tr("The following %1 video(s) can not be read temporarily : %2\"%3\"%4",
                  "以下 %1 个视频暂时无法读取 : %2\"%3\"%4")
                   .arg(QString::number(unreadable.size()), lineBreak,
                        unreadable.join(QLatin1String(kQuotedSeparator)), blockEnd);
    }
    if (!protectedFiles.isEmpty()) {
        out += tr("\nDRM protected files can not be loaded to the software. The following %1 DRM "
                  "file(s) can not be imported : %2\"%3\"%4",
                  "\n受DRM保护的文件无法载入本软件。以下 %1 个DRM文件无法导入 : %2\"%3\"%4")
                   .arg(QString::number(protectedFiles.size()), lineBreak,
                        protectedFiles.join(QLatin1String(kQuotedSeparator)), blockEnd);
    }
    if (!unrecognised.isEmpty()) {
        const QString count = QString::number(unrecognised.size());
        const QString names = unrecognised.join(QLatin1String(kPlainSeparator));
        if (productKind == kUltimate) {
            out += tr("\nThe following %1 files can't be imported. Please choose ISO/IFO option to "
                      "add files.The mentioned video files:%2%2%3.",
                      "\n以下 %1 个文件无法导入。请选择ISO/IFO选项添加文件。所述视频文件:%2%2%3。")
                       .arg(count, lineBreak, names);
        } else {
            out +=
                tr("\nThe following %1 files can't be recognized.The mentioned video files:%2%2%3.",
                   "\n以下 %1 个文件无法识别。所述视频文件:%2%2%3。")
                    .arg(count, lineBreak, names);
        }
    }
    return out;
}
