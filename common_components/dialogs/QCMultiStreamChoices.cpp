#include "QCMultiStreamChoices.h"

#include <QComboBox>
#include <QStringList>

#include "AVBased/profile.h"

namespace {

const char kOriginal[] = "original";
const char kAuto[] = "auto";

}  // namespace

QString QCMultiStreamChoices::StoredValue(Kind kind, const QString& choice) {
    const QString text = choice.trimmed();
    if (kind == VIDEO_SIZE) {
        if (text == QLatin1String(kOriginal)) {
            return QStringLiteral("0*0");
        }
        if (text == QLatin1String(kAuto)) {
            return QStringLiteral("-1*-1");
        }
    } else if (kind == VIDEO_FRAME_RATE || kind == VIDEO_BITRATE) {
        if (text == QLatin1String(kOriginal)) {
            return QStringLiteral("0");
        }
        if (text == QLatin1String(kAuto)) {
            return QStringLiteral("-1");
        }
    }
    return text;
}

QString QCMultiStreamChoices::ShownText(Kind kind, const QString& stored) {
    switch (kind) {
        case VIDEO_SIZE:
            if (stored == QLatin1String("0*0")) {
                return QLatin1String(kOriginal);
            }
            if (stored == QLatin1String("-1*-1")) {
                return QLatin1String(kAuto);
            }
            break;
        case VIDEO_FRAME_RATE:
            if (stored == QLatin1String("0")) {
                return QLatin1String(kOriginal);
            }
            if (stored == QLatin1String("-1")) {
                return QLatin1String(kAuto);
            }
            break;
        case VIDEO_BITRATE:
            if (stored == QLatin1String("-1")) {
                return QLatin1String(kAuto);
            }
            if (stored == QLatin1String("0")) {
                return QLatin1String(kOriginal);
            }
            if (stored == QLatin1String("1")) {
                return QStringLiteral("high quality");
            }
            if (stored == QLatin1String("2")) {
                return QStringLiteral("medium quality");
            }
            if (stored == QLatin1String("3")) {
                return QStringLiteral("low quality");
            }
            break;
        case AUDIO_CHANNELS:
            if (stored == QLatin1String("1")) {
                return QStringLiteral("Mono");
            }
            if (stored == QLatin1String("2")) {
                return QStringLiteral("Stereo");
            }
            if (stored == QLatin1String("6")) {
                return QStringLiteral("5.1 Channels");
            }
            if (stored == QLatin1String("8")) {
                return QStringLiteral("7.1 Channels");
            }
            break;
        default:
            break;
    }
    return stored;
}

void QCMultiStreamChoices::FillComboBox(Kind kind, AVBased::IProfileChoices* choices,
                                        QComboBox* box, const QString& current) {
    const char* values = choices != nullptr ? choices->GetValues() : nullptr;
    const QStringList items = QString::fromUtf8(values != nullptr ? values : "")
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    box->clear();
    box->setEnabled(true);
    int selected = -1;
    for (const QString& item : items) {
        const QString stored = StoredValue(kind, item);
        if (selected < 0 && stored == current) {
            selected = box->count();
        }
        box->addItem(ShownText(kind, stored), stored);
    }
    if (selected < 0 && choices != nullptr) {
        selected = choices->GetDefaultIndex();
    }
    if (selected < 0 || selected >= box->count()) {
        selected = box->count() > 0 ? 0 : -1;
    }
    box->setCurrentIndex(selected);
}

QString QCMultiStreamChoices::ComboValue(const QComboBox* box, const QString& fallback) {
    if (box->currentIndex() < 0) {
        return fallback;
    }
    return box->currentData().toString();
}
