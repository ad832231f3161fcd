#include "BenchKit.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "HeldFolder.h"

namespace BenchKit {

namespace {

// Adds the processor seconds of each thread of pid to seen (by thread id:
// name and seconds).
void lookAtThreads(pid_t pid, std::map<long, std::pair<std::string, double>>& seen) {
    static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream in(folder + "/" + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        // After the name: state, then 10 fields up to utime and stime.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double user = 0, system = 0;
        for (int i = 0; i < 13 && fields >> field; ++i) {
            if (i == 11) {
                user = std::atof(field.c_str());
            } else if (i == 12) {
                system = std::atof(field.c_str());
            }
        }
        seen[std::atol(entry->d_name)] = {text.substr(open + 1, close - open - 1),
                                          (user + system) / tick};
    }
    closedir(dir);
}

// User plus system seconds of a resource usage record.
double cpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// How long a child passed an interrupt may take to end before it is killed.
constexpr auto kInterruptGrace = std::chrono::seconds(10);
// How often a waiting parent looks at its child's threads and at interrupts
// that another of its threads took.
constexpr int kLookMs = 50;

// A descriptor of the child pid that becomes readable when the child ends
// (none where the system has no process descriptors); closed when it goes.
class ChildEnd {
public:
    explicit ChildEnd(pid_t pid) {
#ifdef SYS_pidfd_open
        fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
        (void)pid;
#endif
    }
    ~ChildEnd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ChildEnd(const ChildEnd&) = delete;
    ChildEnd& operator=(const ChildEnd&) = delete;

    // Waits up to ms for the child's end; a signal this thread handles ends
    // the wait at once. Without a descriptor it waits a few milliseconds.
    void wait(int ms) const {
        pollfd watch{fd_, POLLIN, 0};
        poll(&watch, fd_ >= 0 ? 1 : 0, fd_ >= 0 ? ms : std::min(ms, 5));
    }

private:
    int fd_ = -1;
};

}  // namespace

Measure runCommand(const std::string& command, bool watchThreads) {
    const std::string exec = "exec " + command;
    return inChild(
        [&] {
            execl("/bin/sh", "sh", "-c", exec.c_str(), static_cast<char*>(nullptr));
            return false;
        },
        watchThreads);
}

Measure awaitChild(pid_t pid, std::chrono::steady_clock::time_point start, bool watchThreads) {
    Measure m;
    const ChildEnd end(pid);
    std::map<long, std::pair<std::string, double>> seen;
    int passedOn = 0;  // the interrupt passed on to the child, 0 before
    std::chrono::steady_clock::time_point killAt;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            return m;
        }
        const auto now = std::chrono::steady_clock::now();
        if (passedOn == 0 && interrupted() != 0) {
            passedOn = interrupted();
            kill(pid, passedOn);
            killAt = now + kInterruptGrace;
        } else if (passedOn != 0 && now >= killAt) {
            kill(pid, SIGKILL);
        }
        if (watchThreads) {
            lookAtThreads(pid, seen);
        }
        end.wait(kLookMs);
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.maxRssKb = usage.ru_maxrss;
    m.cpuSeconds = cpuSeconds(usage);
    for (const auto& thread : seen) {
        m.threadSeconds[thread.second.first] += thread.second.second;
    }
    return m;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

Comparison compareRounds(int rounds, int frames, const char* ourName,
                         const std::function<Measure()>& ffmpeg,
                         const std::function<Measure()>& ours) {
    Comparison c;
    for (int round = 1; round <= rounds; ++round) {
        Measure ff, our;
        if (round % 2) {
            ff = ffmpeg();
            our = ours();
        } else {
            our = ours();
            ff = ffmpeg();
        }
        if (interrupted() != 0) {
            break;
        }
        std::printf(
            "round %d: ffmpeg %.2f s %.1f fps cpu %.1f s rss %ld KiB%s | %s %.2f s %.1f fps cpu "
            "%.1f s rss %ld KiB%s\n",
            round, ff.seconds, frames / ff.seconds, ff.cpuSeconds, ff.maxRssKb,
            ff.ok ? "" : " FAILED", ourName, our.seconds, frames / our.seconds, our.cpuSeconds,
            our.maxRssKb, our.ok ? "" : " FAILED");
        std::fflush(stdout);
        if (!ff.ok || !our.ok) {
            continue;
        }
        c.ratios.push_back(ff.seconds / our.seconds);
        c.rssRatios.push_back(double(our.maxRssKb) / double(ff.maxRssKb));
        if (!c.bestFfmpeg.ok || ff.seconds < c.bestFfmpeg.seconds) {
            c.bestFfmpeg = ff;
        }
        if (!c.bestOurs.ok || our.seconds < c.bestOurs.seconds) {
            c.bestOurs = our;
        }
    }
    return c;
}

bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string quote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string ffmpegCommand(const std::string& input, const std::string& args,
                          const std::string& output) {
    return "ffmpeg -nostdin -hide_banner -v error -y -i " + quote(input) + " " + args + " " +
           quote(output);
}

namespace {

// The lavfi picture source and filters, its encoding, the sound: a sine
// tone (stereo), or with surround a 5.1 track whose channels carry tones
// of their own under a little noise, as a film's would differ.
bool makeSourceFrom(const std::string& path, const std::string& picture, int seconds,
                    const std::string& videoCodec, bool beeps = false, bool surround = false) {
    const std::string duration = std::to_string(seconds);
    const std::string sound =
        surround ? "aevalsrc=0.3*sin(440*2*PI*t)+0.02*random(0)|0.3*sin(554*2*PI*t)+0.02*random(1)"
                   "|0.3*sin(330*2*PI*t)|0.2*sin(55*2*PI*t)|0.2*sin(660*2*PI*t)+0.02*random(2)"
                   "|0.2*sin(880*2*PI*t)+0.02*random(3):channel_layout=5.1:sample_rate=48000:"
                   "duration=" +
                       duration
                 : "sine=frequency=440:sample_rate=48000:duration=" + duration +
                       (beeps ? ":beep_factor=4" : "");
    return runCommand("ffmpeg -nostdin -hide_banner -v error -y -f lavfi -i " + quote(picture) +
                      " -f lavfi -i " + quote(sound) +
                      (surround ? " -b:a 384k" : " -ac 2 -b:a 192k") +
                      " -c:v libx264 -preset veryfast " + videoCodec +
                      " -pix_fmt yuv420p -c:a aac " + quote(path))
        .ok;
}

}  // namespace

bool makeSource(const std::string& path, int width, int height, int fps, int seconds, bool beeps) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return makeSourceFrom(path,
                          "testsrc2=size=" + size + ":rate=" + std::to_string(fps) +
                              ":duration=" + std::to_string(seconds),
                          seconds, "-b:v 8000k", beeps);
}

