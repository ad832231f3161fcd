/*
 * Replaces the placeholder values in a profile's video and audio settings with concrete ones for a
 * given source. fitProfile runs a video half and an audio half; each looks up its encoder's
 * limits, works out its values through the fit functions and only then writes them back, so a
 * missing encoder leaves that half unchanged. Order matters inside a half: the video bitrate is
 * estimated from the fitted size and frame rate, and the audio bit-rate table is chosen by the
 * fitted sample rate and channel count. Choices gives the fit functions a parsed view of the
 * profile's lists.
 */
#include "ProfileFitting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "AudioBitrateTable.h"
#include "ChoiceValues.h"
#include "EncoderLimits.h"
#include "ProfileError.h"

namespace garnatel {
namespace {

constexpr int kOriginal = AVBased::PROFILE_VALUE_ORIGINAL;
constexpr int kAuto = AVBased::PROFILE_VALUE_AUTO;
constexpr double kFallbackFrameRate = 30.0;
constexpr int kFallbackSampleRate = 44100;

// One choice list, parsed once. A null list, or one without values, has no items and a default
// index of -1, so each query below answers "none" and callers need no null checks. The default
// index counts positions in items, which holds because the splitter keeps empty items.
struct Choices {
    std::vector<std::string> items;
    int defaultIndex = -1;

