#include "ImportFailures.h"

#include "CAppSettings.h"

namespace {

const QString kLineBreak = QStringLiteral("\n");
// Between two quoted names of the unreadable and protected blocks.
const QString kQuotedSeparator = QStringLiteral("\"  ,  \"");
// After the quoted names.
const QString kBlockEnd = QStringLiteral("\n \n");
// Between two names of the unrecognised block.
const QString kNameSeparator = QStringLiteral(",  ");

}  // namespace

bool ImportFailures::isEmpty() const {
    return unreadable.isEmpty() && protectedFiles.isEmpty() && unrecognised.isEmpty();
}

QString ImportFailures::text(int productKind) const {
    // Every place marker is filled in one pass, so that a name holding a
    // marker stays as it is.
    QString text;
    if (!unreadable.isEmpty()) {
        text += tr("The following %1 video(s) can not be read temporarily : %2\"%3\"%4",
                   "以下 %1 个视频暂时无法读取：%2\"%3\"%4")
                    .arg(QString::number(unreadable.size()), kLineBreak,
                         unreadable.join(kQuotedSeparator), kBlockEnd);
    }
    if (!protectedFiles.isEmpty()) {
        text += tr("\nDRM protected files can not be loaded to the software. The following %1 "
                   "DRM file(s) can not be imported : %2\"%3\"%4",
                   "\n受DRM保护的文件无法载入本软件。以下 %1 个DRM文件无法导入：%2\"%3\"%4")
                    .arg(QString::number(protectedFiles.size()), kLineBreak,
                         protectedFiles.join(kQuotedSeparator), kBlockEnd);
    }
    if (!unrecognised.isEmpty()) {
        QString block;
        if (productKind == kVideo) {
            block =
                tr("\nThe following %1 files can't be recognized.The mentioned video "
                   "files:%2%2%3.",
                   "\n以下 %1 个文件无法识别。涉及的视频文件：%2%2%3。");
        } else if (productKind == kUltimate) {
            block = tr(
                "\nThe following %1 files can't be imported. Please choose ISO/IFO option "
                "to add files.The mentioned video files:%2%2%3.",
                "\n以下 %1 个文件无法导入。请选择 ISO/IFO 选项添加文件。涉及的视频文件：%2%2%3。");
        }
        if (!block.isEmpty()) {
            text += block.arg(QString::number(unrecognised.size()), kLineBreak,
                              unrecognised.join(kNameSeparator));
        }
    }
    return text;
}
