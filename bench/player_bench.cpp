// The player library (liblumeran.so) playing as the preview pane plays.
//
//   player_bench [--seconds N] [--seeks N] [--width W --height H] [--clip FILE]
//
// A generated 1080p30 H.264/AAC clip plays through IPlayer to its end; the
// video callback draws every picture through an offscreen video driver
// (CreateVideoDriver for window 0) into a 960x540 display rectangle, as the
// preview's callback does. Printed:
// 1. frames presented / frames due (1.0: no picture dropped), how far the
//    pictures come from their time on the clock, and the drift between
//    picture and sound: the clip beeps at every whole second; for each beep,
//    when the picture of that second was handed to the video callback
//    against when the beep's first sample was handed to the audio callback
//    (with no audio device, when it falls due: what would be heard);
// 2. processor seconds per second of media, against "ffmpeg -i clip -f null
//    -" decoding the same clip (each side in a child process), and their
//    ratio;
// 3. the time from Seek to the callback with the sought picture, median
//    (and extremes) over random seeks while paused, against the command
//    line's accurate seek to the same times ("ffmpeg -ss t -i clip
//    -frames:v 1 -f null -", its start included).
// --clip plays FILE (made with these settings, --seconds long) instead of a
// new clip. The child makes a QCoreApplication, as the program has one: where an
// audio device exists the sound goes there and sets the clock. Figures
// only; nothing here fails on a time.
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AVBased.h"
#include "BenchKit.h"
#include "TarvoRuntime.h"

using namespace BenchKit;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int seconds = 20;
    int fps = 30;
    int width = 1920;
    int height = 1080;
    int seeks = 20;
    std::string clip;  // a clip made before; empty: make one
};

// What the video callback does: draws the picture, letterboxed, into the
// driver's display rectangle and counts it.
struct Drawing {
    AVBased::IVideoDriver* driver = nullptr;
    AVBased::RectF display;
    std::mutex mutex;
    std::condition_variable shown;
    long presented = 0;
    long failed = 0;
    int lastTimeMs = -1;
    // When playback started, and each picture's lateness against it (its
    // callback's time minus its own time on the media's clock).
    Clock::time_point start;
    int firstTimeMs = -1;
    std::vector<double> lateMs;
    std::vector<std::pair<int, Clock::time_point>> pictures;  // time (ms), when shown
};

// What the audio callback does: listens for the clip's beeps (the tone gets
// a fourfold overtone for 40 ms at every whole second) and notes when the
// first sample of each was handed out: the block's time plus the sample's
// place in it. Blocks come in order from the start; which second a beep
// marks is told by the sound received before it.
struct Hearing {
    std::mutex mutex;
    long samples = 0;       // sample frames received so far
    long sinceBeep = -1;    // sample frames since the last beep began (-1: none yet)
    int previous = 0;       // the last sample of the first channel
    double receivedMs = 0;  // media time the blocks so far cover
    std::vector<std::pair<int, Clock::time_point>> beeps;  // second, when handed out
};

void hearSound(void* user, int16_t* data, int byteCount, int rate, int channels, int) {
    auto* h = static_cast<Hearing*>(user);
    const Clock::time_point called = Clock::now();
    std::lock_guard<std::mutex> lock(h->mutex);
    // The steady tone (1/8 of full scale, 440 Hz) changes by at most ~260
    // from one sample to the next at 44.1 kHz; with the overtone by ~1300.
    constexpr int kBeepStep = 700;
    const long frames = byteCount / (2L * channels);
    for (long i = 0; i < frames; ++i) {
        const int sample = data[i * channels];
        const bool quiet = h->sinceBeep < 0 || h->sinceBeep > rate / 2;
        if (quiet && std::abs(sample - h->previous) > kBeepStep) {
            const int second = static_cast<int>(std::lround(double(h->samples + i) / rate));
            h->beeps.emplace_back(
                second, called + std::chrono::microseconds(static_cast<long long>(i * 1e6 / rate)));
            h->sinceBeep = 0;
        } else if (h->sinceBeep >= 0) {
            ++h->sinceBeep;
        }
        h->previous = sample;
    }
    h->samples += frames;
    h->receivedMs = 1000.0 * h->samples / rate;
}

// For every beep: when the picture of that whole second was shown minus
// when the beep was handed out (positive: the picture comes after its
// sound). A picture dropped there is stood in for by the next one shown,
// less its distance. The first picture is left out: it is shown at once and
// stays while the clock waits for the reader to get ahead, and the sound
// starts with the clock.
std::vector<double> pictureAgainstSound(const Drawing& d, const Hearing& h) {
    std::vector<double> drift;
    for (const auto& beep : h.beeps) {
        const int at = beep.first * 1000;
        if (at <= d.firstTimeMs) {
            continue;
        }
        for (const auto& picture : d.pictures) {
            if (picture.first >= at && picture.first < at + 100) {
                const Clock::time_point shown =
                    picture.second - std::chrono::milliseconds(picture.first - at);
                drift.push_back(
                    std::chrono::duration<double, std::milli>(shown - beep.second).count());
                break;
            }
        }
    }
    return drift;
}

