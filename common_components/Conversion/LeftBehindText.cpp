/*
 * Turns the list of paths that sweeps left into the text a user reads. describe sorts the entries
 * by reason: unproven and unrecorded paths are gathered into one paragraph per reason, while a
 * finished part gets a paragraph of its own. The helpers that show a path raise one flag, owned by
 * describe and passed down by pointer, when a path is hidden. The hint about hidden files depends
 * on that flag, so it is decided after the other paragraphs are built.
 */
#include "LeftBehindText.h"

namespace {

using Why = TarvoBased::LeftWork::Why;

// The part of the path with the first leading dot decides: Itself when that is the last part,
// InFolder when it comes earlier. A hidden file in a hidden folder therefore counts as InFolder.
enum class Hidden { No, Itself, InFolder };

// Whether a file manager hides path: its own name or the name of a folder
// above it begins with a dot.
Hidden hiddenAs(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        // The parts "." and ".." are steps in a path, not hidden names. For "/home/u/.cache/x.mp4"
        // the match is at index 2 while the last index is 3, which gives InFolder.
        if (parts.at(i).startsWith(QLatin1Char('.')) && parts.at(i) != QLatin1String(".") &&
            parts.at(i) != QLatin1String("..")) {
            return i == parts.size() - 1 ? Hidden::Itself : Hidden::InFolder;
        }
    }
    return Hidden::No;
}

// path quoted, marked where a file manager hides it; anyHidden set then.
QString shownPath(const QString& path, bool* anyHidden) {
    QString one = QStringLiteral("\"%1\"").arg(path);
    const Hidden hidden = hiddenAs(path);
    if (hidden == Hidden::Itself) {
        one += LeftBehindText::tr(" (hidden)", "（隐藏）");
    } else if (hidden == Hidden::InFolder) {
        one += LeftBehindText::tr(" (in a hidden folder)", "（位于隐藏文件夹中）");
    }
    *anyHidden = *anyHidden || hidden != Hidden::No;
    return one;
}

// The first named of paths shown, the others counted.
QString shownList(const QStringList& paths, int named, bool* anyHidden) {
    QStringList shown;
    for (const QString& path : paths) {
        // A path past the limit is not shown but still tested, so that the hint appears even when
        // the hidden path is among those counted.
        if (shown.size() >= named) {
            *anyHidden = *anyHidden || hiddenAs(path) != Hidden::No;
            continue;
        }
        shown.append(shownPath(path, anyHidden));
    }
    QString list = shown.join(QStringLiteral(", "));
    // With five paths and named 3, three are shown and the text ends in "and 2 more". With
    // describe's default of INT_MAX nothing is left to count.
    if (paths.size() > shown.size()) {
        list = LeftBehindText::tr("%1 and %2 more", "%1 以及另外 %2 个")
                   .arg(list)
                   .arg(paths.size() - shown.size());
    }
    return list;
}

// For lists given whole: there is no limit and no hidden mark, so a dot name in them does not
// bring on the hint.
QString quotedList(const QStringList& paths) {
    QStringList quoted;
    for (const QString& path : paths) {
        quoted.append(QStringLiteral("\"%1\"").arg(path));
    }
    return quoted.join(QStringLiteral(", "));
}

QString unprovenText(const QStringList& paths, int named, bool* anyHidden) {
    QString text = LeftBehindText::tr("Left in place, not removed: %1.", "未删除，保留在原处：%1。")
                       .arg(shownList(paths, named, anyHidden));
    text += QLatin1Char(' ');
    // The wording follows the number of paths left, not the number shown: three paths with named 1
    // still read as "them".
    if (paths.size() == 1) {
        text += LeftBehindText::tr(
            "A conversion that was stopped before (the program killed or crashed) left it "
            "unfinished, and nothing shows it is still its own (its drive keeps no mark "
            "that tells it from files made since, it holds other files, or the conversion "
            "was stopped the instant it made it). Remove it yourself if you do not need it.",
            "这是之前被中止的转换（程序被结束或崩溃）留下的未完成文件，无法确认它仍属于本程序"
            "（其所在磁盘不记录可区分文件的标记，其中有其他文件，或转换恰在创建它时被中止）。"
            "如不需要，请自行删除。");
    } else {
        text += LeftBehindText::tr(
            "A conversion that was stopped before (the program killed or crashed) left them "
            "unfinished, and nothing shows they are still its own (their drive keeps no "
            "mark that tells them from files made since, they hold other files, or it was "
            "stopped the instant it made them). Remove them yourself if you do not need "
            "them.",
            "这些是之前被中止的转换（程序被结束或崩溃）留下的未完成文件，无法确认它们仍属于"
            "本程序（其所在磁盘不记录可区分文件的标记，其中有其他文件，或转换恰在创建它们时"
            "被中止）。如不需要，请自行删除。");
    }
    return text;
}