    explicit Choices(AVBased::IProfileChoices* list) {
        if (list != nullptr && list->GetValues() != nullptr) {
            items = splitChoiceValues(list->GetValues());
            defaultIndex = list->GetDefaultIndex();
        }
    }
    const std::string* defaultItem() const {
        return defaultIndex >= 0 && defaultIndex < static_cast<int>(items.size())
                   ? &items[defaultIndex]
                   : nullptr;
    }
    // Gives nothing when the default is a word, zero or negative, so that callers can supply their
    // own fallback with value_or and never take a placeholder for a real value.
    std::optional<long long> defaultNumber() const {
        long long value = 0;
        const std::string* item = defaultItem();
        return item && choiceNumber(*item, &value) && value > 0 ? std::optional(value)
                                                                : std::nullopt;
    }
    // The largest number above the value codes, when there is one.
    std::optional<double> largestNumber() const {
        std::optional<double> largest;
        for (const std::string& item : items) {
            double value = 0;
            // Numbers up to 3 are skipped because they may be quality codes: "-1,0,3,2500,1200"
            // gives 2500, and "-1,0,3" gives nothing, which callers treat as no cap.
            if (choiceDouble(item, &value) && value > 3 && (!largest || value > *largest)) {
                largest = value;
            }
        }
        return largest;
    }
    std::vector<long long> positiveNumbers() const {
        std::vector<long long> numbers;
        for (const std::string& item : items) {
            long long value = 0;
            if (choiceNumber(item, &value) && value > 0) {
                numbers.push_back(value);
            }
        }
        return numbers;
    }
};

// Cuts the fraction, then drops an odd last unit: 853.9 becomes 853, then 852. The floor of 2
// keeps a very thin picture from getting a side of 0.
int evenAtLeastTwo(double value) {
    const int whole = static_cast<int>(value);
    return std::max(2, whole - whole % 2);
}

bool isPlausibleFrameRate(double fps) {
    // Written as two positive tests, so a NaN rate fails as well as 0 or a huge value; the caller
    // then uses the fallback rate.
    return fps >= 1.0 && fps < 121.0;
}

EncoderLimits requireEncoder(const char* codec) {
    const std::string name = codec ? codec : "";
    EncoderLimits limits = encoderLimitsFor(name);
    if (limits.encoder.empty()) {
        PRESVIK_FAIL(ERR_NOT_FOUND, "No encoder for codec \"" + name + "\"");
    }
    return limits;
}

// ---- Video -------------------------------------------------------------------

struct Size {
    int width;
    int height;
};

// Compares by area and keeps the first of equals, so "1280*720,720*1280" gives 1280 by 720. The
// products are taken in double because large sides could overflow an int. Items that are no size
// are passed over.
std::optional<Size> largestSize(const Choices& sizes) {
    std::optional<Size> largest;
    for (const std::string& item : sizes.items) {
        Size s{};
        if (choiceSize(item, &s.width, &s.height) &&
            (!largest || double(s.width) * s.height > double(largest->width) * largest->height)) {
            largest = s;
        }
    }
    return largest;
}

Size fitSize(const AVBased::TaskMediaInfo& source, int width, int height, const Choices& sizes) {
    const bool sourceKnown = source.width > 0 && source.height > 0;
    // An unknown source size counts as 16:9, so a single given side can still be completed and
    // nothing is divided by zero.
    const double shape = sourceKnown ? double(source.width) / source.height : 16.0 / 9.0;
    // A size given in full is taken as it stands, without being made even or held to the list.
    if (width > 0 && height > 0) {
        return {width, height};
    }
    // The missing side follows the source's shape: width 1280 from a 1920 by 800 source has shape
    // 2.4, so the height is 533 after rounding and 532 after being made even.
    if (width > 0) {
        return {width, evenAtLeastTwo(std::lround(width / shape))};
    }
    if (height > 0) {
        return {evenAtLeastTwo(std::lround(height * shape)), height};
    }
    // Both sides must be "original". A mix of original and automatic, or an original size the
    // source does not tell, goes on to the steps below.
    if (width == kOriginal && height == kOriginal && sourceKnown) {
        return {evenAtLeastTwo(source.width), evenAtLeastTwo(source.height)};
    }
    const std::optional<Size> largest = largestSize(sizes);
    // With nothing to scale, the list's default size is used, then its largest, then 640 by 480.
    if (!sourceKnown) {
        Size fallback{640, 480};
        const std::string* item = sizes.defaultItem();
        if (item == nullptr || !choiceSize(*item, &fallback.width, &fallback.height)) {
            fallback = largest.value_or(fallback);
        }
        return fallback;
    }
    // Starting at 1 means the picture is never enlarged. The smaller of the two ratios makes both
    // sides fit: 3840 by 1600 into 1920*1080 gives ratios 0.5 and 0.675, so 0.5 and a size of 1920
    // by 800.
    double scale = 1.0;
    if (largest) {
        scale = std::min(
            {1.0, double(largest->width) / source.width, double(largest->height) / source.height});
    }
    return {evenAtLeastTwo(source.width * scale), evenAtLeastTwo(source.height * scale)};
}

// The rates must not be empty, since the search starts from the first one; fitFrameRate checks
// that before calling. On a tie the earlier rate stays.
double nearestOf(const std::vector<double>& rates, double fps) {
    double best = rates.front();
    for (double rate : rates) {
        if (std::fabs(rate - fps) < std::fabs(best - fps)) {
            best = rate;
        }
    }
    return best;
}

double fitFrameRate(const AVBased::TaskMediaInfo& source, double fps, const Choices& rates,
                    const EncoderLimits& limits) {
    if (fps == kOriginal || fps == kAuto) {
        // Remembered now because fps is overwritten on the next line, and only the automatic case
        // is capped by the list.
        const bool automatic = fps == kAuto;
        fps = isPlausibleFrameRate(source.fps) ? source.fps : kFallbackFrameRate;
        if (automatic) {
            if (const std::optional<double> highest = rates.largestNumber()) {
                fps = std::min(fps, *highest);
            }
        }
    }
    // This applies to a rate the profile states outright too. With mpeg1video a rate of 15 becomes
    // 24000/1001, the nearest of its official rates.
    if (!limits.frameRates.empty()) {
        fps = nearestOf(limits.frameRates, fps);
    }
    return fps;
}

// Bits per pixel and frame that give a clean picture with each codec family.
double bitsPerPixel(const std::string& codec) {
    if (codec == "hevc" || codec == "vp9" || codec == "av1") {
        return 0.06;
    }
    if (codec == "h264" || codec == "vp8") {
        return 0.09;
    }
    if (codec == "mpeg2video" || codec == "mpeg1video") {
        return 0.18;
    }
    return 0.14;
}

int fitVideoBitrate(const AVBased::TaskMediaInfo& source, int kbps, const std::string& codec,
                    Size size, double fps, const Choices& bitrates) {
    // The source rate is divided by 1000 to match the profile's unit. A known rate under 1000
    // becomes 1, because 0 stands for unknown here.
    const int sourceKbps = source.vbitrate > 0 ? std::max(1, source.vbitrate / 1000) : 0;
    if (kbps == kOriginal && sourceKbps > 0) {
        return sourceKbps;
    }
    // Stated rates and quality codes leave here. What remains is automatic, or "original" with a
    // source whose rate is unknown.
    if (kbps != kOriginal && kbps != kAuto) {
        return kbps;
    }
    // For h264 at 1280 by 720 and 30 frames per second this is 921600 * 30 * 0.09 / 1000, about
    // 2488.
    double estimate = double(size.width) * size.height * fps * bitsPerPixel(codec) / 1000.0;
    if (const std::optional<double> highest = bitrates.largestNumber()) {
        estimate = std::min(estimate, *highest);
    }
    if (sourceKbps > 0) {
        estimate = std::min(estimate, double(sourceKbps));
    }
    // The floor comes after both caps and so overrides them: an automatic rate for a source of 80
    // comes out as 100.
    return std::max(100, static_cast<int>(std::lround(estimate)));
}

void fitVideo(const AVBased::TaskMediaInfo& source, AVBased::IProfile& profile) {
    AVBased::IProfileVideo* video = profile.GetVideo();
    if (video == nullptr || source.vcodec == nullptr) {
        return;
    }
    const std::string codec = video->GetCodec() ? video->GetCodec() : "";
    const EncoderLimits limits = requireEncoder(codec.c_str());
    // Size and frame rate come first because the bitrate estimate needs their fitted values, not
    // the placeholders in the profile.
    const Size size =
        fitSize(source, video->GetWidth(), video->GetHeight(), Choices(profile.GetSizeChoices()));
    const double fps =
        fitFrameRate(source, video->GetFrameRate(), Choices(profile.GetFrameRateChoices()), limits);
    const int kbps = fitVideoBitrate(source, video->GetBitrate(), codec, size, fps,
                                     Choices(profile.GetVideoBitrateChoices()));
    video->SetWidth(size.width);
    video->SetHeight(size.height);
    video->SetFrameRate(fps);
    video->SetBitrate(kbps);
}

// ---- Audio -------------------------------------------------------------------

int fitChannels(const AVBased::TaskMediaInfo& source, int channels, const Choices& choices,
                const EncoderLimits& limits) {
    if (channels == kOriginal) {
        channels = source.channels > 0 ? source.channels : 2;
    } else if (channels == kAuto) {
        // The list's default wins; without a usable one the source's count is taken, but no more
        // than stereo.
        channels = static_cast<int>(choices.defaultNumber().value_or(
            source.channels > 0 ? std::min(source.channels, 2) : 2));
    }
    // The device's own counts: the largest one not above the wish.
    const std::vector<long long> allowed = choices.positiveNumbers();
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), channels) == allowed.end()) {
        // Starting from the smallest count gives a wish below the whole list an answer: with "2,6"
        // a wish of 1 gives 2, 4 gives 2 and 8 gives 6.
        long long best = *std::min_element(allowed.begin(), allowed.end());
        for (long long count : allowed) {
            if (count <= channels && count > best) {
                best = count;
            }
        }
        channels = static_cast<int>(best);
    }
    // Applied last, so the encoder's limit overrides the device's list. A maximum of 0 means none
    // was published and must not be used as a cap.
    if (limits.maxChannels > 0) {
        channels = std::min(channels, limits.maxChannels);
    }
    return channels;
}