// The median of values, how far 95 % of them lie from centre, and the
// farthest; centre is their median, or 0 for how far from 0.
struct Spread {
    double middle = 0;
    double within95 = 0;
    double farthest = 0;
};

Spread spreadOf(std::vector<double> values, bool aroundMedian = true) {
    Spread s;
    if (values.empty()) {
        return s;
    }
    s.middle = median(values);
    const double centre = aroundMedian ? s.middle : 0.0;
    for (double& v : values) {
        v = std::fabs(v - centre);
    }
    std::sort(values.begin(), values.end());
    s.within95 = values[values.size() * 95 / 100];
    s.farthest = values.back();
    return s;
}

int drawPicture(void* user, AVBased::IRawVideoFrame* frame) {
    auto* d = static_cast<Drawing*>(user);
    const Clock::time_point called = Clock::now();
    int ok = 0;
    // A driver that could not be made is skipped, as the owners skip it.
    if (d->driver != nullptr && d->driver->BeginFrame()) {
        int width = 0;
        int height = 0;
        frame->GetSize(&width, &height);
        const float w = d->display.right - d->display.left;
        const float h = d->display.bottom - d->display.top;
        const float scale = std::min(w / width, h / height);
        AVBased::RectF target;
        target.left = (w - width * scale) / 2;
        target.top = (h - height * scale) / 2;
        target.right = target.left + width * scale;
        target.bottom = target.top + height * scale;
        const bool drawn = d->driver->DrawFrame(frame, 0, &target);
        ok = d->driver->EndFrame() && drawn;
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    ++d->presented;
    d->failed += ok ? 0 : 1;
    d->lastTimeMs = frame->GetTimeStamp();
    if (d->firstTimeMs < 0) {
        d->firstTimeMs = d->lastTimeMs;
        d->start = called;
    }
    d->lateMs.push_back(std::chrono::duration<double, std::milli>(called - d->start).count() -
                        (d->lastTimeMs - d->firstTimeMs));
    d->pictures.emplace_back(d->lastTimeMs, called);
    d->shown.notify_all();
    return ok;
}

struct Session {
    AVBased::IAVManager* manager = nullptr;
    AVBased::IAVImporter* importer = nullptr;
    AVBased::IAVSource* source = nullptr;
    AVBased::IPlayer* player = nullptr;
    AVBased::IVideoDriver* driver = nullptr;
    Drawing drawing;
    Hearing hearing;

    bool open(const std::string& clip) {
        manager = CreateAVManager("/tmp", 0);
        importer = manager ? manager->CreateImporterByFile(clip.c_str()) : nullptr;
        source = importer ? importer->CreateRawSource(0, 0, 0) : nullptr;
        player = CreatePlayer();
        AVBased::VideoDriverDesc desc;
        driver = CreateVideoDriver(&desc);
        if (source == nullptr || player == nullptr || driver == nullptr) {
            std::fprintf(stderr, "cannot set up: %s\n", GetTarvoException()->GetMessage());
            return false;
        }
        drawing.driver = driver;
        drawing.display.right = 960;
        drawing.display.bottom = 540;
        driver->SetDisplayRect(&drawing.display);
        player->SetVideoCallback(&drawPicture, &drawing);
        player->SetAudioCallback(&hearSound, &hearing);
        player->SetAVSource(source);
        if (!player->Open(2, 44100, 3, 0, 3)) {
            std::fprintf(stderr, "Open failed: %s\n", GetTarvoException()->GetMessage());
            return false;
        }
        return true;
    }

    ~Session() {
        if (player) {
            player->Release();
        }
        if (driver) {
            driver->Release();
        }
        if (source) {
            source->Free();
        }
        if (importer) {
            importer->Free();
        }
        if (manager) {
            manager->Free();
        }
    }
};

QCoreApplication* application() {
    static int argc = 1;
    static char name[] = "player_bench";
    static char* argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
}

bool playToTheEnd(const std::string& clip, const Options& o) {
    std::unique_ptr<QCoreApplication> app(application());
    Session s;
    if (!s.open(clip)) {
        return false;
    }
    const Clock::time_point start = Clock::now();
    s.player->Play();
    while (!s.player->IsEndOfMedia()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Clock::now() - start > std::chrono::seconds(o.seconds * 3 + 30)) {
            std::fprintf(stderr, "playback did not end\n");
            return false;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // Stop the callbacks before reading what they noted.
    s.player->SetVideoCallback(nullptr, nullptr);
    s.player->SetAudioCallback(nullptr, nullptr);
    const long due = static_cast<long>(o.seconds) * o.fps;
    std::printf(
        "played %d s of media in %.2f s; frames presented/due: %ld/%ld = %.3f "
        "(%ld drawings failed)\n",
        o.seconds, wall, s.drawing.presented, due, static_cast<double>(s.drawing.presented) / due,
        s.drawing.failed);
    // Against the first picture: how far each picture came from its time
    // (without an audio device the sound's callback keeps that very clock).
    // The clock stays at the first picture while the reader gets ahead, so
    // the median is that wait; the spread around it is how steady the rest
    // came.
    const Spread late = spreadOf(s.drawing.lateMs);
    std::printf(
        "pictures against the clock: median %.1f ms late; 95%% within %.1f ms of it, "
        "all within %.1f ms\n",
        late.middle, late.within95, late.farthest);
    const std::vector<double> drift = pictureAgainstSound(s.drawing, s.hearing);
    const Spread av = spreadOf(drift, false);
    std::printf(
        "sound handed out: %.0f ms of media; A/V drift (the picture of each whole second "
        "after its beep) over %zu beeps: median %.1f ms; 95%% within %.1f ms, all within "
        "%.1f ms\n",
        s.hearing.receivedMs, drift.size(), av.middle, av.within95, av.farthest);
    std::fflush(stdout);
    return true;
}

bool seekRounds(const std::string& clip, const Options& o) {
    std::unique_ptr<QCoreApplication> app(application());
    Session s;
    if (!s.open(clip)) {
        return false;
    }
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> times(0, o.seconds * 1000 - 1000);
    std::vector<double> latencies;
    std::vector<uint32_t> targets;
    for (int i = 0; i < o.seeks; ++i) {
        const uint32_t target = static_cast<uint32_t>(times(random));
        targets.push_back(target);
        std::unique_lock<std::mutex> lock(s.drawing.mutex);
        const long before = s.drawing.presented;
        lock.unlock();
        const Clock::time_point start = Clock::now();
        if (!s.player->Seek(target)) {
            std::fprintf(stderr, "Seek(%u) failed: %s\n", target,
                         GetTarvoException()->GetMessage());
            return false;
        }
        lock.lock();
        if (!s.drawing.shown.wait_for(lock, std::chrono::seconds(10),
                                      [&] { return s.drawing.presented > before; })) {
            std::fprintf(stderr, "no picture after Seek(%u)\n", target);
            return false;
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const int shown = s.drawing.lastTimeMs;
        lock.unlock();
        // The picture shown is the one at the target (30 fps: 33.3 ms each).
        if (shown > static_cast<int>(target) || shown + 34 < static_cast<int>(target)) {
            std::fprintf(stderr, "Seek(%u) showed the picture of %d ms\n", target, shown);
        }
    }
    // The same seeks by the command line: an accurate seek that decodes one
    // picture (the process's start and the file's opening included).
    std::vector<double> reference;
    for (uint32_t target : targets) {
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", target / 1000.0);
        const Measure m =
            runCommand("ffmpeg -nostdin -hide_banner -v error -ss " + std::string(at) + " -i " +
                       quote(clip) + " -frames:v 1 -an -f null -");
        if (m.ok) {
            reference.push_back(m.seconds * 1000.0);
        }
    }
    std::printf(
        "seek to picture over %d random seeks: median %.1f ms (fastest %.1f, slowest "
        "%.1f); \"ffmpeg -ss t -i clip -frames:v 1\" median %.1f ms; ratio %.2f\n",
        o.seeks, median(latencies), *std::min_element(latencies.begin(), latencies.end()),
        *std::max_element(latencies.begin(), latencies.end()), median(reference),
        reference.empty() ? 0.0 : median(latencies) / median(reference));
    std::fflush(stdout);
    return true;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--clip") == 0) {
            o.clip = argv[i + 1];
            continue;
        }
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--seconds") == 0) {
            o.seconds = std::max(2, value);
        } else if (std::strcmp(argv[i], "--seeks") == 0) {
            o.seeks = std::max(1, value);
        } else if (std::strcmp(argv[i], "--width") == 0) {
            o.width = std::max(64, value);
        } else if (std::strcmp(argv[i], "--height") == 0) {
            o.height = std::max(64, value);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const std::string folder = makeFolder("player_bench");
    if (folder.empty()) {
        return 1;
    }
    const std::string clip = o.clip.empty() ? folder + "/clip.mp4" : o.clip;
    std::printf("player_bench: %dx%d %d fps H.264/AAC, %d s; %u cores; load %s\n", o.width,
                o.height, o.fps, o.seconds, coreCount(), loadAverage().c_str());
    if (o.clip.empty() && !makeSource(clip, o.width, o.height, o.fps, o.seconds, true)) {
        std::fprintf(stderr, "cannot make the clip\n");
        removeFolder(folder);
        return 1;
    }
    std::fflush(stdout);
    const Measure ours = inChild([&] { return playToTheEnd(clip, o); });
    const Measure ffmpeg =
        runCommand("ffmpeg -nostdin -hide_banner -v error -i " + quote(clip) + " -f null -");
    if (ours.ok && ffmpeg.ok) {
        const double oursPerSecond = ours.cpuSeconds / o.seconds;
        const double ffmpegPerSecond = ffmpeg.cpuSeconds / o.seconds;
        std::printf("processor s per media s: player %.3f, ffmpeg -f null %.3f; ratio %.2f\n",
                    oursPerSecond, ffmpegPerSecond, oursPerSecond / ffmpegPerSecond);
    }
    std::fflush(stdout);
    const Measure seeks = inChild([&] { return seekRounds(clip, o); });
    removeFolder(folder);
    return ours.ok && ffmpeg.ok && seeks.ok ? 0 : 1;
}