QString finishedPartText(const LeftBehind::Told& told, bool* anyHidden) {
    // The three strings go in by one arg call, which fills the places in a single pass, so a path
    // that itself holds %2 stays as it is.
    return LeftBehindText::tr(
               "Kept: %1, the finished part \"%2\" of an output split into parts. The "
               "conversion was stopped while its parts took their names; parts not at their "
               "names: %3. Give it its name yourself, or remove it if you do not need it.",
               "已保留：%1，即分段输出的已完成分段 \"%2\"。"
               "转换在各分段命名时被中止；未在其名称处的分段：%3。"
               "请自行为其命名，如不需要则将其删除。")
        .arg(shownPath(told.path, anyHidden), told.partName, quotedList(told.missing));
}

QString unrecordedText(const QStringList& paths, const QStringList& unreadable, int named,
                       bool* anyHidden) {
    const QString list = shownList(paths, named, anyHidden);
    if (paths.size() == 1) {
        return LeftBehindText::tr(
                   "Left in place, not removed: %1. It is named as this program names its "
                   "unfinished files, and no record of its conversions notes it: %2 cannot "
                   "be read as such a record. Remove it yourself if you do not need it.",
                   "未删除，保留在原处：%1。它的名称与本程序的未完成文件相同，"
                   "但本程序的转换记录中没有它：%2 无法作为记录读取。如不需要，请自行删除。")
            .arg(list, quotedList(unreadable));
    }
    return LeftBehindText::tr(
               "Left in place, not removed: %1. They are named as this program names its "
               "unfinished files, and no record of its conversions notes them: %2 cannot be "
               "read as such a record. Remove them yourself if you do not need them.",
               "未删除，保留在原处：%1。它们的名称与本程序的未完成文件相同，"
               "但本程序的转换记录中没有它们：%2 无法作为记录读取。如不需要，请自行删除。")
        .arg(list, quotedList(unreadable));
}

}  // namespace

// The limit applies to each gathered group by itself: with named 2, three unproven and three
// unrecorded paths give two named and one counted in either paragraph. Finished parts are not
// limited by it. An empty told gives an empty text.
QString LeftBehindText::describe(const QList<LeftBehind::Told>& told, int named) {
    QStringList unproven;
    QStringList unrecorded;
    QStringList unreadable;
    for (const LeftBehind::Told& one : told) {
        if (one.why == Why::Unproven) {
            unproven.append(one.path);
        } else if (one.why == Why::Unrecorded) {
            unrecorded.append(one.path);
            // Several paths may name the same unreadable record; the paragraph they share lists it
            // once, in the order first met.
            for (const QString& record : one.unreadable) {
                if (!unreadable.contains(record)) {
                    unreadable.append(record);
                }
            }
        }
    }
    bool anyHidden = false;
    QStringList texts;
    if (!unproven.isEmpty()) {
        texts.append(unprovenText(unproven, named, &anyHidden));
    }
    // Finished parts are not merged, since the name to take and the missing parts can differ from
    // one to the next.
    for (const LeftBehind::Told& one : told) {
        if (one.why == Why::FinishedPart) {
            texts.append(finishedPartText(one, &anyHidden));
        }
    }
    if (!unrecorded.isEmpty()) {
        texts.append(unrecordedText(unrecorded, unreadable, named, &anyHidden));
    }
    if (anyHidden) {
        texts.append(tr("A name that begins with a dot is hidden: a file manager shows it once "
                        "told to show hidden files (Ctrl+H in most).",
                        "以点开头的名称是隐藏的：让文件管理器显示隐藏文件后即可看到（多数文件管理器按 "
                        "Ctrl+H）。"));
    }
    return texts.join(QStringLiteral("\n\n"));
}

// Takes the paths whatever their reason, without quotes, marks or limit; a path told twice appears
// twice.
QString LeftBehindText::paths(const QList<LeftBehind::Told>& told) {
    QStringList all;
    for (const LeftBehind::Told& one : told) {
        all.append(one.path);
    }
    return all.join(QLatin1Char('\n'));
}