int fitSampleRate(const AVBased::TaskMediaInfo& source, int rate, const Choices& choices,
                  const EncoderLimits& limits) {
    if (rate == kOriginal) {
        rate = source.sampleRate > 0 ? source.sampleRate : kFallbackSampleRate;
    } else if (rate == kAuto) {
        rate = static_cast<int>(choices.defaultNumber().value_or(
            source.sampleRate > 0 ? source.sampleRate : kFallbackSampleRate));
    }
    if (!limits.sampleRates.empty() &&
        std::find(limits.sampleRates.begin(), limits.sampleRates.end(), rate) ==
            limits.sampleRates.end()) {
        // The nearest the encoder takes, the higher one on a tie.
        int best = limits.sampleRates.front();
        // The tie rule makes the result independent of the order of the encoder's list: 46050 lies
        // 1950 from both 44100 and 48000 and becomes 48000.
        for (int candidate : limits.sampleRates) {
            const long distance = std::labs(long(candidate) - rate);
            const long bestDistance = std::labs(long(best) - rate);
            if (distance < bestDistance || (distance == bestDistance && candidate > best)) {
                best = candidate;
            }
        }
        rate = best;
    }
    return rate;
}

int fitAudioBitrate(const AVBased::TaskMediaInfo& source, int bitrate, const Choices& choices,
                    const AudioBitrateLimits& table, int channels) {
    // An unknown source rate turns "original" into automatic, so this test has to stand before the
    // automatic one. Unlike the video rate, the source's value is used undivided.
    if (bitrate == kOriginal) {
        bitrate = source.abitrate > 0 ? source.abitrate : kAuto;
    }
    if (bitrate == kAuto) {
        // Without a default in the list, 64000 per channel is used up to 384000: stereo gets
        // 128000, and six channels or more get 384000.
        bitrate =
            static_cast<int>(choices.defaultNumber().value_or(std::min(64000 * channels, 384000)));
    }
    // A concrete rate the encoder would refuse at the fitted sample rate and
    // channel count moves to the nearest one it takes.
    if (!isAllowedAudioBitrate(table, bitrate)) {
        bitrate = nearestAllowedAudioBitrate(table, bitrate);
    }
    return bitrate;
}