bool makeFilmedSource(const std::string& path, int width, int height, int fps, int seconds,
                      bool surround) {
    // A tenth larger than the picture, panned a pixel a frame or so (crop
    // holds the picture at the canvas's edge after ten seconds).
    const std::string canvas =
        std::to_string(width + width / 10) + "x" + std::to_string(height + height / 10);
    return makeSourceFrom(path,
                          "testsrc2=size=" + canvas + ":rate=" + std::to_string(fps) +
                              ":duration=" + std::to_string(seconds) +
                              ",crop=" + std::to_string(width) + ":" + std::to_string(height) +
                              ":x=t*" + std::to_string(width / 100) + ":y=t*" +
                              std::to_string(height / 100) + ",noise=alls=20:allf=t+u",
                          seconds, "-b:v 12000k -maxrate 16000k -bufsize 16000k", false, surround);
}

std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, n);
        }
        pclose(pipe);
    }
    return text;
}

std::string loadAverage() {
    char text[128] = {0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, f)) {
            text[0] = 0;
        }
        std::fclose(f);
    }
    std::string result = text;
    while (!result.empty() && result.back() == '\n') {
        result.pop_back();
    }
    return result;
}

unsigned coreCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void setNice(int nice) {
    if (nice != 0 && setpriority(PRIO_PROCESS, 0, nice) != 0) {
        std::perror("setpriority");
    }
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

namespace {

// A folder makeFolder made, held open since it was made, and whether it
// was made with noteAs.
struct Made {
    std::unique_ptr<TarvoBased::HeldFolder> folder;
    bool asWork = false;
};

// The folders makeFolder made and removeFolder has not removed. Never
// destroyed: a child process may still be forked while the process ends.
std::mutex g_foldersMutex;
std::map<std::string, Made>* g_madeFolders = new std::map<std::string, Made>;

}  // namespace

std::string makeFolder(const char* prefix, const char* noteAs, bool* noted) {
    return makeFolderIn(temporaryFolder(), prefix, noteAs, noted);
}

std::string makeFolderIn(const std::string& parent, const char* prefix, const char* noteAs,
                         bool* noted) {
    auto made = std::make_unique<TarvoBased::HeldFolder>(parent + "/" + prefix + "-XXXXXX",
                                                         noteAs != nullptr ? noteAs : "");
    if (noted != nullptr) {
        *noted = made->noted();
    }
    const std::string name = made->path();
    if (!name.empty()) {
        std::lock_guard<std::mutex> lock(g_foldersMutex);
        (*g_madeFolders)[name] = Made{std::move(made), noteAs != nullptr};
    }
    return name;
}

std::vector<std::string> madeFolders(bool asWork) {
    std::vector<std::string> names;
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    for (const auto& [name, made] : *g_madeFolders) {
        if (made.asWork || !asWork) {
            names.push_back(name);
        }
    }
    return names;
}

std::string workFolderFailure() {
    const int error = errno;
    const char* tmp = std::getenv("TMPDIR");
    const bool named = tmp != nullptr && *tmp != '\0';
    return "cannot make a work folder in \"" + temporaryFolder() + "\" (" +
           (named ? "named by TMPDIR" : "the system's, TMPDIR being unset") +
           "): " + std::strerror(error);
}

void removeFolder(const std::string& folder) {
    std::unique_ptr<TarvoBased::HeldFolder> made;
    {
        std::lock_guard<std::mutex> lock(g_foldersMutex);
        const auto found = g_madeFolders->find(folder);
        if (found == g_madeFolders->end()) {
            return;
        }
        made = std::move(found->second.folder);
        g_madeFolders->erase(found);
    }
    // The run's own folder and all of its work in it; a folder that took its
    // name meanwhile stays.
    made->removeWithAll();
}

namespace {

std::atomic<int> g_interrupt{0};
// While set, an interrupt ends the run at once (endAtOnceOnInterrupt).
std::atomic<bool> g_endAtOnce{false};
// Written to by the handler: wakes the watch on a run that does not end.
int g_wake[2] = {-1, -1};
// Readable while a caught interrupt is pending for the process: the watch
// sees the signal also when the thread the kernel gave it to waits in a
// call that only a fatal signal ends (a file system that does not answer),
// so that the handler never runs.
int g_signals = -1;
// How long a run has, after an interrupting signal, to stop its work and
// end on its own: more than a child passed the signal gets before it is
// killed, less than twenty seconds in all.
constexpr auto kEndGrace = kInterruptGrace + std::chrono::seconds(8);
std::mutex g_leftMutex;
std::function<void()> g_tellLeft;
constexpr int kInterrupts[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kInterruptCount = sizeof kInterrupts / sizeof kInterrupts[0];

// What catchInterrupts found for each of kInterrupts, and whether it put
// its own handler in place.
struct Before {
    struct sigaction action;
    bool caught = false;
};
Before g_before[kInterruptCount];

void noteInterrupt(int signal) {
    const int saved = errno;
    int none = 0;
    g_interrupt.compare_exchange_strong(none, signal);
    if (g_wake[1] >= 0) {
        const char one = 1;
        (void)!::write(g_wake[1], &one, 1);
    }
    errno = saved;
}

// Waits until an interrupt is noted: by the handler, or taken here from the
// pending signals when no thread could run the handler.
void waitForInterrupt() {
    while (g_interrupt.load() == 0) {
        pollfd watch[2] = {{g_wake[0], POLLIN, 0}, {g_signals, POLLIN, 0}};
        if (::poll(watch, g_signals >= 0 ? 2 : 1, -1) < 0) {
            continue;  // EINTR: this thread ran the handler
        }
        if ((watch[0].revents & POLLIN) != 0) {
            char got = 0;
            (void)!::read(g_wake[0], &got, 1);
        }
        signalfd_siginfo pending{};
        if ((watch[1].revents & POLLIN) != 0 &&
            ::read(g_signals, &pending, sizeof pending) == sizeof pending) {
            int none = 0;
            g_interrupt.compare_exchange_strong(none, static_cast<int>(pending.ssi_signo));
        }
    }
}

// Waits for the first interrupt, then gives the run kEndGrace to end on its
// own. A run still there then waits on something that does not answer (a
// source that never gives a byte, a file system gone): it ends by the
// signal as it stands, saying so and what it leaves.
void watchForHang() {
    waitForInterrupt();
    if (g_endAtOnce.load()) {
        endBySignal(g_interrupt.load());
    }
    std::this_thread::sleep_for(kEndGrace);
    const int signal = g_interrupt.load();
    std::printf(
        "interrupted by signal %d (%s), the run did not end within %lld s: it waits on "
        "something that does not answer, and ends as it stands\n",
        signal, strsignal(signal),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(kEndGrace).count()));
    {
        std::lock_guard<std::mutex> lock(g_leftMutex);
        if (g_tellLeft) {
            g_tellLeft();
        }
    }
    endBySignal(signal);
}

}  // namespace

void whenEndedAsItStands(const std::function<void()>& tellLeft) {
    std::lock_guard<std::mutex> lock(g_leftMutex);
    g_tellLeft = tellLeft;
}

void catchInterrupts() {
    if (g_wake[0] >= 0 || ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // armed already, or cannot be
    }
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t caught;
    sigemptyset(&caught);
    for (std::size_t i = 0; i < kInterruptCount; ++i) {
        Before& before = g_before[i];
        if (sigaction(kInterrupts[i], nullptr, &before.action) != 0 ||
            before.action.sa_handler == SIG_IGN) {
            continue;
        }
        before.caught = sigaction(kInterrupts[i], &action, nullptr) == 0;
        if (before.caught) {
            sigaddset(&caught, kInterrupts[i]);
        }
    }
    g_signals = ::signalfd(-1, &caught, SFD_NONBLOCK | SFD_CLOEXEC);
    std::thread(watchForHang).detach();
}

void endAtOnceOnInterrupt(bool atOnce) {
    g_endAtOnce.store(atOnce);
    if (atOnce && g_interrupt.load() != 0) {
        endBySignal(g_interrupt.load());
    }
}

int interrupted() {
    return g_interrupt.load();
}

void releaseInterrupts() {
    for (std::size_t i = 0; i < kInterruptCount; ++i) {
        Before& before = g_before[i];
        if (before.caught) {
            sigaction(kInterrupts[i], &before.action, nullptr);
            before.caught = false;
        }
    }
}

void endBySignal(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Reached only for a signal whose default action does not end the process.
    std::_Exit(128 + signal);
}

}  // namespace BenchKit
