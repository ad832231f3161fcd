/*
 * Converts and checks media values with functions that keep no state between calls. scalePcmVolume
 * rewrites the caller's samples in place, and the two bit rate functions change the profile they
 * are given. The aspect ratio functions fit together: reduceAspectRatio produces the two texts
 * that isStandardAspectRatio accepts and adjusts. makeFontHtml passes its texts through escapeHtml
 * before it builds the tag.
 */
#include "mediavalues.h"

#include <algorithm>
#include <cstdio>

#include <QStringList>

#include "AVBased/profile.h"
#include "res_keeper.h"

namespace {

const char kStandardRatios[] = "1:2;2:3;3:4;4:5;5:8;9:16;10:16;2:1;3:2;4:3;5:4;8:5;16:9;16:10";

// Euclid's method: 1920 and 1080 leave the rests 840, 240, 120 and 0, so the result is 120.
// Arguments of 1 or more give at least 1, so reduceAspectRatio does not divide by 0.
int greatestCommonDivisor(int a, int b) {
    while (b != 0) {
        const int rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

}  // namespace

std::string escapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the & of a reference just written is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

unsigned int rationalNum(quint64 rate) {
    return static_cast<unsigned int>(rate >> 32);
}

unsigned int rationalDen(quint64 rate) {
    return static_cast<unsigned int>(rate & 0xFFFFFFFFu);
}

bool isFrameRateValid(const quint64* rate) {
    if (rate == nullptr || rationalDen(*rate) == 0) {
        return false;
    }
    // 30000 over 1001 gives about 29.97 and passes; 120 passes and 121 does not.
    const double fps = double(rationalNum(*rate)) / double(rationalDen(*rate));
    return fps >= 1.0 && fps < 121.0;
}

int mxfAudioTrackMask(int trackCount) {
    if (trackCount <= 0) {
        return 256;
    }
    // Counts beyond what an int holds above 256 keep every bit that fits.
    const int bits = std::min(trackCount, 30);
    // Two tracks give 256 + 3 = 259. The cap of 30 bits keeps both the shift and the sum within an
    // int.
    return 256 + ((1 << bits) - 1);
}

bool classifyConverterError(int profileId, int* profileClass) {
    // 0 marks an ID without a class. The ranges include both ends, and IDs between them, such as
    // 10001476, have none.
    int found = 0;
    if (profileId == 10001508) {
        found = 1;
    } else if ((profileId >= 10001471 && profileId <= 10001475) ||
               (profileId >= 10001479 && profileId <= 10001494) ||
               (profileId >= 10001613 && profileId <= 10001621)) {
        found = 2;
    } else if (profileId == 10001514 || profileId == 10001515 || profileId == 10001517 ||
               profileId == 10001518) {
        found = 3;
    }
    if (found == 0) {
        return false;
    }
    if (profileClass != nullptr) {
        *profileClass = found;
    }
    return true;
}

double parseRatio(QString text, QString separator, double* first, double* second) {
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2) {
        return 0;
    }
    const double a = parts[0].toDouble();
    const double b = parts[1].toDouble();
    if (first != nullptr) {
        *first = a;
    }
    if (second != nullptr) {
        *second = b;
    }
    return a / b;
}

void reduceAspectRatio(int width, int height, int decimals, QString* ratioText,
                       QString* decimalText) {
    if (width < 1 || height < 1) {
        return;
    }
    // 1280 x 800 has the divisor 160 and gives "8:5"; with 2 decimals the other text is "1.60".
    const int g = greatestCommonDivisor(width, height);
    if (ratioText != nullptr) {
        *ratioText =
            QStringLiteral("%1%2%3").arg(width / g).arg(QStringLiteral(":")).arg(height / g);
    }
    if (decimalText != nullptr) {
        *decimalText = QString::number(double(width) / double(height), 'f', decimals);
    }
}

bool isStandardAspectRatio(QString& decimalText, QString& ratioText) {
    // decimalText is rewritten before the ratio is looked up, so it changes even when the answer
    // is false: "0.80" becomes "1:1.25" and "1.78" becomes "1.78:1".
    const double x = decimalText.toDouble();
    if (x < 1) {
        decimalText = QStringLiteral("1:") + QString::number(1.0 / x, 'f', 2);
    } else {
        decimalText += QStringLiteral(":1");
    }
    // Whole entries only: a substring test would take "6:9" (inside "16:9")
    // for a standard ratio.
    const QStringList standard = QString::fromLatin1(kStandardRatios).split(QLatin1Char(';'));
    const bool known = std::any_of(standard.begin(), standard.end(), [&](const QString& entry) {
        return entry.compare(ratioText, Qt::CaseInsensitive) == 0;
    });
    if (!known) {
        return false;
    }
    // reduceAspectRatio turns 16:10 sizes into 8:5; here the familiar name is put back.
    if (ratioText.compare(QStringLiteral("8:5"), Qt::CaseInsensitive) == 0) {
        ratioText = QStringLiteral("16:10");
    }
    return true;
}

void scalePcmVolume(short* samples, unsigned int byteCount, unsigned int volumePercent) {
    if (samples == nullptr || byteCount == 0 || volumePercent == 100) {
        return;
    }
    // The gain is fixed point with 256 as 100 %: 50 % is 128, so a sample of 1000 becomes 128000
    // >> 8 = 500. At 200 % (512) a sample of 20000 would become 40000 and is clipped to 32767.
    const qint16 gain = static_cast<qint16>(static_cast<int>(volumePercent / 100.0 * 256));
    const unsigned int count = byteCount / 2;
    for (unsigned int i = 0; i < count; ++i) {
        const int scaled = (int(samples[i]) * gain) >> 8;
        samples[i] = static_cast<short>(std::clamp(scaled, -32768, 32767));
    }
}

std::string makeFontHtml(int size, int alpha, int red, int green, int blue, const std::string& face,
                         bool italic, bool bold, bool underline, bool strikeline,
                         const std::string& text) {
    std::string style;
    if (italic) {
        style += "italic ";
    }
    if (bold) {
        style += "bold ";
    }
    if (underline) {
        style += "underline ";
    }
    if (strikeline) {
        style += "strikeline";
    }
    const std::string safeFace = escapeHtml(face);
    const std::string safeText = escapeHtml(text);
    // The 256 extra bytes hold the fixed tag text, the size, the colour, a style of at most 32
    // characters and the closing null.
    const size_t bytes = safeFace.size() + safeText.size() + 256;
    TarvoBased::res_keeper buffer;
    buffer.Alloc(static_cast<int>(bytes));
    std::snprintf(static_cast<char*>(buffer.data), bytes,
                  "<font size=\"%d\" color=\"#%02X%02X%02X%02X\" face=\"%s\" "
                  "fontstyle=\"%s\">%s</font>",
                  size, alpha & 0xFF, red & 0xFF, green & 0xFF, blue & 0xFF, safeFace.c_str(),
                  style.c_str(), safeText.c_str());
    return std::string(static_cast<const char*>(buffer.data));
}

void setVideoBitrateIfUnset(AVBased::IProfile* profile, int kilobitsPerSecond) {
    AVBased::IProfileVideo* video = profile != nullptr ? profile->GetVideo() : nullptr;
    if (video == nullptr) {
        return;
    }
    if (video->GetBitrate() == 0) {
        video->SetBitrate(kilobitsPerSecond);
    }
}

void limitIPodVideoBitrate(AVBased::IProfile* profile) {
    AVBased::IProfileVideo* video = profile != nullptr ? profile->GetVideo() : nullptr;
    if (video == nullptr) {
        return;
    }
    if (video->GetWidth() == -1 || video->GetHeight() == -1) {
        return;
    }
    const int bitrate = video->GetBitrate();
    if (bitrate <= 200) {
        return;
    }
    // 3000 becomes 2400, while 1500 is set again unchanged.
    video->SetBitrate(std::min(bitrate, 2400));
}
