/*
 * Reads editor texts and default list items as profile numbers. The parse functions try the option
 * names first, since a name stands for a code, and then a number; they write their outputs only
 * after the last check, so a refused text leaves the caller's values alone. The readers of default
 * items know just the English words and apply no limits. The channel rules and the picture index
 * are plain lookups on their arguments.
 */
#include "profileValueText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtMath>
#include <climits>

#include "profileOptionNames.h"

namespace {

// A whole number; "" and words are no number.
bool wholeNumber(const QString& text, int* value) {
    bool ok = false;
    // toInt also refuses "12.5" and numbers too large for an int. Its result is then 0, which is a
    // valid value here, so only ok can tell a failure.
    const int read = text.trimmed().toInt(&ok);
    if (!ok) {
        return false;
    }
    *value = read;
    return true;
}

QStringList sizeParts(const QString& text) {
    QString joined = text.trimmed();
    // The editor's tooltip writes sizes as "320x240"; the lists use "*".
    static const QRegularExpression times(QStringLiteral("(?<=\\d)\\s*[xX\u00d7]\\s*(?=[-\\d])"));
    // The sign needs a digit before it and a digit or minus after it: "320 x 240" becomes
    // "320*240", while a word containing an x stays whole.
    joined.replace(times, QStringLiteral("*"));
    // Empty parts are kept so that "*320*240" counts as three parts and is refused instead of
    // passing as a size.
    return joined.split(QLatin1Char('*'), Qt::KeepEmptyParts);
}

}  // namespace

bool parseVideoSizeText(const QString& text, int* width, int* height) {
    const OptionNameTable& names = optionNameTable();
    const QStringList parts = sizeParts(text);
    if (parts.size() == 1) {
        if (names.isOriginalText(parts[0].trimmed())) {
            *width = *height = 0;
            return true;
        }
        if (names.isAutoText(parts[0].trimmed())) {
            *width = *height = -1;
            return true;
        }
        return false;
    }
    if (parts.size() != 2) {
        return false;
    }
    int dimensions[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (!wholeNumber(parts[i], &dimensions[i])) {
            return false;
        }
        if (dimensions[i] < 0 && dimensions[i] != -1) {
            dimensions[i] = 0;
        }
        if (dimensions[i] > ProfileLimits::kMaxVideoDimension) {
            return false;
        }
    }
    *width = dimensions[0];
    *height = dimensions[1];
    return true;
}

bool parseVideoBitrateText(const QString& text, int* kbps) {
    const int named = optionNameTable().bitrateNames.valueOf(text.trimmed());
    // INT_MAX means that the text is no known name; 0 and -1 cannot serve for that, being codes
    // themselves.
    if (named != INT_MAX) {
        *kbps = named;
        return true;
    }
    bool ok = false;
    // Read as unsigned, "-1" is refused, so automatic is reached by its name only. A typed "2"
    // passes and equals the code of medium quality.
    const uint value = text.trimmed().toUInt(&ok);
    if (!ok || value > static_cast<uint>(ProfileLimits::kMaxVideoBitrate)) {
        return false;
    }
    *kbps = static_cast<int>(value);
    return true;
}

bool parseFrameRateText(const QString& text, double* fps) {
    const int named = optionNameTable().frameRateNames.valueOf(text.trimmed());
    if (named != INT_MAX) {
        *fps = named;
        return true;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !qIsFinite(value) || value < 0.0 || value > ProfileLimits::kMaxFrameRate) {
        return false;
    }
    *fps = value;
    return true;
}

bool parseChannelsText(const QString& text, int* channels) {
    const int named = optionNameTable().channelNames.valueOf(text.trimmed());
    if (named != INT_MAX) {
        *channels = named;
        return true;
    }
    int value = 0;
    if (!wholeNumber(text, &value) || value <= 0) {
        return false;
    }
    *channels = value;
    return true;
}

// Each rule belongs to one channel count, so at most one can break: 6 with "mp3" gives
// SixNeedsSurroundCodec, while 2 is kept with any codec.
ChannelRule brokenChannelRule(int channels, const QString& codec) {
    const QString wmav3 = QStringLiteral("wmav3");
    if (channels == 8 && codec != wmav3) {
        return ChannelRule::EightNeedsWmav3;
    }
    if (channels == 6) {
        static const QStringList surround = {QStringLiteral("aac"), QStringLiteral("ac3"), wmav3,
                                             QStringLiteral("pcm_s16le"),
                                             QStringLiteral("Linear-PCM")};
        if (!surround.contains(codec, Qt::CaseSensitive)) {
            return ChannelRule::SixNeedsSurroundCodec;
        }
    }
    if (channels == 1 && codec == wmav3) {
        return ChannelRule::MonoRefusesWmav3;
    }
    return ChannelRule::Kept;
}

bool defaultSizeValue(const QString& item, int* width, int* height) {
    const QStringList parts = item.split(QLatin1Char('*'), Qt::KeepEmptyParts);
    if (parts.size() == 2) {
        int w = 0;
        int h = 0;
        if (wholeNumber(parts[0], &w) && wholeNumber(parts[1], &h)) {
            *width = w;
            *height = h;
            return true;
        }
        return false;
    }
    if (parts.size() == 1) {
        if (parts[0].compare(QLatin1String("original"), Qt::CaseInsensitive) == 0) {
            *width = *height = 0;
            return true;
        }
        if (parts[0].compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
            *width = *height = -1;
            return true;
        }
    }
    return false;
}

double defaultFrameRateValue(const QString& item) {
    if (item.compare(QLatin1String("original"), Qt::CaseInsensitive) == 0) {
        return 0.0;
    }
    if (item.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        return -1.0;
    }
    return item.toDouble();
}

// Modes 1 and 2 have one picture each and ignore full. Modes 3 and 4 have two, the full one
// second: mode 4 gives 4, or 5 when full is not 0.
int modePictureIndex(int mode, int full) {
    switch (mode) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return full != 0 ? 3 : 2;
        case 4:
            return full != 0 ? 5 : 4;
        default:
            return -1;
    }
}
