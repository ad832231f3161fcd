#include "streamtexts.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AVBased/avbase_types.h"

namespace {

constexpr quint64 kNtscDenominator = 1001;
constexpr double kMaxRate = 1000000.0;

quint64 rational(quint64 numerator, quint64 denominator) {
    return (numerator << 32) | denominator;
}

int leadingInteger(const std::string& text) {
    int value = 0;
    if (std::sscanf(text.c_str(), "%d", &value) != 1) {
        return 0;
    }
    return value;
}

}  // namespace

quint64 frameRateToRational(double fps) {
    // Near 0, negative, too large or not a number.
    if (!(fps >= 0.1 && fps <= kMaxRate)) {
        return 0;
    }
    if (fps > 23 && fps < 24) {
        return rational(24000, kNtscDenominator);
    }
    if (fps > 29 && fps < 30) {
        return rational(30000, kNtscDenominator);
    }
    if (fps > 59 && fps < 60) {
        return rational(60000, kNtscDenominator);
    }
    const double whole = std::trunc(fps);
    if (fps == whole) {
        return rational(static_cast<quint64>(whole) * kNtscDenominator, kNtscDenominator);
    }
    // Fractional rates other than NTSC keep their fraction instead of being
    // cut to a whole number of frames.
    const auto thousandths = static_cast<quint64>(std::llround(fps * 1000.0));
    return rational(thousandths, 1000);
}

int parseBitrateText(const std::string& text) {
    if (text == "0" || text == "1" || text == "2" || text == "3") {
        return text[0] - '0';
    }
    const long long bitsPerSecond = static_cast<long long>(leadingInteger(text)) * 1000;
    if (bitsPerSecond > INT_MAX || bitsPerSecond < INT_MIN) {
        return bitsPerSecond > 0 ? INT_MAX : INT_MIN;
    }
    return static_cast<int>(bitsPerSecond);
}

void setCodecFromText(const std::string& text, AVBased::StreamInfo* stream) {
    if (stream == nullptr) {
        return;
    }
    char* copy = AVBased::detail::DuplicateText(text.c_str());
    std::free(stream->codec);
    stream->codec = copy;
}

void parseSizeString(const std::string& text, AVBased::StreamInfo* stream) {
    if (stream == nullptr) {
        return;
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '*') {
            if (!piece.empty()) {
                pieces.push_back(piece);
            }
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    stream->width = pieces.size() > 0 ? leadingInteger(pieces[0]) : 0;
    stream->height = pieces.size() > 1 ? leadingInteger(pieces[1]) : 0;
}
