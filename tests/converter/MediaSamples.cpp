#include "MediaSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MediaProbe.h"
#include "TestSupport.h"

namespace MediaSamples {

namespace {

std::string quote(const std::string& text) {
    return TestPicture::shellQuoted(text);
}

std::string capture(const std::string& command) {
    return TestPicture::commandOutput(command);
}

TestSupport::TempDir& folder() {
    static TestSupport::TempDir dir;
    return dir;
}

std::string made(const std::string& name, const std::string& args) {
    const std::string path = folder().file(name);
    return MediaProbe::ffmpeg(args + " " + quote(path)) ? path : std::string();
}

}  // namespace

Picture pictureAt(const std::string& path, double seconds) {
    return TestPicture::shownAt(path, seconds);
}

double soundLevel(const std::string& path, double from, double to) {
    char range[64];
    std::snprintf(range, sizeof range, " -ss %.3f -t %.3f", from, to - from);
    const std::string data = capture("ffmpeg -nostdin -v error -i " + quote(path) + range +
                                     " -vn -ac 1 -ar 8000 -f s16le -");
    const std::size_t samples = data.size() / 2;
    if (samples == 0) {
        return -1;
    }
    double sum = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(data[2 * i]) |
                                               (static_cast<uint8_t>(data[2 * i + 1]) << 8));
        const double s = v / 32768.0;
        sum += s * s;
    }
    return std::sqrt(sum / samples);
}

double toneLevel(const std::string& path, int track, int channel, double hz, double from,
                 double to) {
    constexpr double kRate = 8000;
    char args[160];
    if (channel >= 0) {
        std::snprintf(args, sizeof args, " -ss %.3f -t %.3f -map 0:a:%d -af 'pan=mono|c0=c%d'",
                      from, to - from, track, channel);
    } else {
        std::snprintf(args, sizeof args, " -ss %.3f -t %.3f -map 0:a:%d -ac 1", from, to - from,
                      track);
    }
    const std::string data =
        capture("ffmpeg -nostdin -v error -i " + quote(path) + args + " -ar 8000 -f s16le -");
    const std::size_t n = data.size() / 2;
    if (n < 2) {
        return -1;
    }
    const double pi = std::acos(-1.0);
    const double coeff = 2 * std::cos(2 * pi * hz / kRate);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(data[2 * i]) |
                                               (static_cast<uint8_t>(data[2 * i + 1]) << 8));
        const double w = 0.5 * (1 - std::cos(2 * pi * i / (n - 1)));
        windowSum += w;
        const double s0 = v / 32768.0 * w + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / windowSum;
}

double fullScaleShare(const std::string& path) {
    const std::string data =
        capture("ffmpeg -nostdin -v error -i " + quote(path) + " -vn -f s16le -");
    const std::size_t n = data.size() / 2;
    if (n == 0) {
        return -1;
    }
    std::size_t clipped = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(data[2 * i]) |
                                               (static_cast<uint8_t>(data[2 * i + 1]) << 8));
        clipped += v >= 32700 || v <= -32700 ? 1 : 0;
    }
    return double(clipped) / n;
}

const std::string& slowClip() {
    static const std::string path = [] {
        const std::string p = folder().file("slow.mp4");
        return MediaProbe::makeClip(p, 10, 1280, 720, 25) ? p : std::string();
    }();
    return path;
}

const std::string& markedClip() {
    static const std::string path =
        made("marked.mp4",
             "-f lavfi -i color=c=black:s=320x240:r=25:d=2 -f lavfi -i "
             "sine=frequency=1000:sample_rate=48000:duration=2 -vf "
             "drawbox=x=0:y=0:w=64:h=64:color=red:t=fill -c:v libx264 -preset ultrafast -g 25 "
             "-pix_fmt yuv420p -c:a aac -ac 2 -shortest");
    return path;
}

const std::string& blueClip() {
    static const std::string path =
        made("blue.mp4",
             "-f lavfi -i color=c=blue:s=320x240:r=25:d=2 -c:v libx264 -preset ultrafast -crf 1 "
             "-pix_fmt yuv420p");
    return path;
}

const std::string& redPicture() {
    static const std::string path =
        made("red64.png", "-f lavfi -i color=c=red:s=64x64,format=rgb24 -frames:v 1");
    return path;
}

const std::string& edgeClip() {
    static const std::string path =
        made("edge.mp4",
             "-f lavfi -i color=c=0x606060:s=320x240:r=25:d=2 -vf "
             "drawbox=x=160:y=0:w=160:h=240:color=0xA0A0A0:t=fill -c:v libx264 -preset ultrafast "
             "-crf 1 -pix_fmt yuv420p");
    return path;
}

const std::string& gradientClip() {
    static const std::string path =
        made("gradient.mp4",
             "-f lavfi -i \"color=c=black:s=320x240:r=25:d=2,format=rgb24,"
             "geq=r='X*255/W':g='Y*255/H':b=128\" -c:v libx264 -preset ultrafast -crf 4 "
             "-pix_fmt yuv420p");
    return path;
}

