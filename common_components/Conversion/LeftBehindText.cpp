#include "LeftBehindText.h"

namespace {

enum class Hidden { No, Itself, InFolder };

// Whether a file manager hides path: its own name or the name of a folder
// above it begins with a dot.
Hidden hiddenAs(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i).startsWith(QLatin1Char('.')) && parts.at(i) != QLatin1String(".") &&
            parts.at(i) != QLatin1String("..")) {
            return i == parts.size() - 1 ? Hidden::Itself : Hidden::InFolder;
        }
    }
    return Hidden::No;
}

}  // namespace

QString LeftBehindText::describe(const QStringList& paths, int named) {
    QStringList shown;
    bool anyHidden = false;
    for (const QString& path : paths) {
        const Hidden hidden = hiddenAs(path);
        anyHidden = anyHidden || hidden != Hidden::No;
        if (shown.size() >= named) {
            continue;
        }
        QString one = QStringLiteral("\"%1\"").arg(path);
        if (hidden == Hidden::Itself) {
            one += tr(" (hidden)", "（隐藏）");
        } else if (hidden == Hidden::InFolder) {
            one += tr(" (in a hidden folder)", "（位于隐藏文件夹中）");
        }
        shown.append(one);
    }
    QString list = shown.join(QStringLiteral(", "));
    if (paths.size() > shown.size()) {
        list = tr("%1 and %2 more", "%1 以及另外 %2 个").arg(list).arg(paths.size() - shown.size());
    }
    QString text = tr("Left in place, not removed: %1.", "未删除，保留在原处：%1。").arg(list);
    text += QLatin1Char(' ');
    if (paths.size() == 1) {
        text +=
            tr("A conversion that was stopped before (the program killed or crashed) left it "
               "unfinished, and nothing shows it is still its own (its drive keeps no mark "
               "that tells it from files made since, it holds other files, or the conversion "
               "was stopped the instant it made it). Remove it yourself if you do not need it.",
               "这是之前被中止的转换（程序被结束或崩溃）留下的未完成文件，无法确认它仍属于本程序"
               "（其所在磁盘不记录可区分文件的标记，其中有其他文件，或转换恰在创建它时被中止）。"
               "如不需要，请自行删除。");
    } else {
        text +=
            tr("A conversion that was stopped before (the program killed or crashed) left them "
               "unfinished, and nothing shows they are still its own (their drive keeps no "
               "mark that tells them from files made since, they hold other files, or it was "
               "stopped the instant it made them). Remove them yourself if you do not need "
               "them.",
               "这些是之前被中止的转换（程序被结束或崩溃）留下的未完成文件，无法确认它们仍属于"
               "本程序（其所在磁盘不记录可区分文件的标记，其中有其他文件，或转换恰在创建它们时"
               "被中止）。如不需要，请自行删除。");
    }
    if (anyHidden) {
        text += QLatin1Char(' ');
        text +=
            tr("A name that begins with a dot is hidden: a file manager shows it once told to "
               "show hidden files (Ctrl+H in most).",
               "以点开头的名称是隐藏的：让文件管理器显示隐藏文件后即可看到（多数文件管理器按 "
               "Ctrl+H）。");
    }
    return text;
}