void fitAudio(const AVBased::TaskMediaInfo& source, AVBased::IProfile& profile) {
    AVBased::IProfileAudio* audio = profile.GetAudio();
    if (audio == nullptr || source.acodec == nullptr ||
        profile.GetFormat()->GetStreamKind() == AVBased::PROFILE_STREAMS_VIDEO_ONLY) {
        return;
    }
    const EncoderLimits limits = requireEncoder(audio->GetCodec());
    const int channels =
        fitChannels(source, audio->GetChannels(), Choices(profile.GetChannelChoices()), limits);
    const int sampleRate = fitSampleRate(source, audio->GetSampleRate(),
                                         Choices(profile.GetSampleRateChoices()), limits);
    // Built from the fitted values, since the rates an encoder accepts depend on them; the
    // source's own rate and channel count could select the wrong limits.
    const AudioBitrateLimits table =
        audioBitrateLimits(limits.encoder.c_str(), sampleRate, channels);
    const int bitrate = fitAudioBitrate(source, audio->GetBitrate(),
                                        Choices(profile.GetAudioBitrateChoices()), table, channels);
    audio->SetChannels(channels);
    audio->SetSampleRate(sampleRate);
    audio->SetBitrate(bitrate);
}

}  // namespace

void fitProfile(const AVBased::TaskMediaInfo& source, AVBased::IProfile& profile) {
    AVBased::IProfileFormat* format = profile.GetFormat();
    // Leaving before any encoder lookup means such a profile may name a codec that this FFmpeg
    // build cannot encode without causing an error.
    if (format != nullptr && (format->GetProfileType() == AVBased::PROFILE_TYPE_REMUX ||
                              format->GetProfileType() == AVBased::PROFILE_TYPE_NO_EDIT)) {
        return;
    }
    fitVideo(source, profile);
    fitAudio(source, profile);
}

}  // namespace garnatel
