#include "ImportNaming.h"

#include <string>

#include "sysutils_path.h"
#include "sysutils_string.h"

QString chapterDestName(const QString& fileBaseName, const QString& chapterName) {
    std::string stem = TarvoBased::change_file_ext(chapterName.toUtf8().toStdString(), "");
    const int bracket = TarvoBased::find_string(stem, 0, "[");
    if (bracket >= 0) {
        stem = TarvoBased::left_string(stem, static_cast<unsigned>(bracket));
    }
    return fileBaseName + QLatin1Char('_') + QString::fromStdString(stem);
}
