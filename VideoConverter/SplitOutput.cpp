#include "SplitOutput.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <limits>

namespace SplitOutput {

namespace {

// The final ".<suffix>" of the file name in path; empty when it has none.
QString finalExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString withoutFinalExtension(const QString& text, const QString& extension) {
    return text.left(text.size() - extension.size());
}

bool toMilliseconds(const QString& text, int* ms) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 ||
        value > static_cast<double>(std::numeric_limits<int>::max())) {
        return false;
    }
    *ms = static_cast<int>(value);
    return true;
}

}  // namespace

QString partFolder(const QString& outputPath) {
    return withoutFinalExtension(outputPath, finalExtension(outputPath));
}

QString partName(const QString& outputPath, int number) {
    const QString extension = finalExtension(outputPath);
    return withoutFinalExtension(QFileInfo(outputPath).fileName(), extension) +
           QStringLiteral("_Part") + QString::number(number);
}

QString partPath(const QString& outputPath, int number) {
    return partFolder(outputPath) + QLatin1Char('/') + partName(outputPath, number) +
           finalExtension(outputPath);
}

bool parseSegment(const QString& text, int* startMs, int* endMs) {
    const QStringList halves = text.split(QLatin1Char('-'));
    int start = 0;
    int end = 0;
    if (halves.size() != 2 || !toMilliseconds(halves.at(0), &start) ||
        !toMilliseconds(halves.at(1), &end)) {
        return false;
    }
    *startMs = start;
    *endMs = end;
    return true;
}

}  // namespace SplitOutput