std::string gradientCutProblem(const Picture& picture, int left, int top, int right,
                               int bottom) {
    const int width = 320 - left - right;
    const int height = 240 - top - bottom;
    if (picture.width != width || picture.height != height) {
        return "the picture is " + std::to_string(picture.width) + "x" +
               std::to_string(picture.height) + ", not " + std::to_string(width) + "x" +
               std::to_string(height);
    }
    struct Corner {
        const char* name;
        int x, y;              // a 4x4 box of the picture
        double fromX, fromY;   // the clip's pixel at its middle
    };
    const Corner corners[] = {
        {"top left", 0, 0, left + 2.0, top + 2.0},
        {"bottom right", width - 4, height - 4, 320.0 - right - 2, 240.0 - bottom - 2}};
    std::string problem;
    for (const Corner& corner : corners) {
        const Rgb c = picture.mean(corner.x, corner.y, 4, 4);
        // The gradient's red tells the column, its green the row.
        const double x = c.r * 320.0 / 255.0;
        const double y = c.g * 240.0 / 255.0;
        if (std::fabs(x - corner.fromX) > 4 || std::fabs(y - corner.fromY) > 4) {
            problem += std::string(problem.empty() ? "" : "; ") + "the " + corner.name +
                       " corner shows the clip at (" + std::to_string(int(x)) + ", " +
                       std::to_string(int(y)) + "), not (" + std::to_string(int(corner.fromX)) +
                       ", " + std::to_string(int(corner.fromY)) + ")";
        }
    }
    return problem;
}

const std::string& stripedClip() {
    static const std::string path =
        made("striped.mp4",
             "-f lavfi -i color=c=black:s=320x240:r=25:d=2 -vf "
             "\"geq=lum='if(mod(Y\\,2)\\,235\\,16)':cb=128:cr=128\" -c:v libx264 -preset "
             "ultrafast -qp 0 -pix_fmt yuv420p");
    return path;
}

const std::string& shortTone() {
    static const std::string path =
        made("tone.m4a", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -c:a aac");
    return path;
}

const std::string& twoTrackClip() {
    static const std::string path =
        made("two-tracks.mkv",
             "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i "
             "sine=frequency=440:sample_rate=48000:duration=3 -f lavfi -i "
             "sine=frequency=880:sample_rate=48000:duration=3 -map 0:v -map 1:a -map 2:a "
             "-c:v libx264 -preset ultrafast -g 25 -c:a aac -ac:a:0 1 -ac:a:1 2");
    return path;
}

}  // namespace MediaSamples

namespace MediaSamples {

const std::string& lateTrackClip() {
    static const std::string path =
        made("late-track.mkv",
             "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i "
             "sine=frequency=440:sample_rate=48000:duration=3 -itsoffset 1 -f lavfi -i "
             "sine=frequency=880:sample_rate=48000:duration=2 -map 0:v -map 1:a -map 2:a "
             "-c:v libx264 -preset ultrafast -g 25 -c:a aac -ac 1");
    return path;
}

const std::string& loudTwoTrackClip() {
    static const std::string path =
        made("loud-tracks.mkv",
             "-f lavfi -i "
             "'sine=frequency=440:sample_rate=48000:duration=2,volume=6.4,pan=stereo|c0=c0|c1=c0' "
             "-f lavfi -i "
             "'sine=frequency=660:sample_rate=48000:duration=2,volume=6.4,pan=stereo|c0=c0|c1=c0' "
             "-map 0:a -map 1:a -c:a pcm_s16le");
    return path;
}

const std::string& mxfFourTrackClip() {
    static const std::string path =
        made("four-tracks.mxf",
             "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i "
             "sine=frequency=300:sample_rate=48000:duration=2 -f lavfi -i "
             "sine=frequency=700:sample_rate=48000:duration=2 -f lavfi -i "
             "sine=frequency=1500:sample_rate=48000:duration=2 -f lavfi -i "
             "sine=frequency=3100:sample_rate=48000:duration=2 -map 0:v -map 1:a -map 2:a "
             "-map 3:a -map 4:a -c:v mpeg2video -b:v 2M -c:a pcm_s16le -ac 1");
    return path;
}

const std::string& transportThreeTracks() {
    static const std::string path =
        made("three-tracks.ts",
             "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -f lavfi -i "
             "sine=frequency=880:sample_rate=48000:duration=2 -f lavfi -i "
             "sine=frequency=1760:sample_rate=48000:duration=2 -map 0 -map 1 -map 2 -c:a mp2 "
             "-mpegts_start_pid 0x101");
    return path;
}

const std::string& risingTransportClip(bool sound) {
    static const std::string picture =
        "-f lavfi -i \"nullsrc=s=320x240:r=25:d=3,geq=r='X*255/W':g='20+50*T':b=128\" ";
    static const std::string coding = "-c:v libx264 -g 1000 -pix_fmt yuv420p ";
    static const std::string silent = made("rising.ts", picture + coding);
    static const std::string tone =
        made("rising-tone.ts", picture + "-f lavfi -i sine=frequency=440:duration=3 " + coding +
                                   "-c:a aac -shortest");
    return sound ? tone : silent;
}

}  // namespace MediaSamples
