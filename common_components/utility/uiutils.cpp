#include "uiutils.h"

#include <QDir>
#include <QFile>

#include "CEventFilter.h"
#include "filemanager.h"
#include "sizetexts.h"
#include "sysutils_path.h"

QString removeTrailingSeparator(QString path) {
    path = QDir::toNativeSeparators(path);
    if (path.size() > 1 && path.endsWith(QDir::separator())) {
        path.chop(1);
    }
    return path;
}

QString appendTrailingSeparator(QString path) {
    path = QDir::toNativeSeparators(path);
    if (!path.endsWith(QDir::separator())) {
        path += QDir::separator();
    }
    return path;
}

QString formatSizeParts(qint64 bytes) {
    if (bytes <= 0) {
        return QStringLiteral("");
    }
    return Tarvo::Utililty_Qt::sizeToString(quint64(bytes));
}

QString formatByteSize(quint64 bytes) {
    if (bytes > (quint64(1) << 10)) {
        return byteSizeToString(bytes);
    }
    return QString::number(bytes) + QStringLiteral(" B");
}

void revealInExplorer(const QString& folder, const QString& fileName) {
    if (!TarvoBased::directory_exists(folder.toUtf8().constData())) {
        return;
    }
    const QString base = appendTrailingSeparator(folder);
    const QString file = QDir::toNativeSeparators(base + fileName);
    const bool select = !fileName.isEmpty() && QFile::exists(file);
    fileManager().show(base, select ? file : QString());
}

QStringList extensionsFromFilter(const QString& filter) {
    QStringList result;
    for (const QString& part : filter.split(QStringLiteral(";;"))) {
        const int open = part.indexOf(QLatin1Char('('));
        const int close = part.indexOf(QLatin1Char(')'));
        // Without a pair of parentheses the whole part is looked at.
        const QString inside =
            open >= 0 && close > open ? part.mid(open + 1, close - open - 1) : part;
        for (const QString& word : inside.split(QLatin1Char(' '))) {
            const int star = word.indexOf(QStringLiteral("*."));
            if (star < 0) {
                continue;
            }
            const QString extension = QString(word).remove(star, 2);
            if (!result.contains(extension)) {
                result.append(extension);
            }
        }
    }
    return result;
}

void makeWindowDraggable(QObject* widget) {
    CEventFilter::instance()->addDragWidget(widget);
}

void applyRoundedMask(QObject* widget, int radius) {
    CEventFilter::instance()->setRoundedMask(widget, radius);
}
