/*
 * Draws picture numbers as light and dark stripes through an ffmpeg filter, and reads them back
 * from decoded output. shownNumbers turns a video into a list of numbers, which seriesProblem
 * checks for start, gaps and end, while timesProblem looks at the presentation times apart from
 * the numbers. Drawing and reading must use the same count of stripes.
 */
#include "CountedPictures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "TestPicture.h"

namespace CountedPictures {
namespace {

// The size pictures are read at: one stripe kStripeWidth pixels wide.
constexpr int kStripeWidth = 16;
constexpr int kReadHeight = 16;
// The two levels lie well apart and inside the video range, so lossy coding does not carry a
// stripe across their midpoint, 120.
constexpr int kLight = 200;
constexpr int kDark = 40;

}  // namespace

// Stripe floor(X*bits/W) shows that bit of N + first: at number 5, stripes 0 and 2 are light.
// Neutral chroma keeps the picture grey.
std::string counterFilter(int first, int bits) {
    return "geq=lum='if(mod(floor((N+" + std::to_string(first) + ")/pow(2,floor(X*" +
           std::to_string(bits) + "/W))),2)," + std::to_string(kLight) + "," +
           std::to_string(kDark) + ")':cb=128:cr=128";
}

std::vector<int> shownNumbers(const std::string& path, int bits) {
    // Every picture as it is shown (no frame dropped or repeated), scaled to
    // a small grey picture.
    const int readWidth = kStripeWidth * bits;
    const std::string data = TestPicture::commandOutput(
        "ffmpeg -nostdin -v error -i " + TestPicture::shellQuoted(path) +
        " -map 0:v:0 -fps_mode passthrough -vf scale=" + std::to_string(readWidth) + ":" +
        std::to_string(kReadHeight) + ":flags=area -f rawvideo -pix_fmt gray -");
    const std::size_t size = static_cast<std::size_t>(readWidth) * kReadHeight;
    std::vector<int> numbers;
    const int stripe = kStripeWidth;
    // One byte per pixel makes a picture of ten stripes 160 x 16 = 2560 bytes; an incomplete
    // picture at the end is ignored.
    for (std::size_t at = 0; at + size <= data.size(); at += size) {
        int number = 0;
        for (int bit = 0; bit < bits; ++bit) {
            // The middle of the stripe, on the middle row.
            long sum = 0;
            const int row = kReadHeight / 2;
            // Only the middle half counts, pixels 4 to 11 of 16, because scaling and compression
            // blur the stripe's edges.
            for (int x = bit * stripe + stripe / 4; x < (bit + 1) * stripe - stripe / 4; ++x) {
                sum += static_cast<uint8_t>(data[at + static_cast<std::size_t>(row) * readWidth +
                                                 static_cast<std::size_t>(x)]);
            }
            const long mean = sum / (stripe - 2 * (stripe / 4));
            if (mean > (kLight + kDark) / 2) {
                number |= 1 << bit;
            }
        }
        numbers.push_back(number);
    }
    return numbers;
}

std::string timesProblem(const std::string& path) {
    // Each picture's own time as the decoder hands it out, in the order
    // shown (no guess of libavcodec's in its place).
    std::istringstream lines(TestPicture::commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts -of csv=p=0 " +
        TestPicture::shellQuoted(path)));
    std::string line;
    long long last = 0;
    int picture = 0;
    // Needed because a first time may be 0 or negative, so last alone cannot tell that none was
    // read yet.
    bool timed = false;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            continue;  // a picture's side data, listed apart
        }
        const std::size_t comma = line.find(',');
        const std::string value = line.substr(0, comma);
        // An untimed picture still counts towards the number in the message, but the next time is
        // compared with the last known one.
        if (value.empty() || value == "N/A") {
            ++picture;
            continue;
        }
        const long long pts = std::atoll(value.c_str());
        if (timed && pts <= last) {
            return "its picture " + std::to_string(picture) + " is shown at " +
                   std::to_string(pts) + ", not after the one before it (" + std::to_string(last) +
                   ")";
        }
        last = pts;
        timed = true;
        ++picture;
    }
    return "";
}

// Needs at least one number, as front and back are undefined on an empty list; the callers check
// first.
std::string shownText(const std::vector<int>& shown) {
    return "shows pictures " + std::to_string(shown.front()) + " to " +
           std::to_string(shown.back()) + " (" + std::to_string(shown.size()) + ")";
}

std::string seriesProblem(const std::vector<int>& shown, int from, int first, int last,
                          int trailing) {
    if (shown.empty()) {
        return "no picture can be read";
    }
    const std::string seen = shownText(shown);
    if (shown.front() < from || shown.front() > first) {
        return seen + ", not from " + std::to_string(first) +
               (from < first ? " or the key picture " + std::to_string(from) + " before it" : "");
    }
    for (std::size_t i = 1; i < shown.size(); ++i) {
        // Catches a gap, a repeat and a step back alike.
        if (shown[i] != shown[i - 1] + 1) {
            return seen + ", but " + std::to_string(shown[i]) + " after " +
                   std::to_string(shown[i - 1]);
        }
    }
    if (shown.back() < last || shown.back() > last + trailing) {
        return seen + ", not to " + std::to_string(last);
    }
    return "";
}

}  // namespace CountedPictures
