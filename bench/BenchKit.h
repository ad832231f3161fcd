// Pieces the benchmarks share: running one side of a comparison in a child
// process (wall time, CPU time and peak memory measured alike for both), the
// ffmpeg command line, generated sources and the machine's state.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace BenchKit {

struct Measure {
    bool ok = false;
    double seconds = 0;
    long maxRssKb = 0;  // the child's own peak resident memory
    double cpuSeconds = 0;
    // Processor seconds by thread name (threads inherit their starter's
    // name), when the threads were watched; a thread that ended between
    // two looks lost its last twentieth of a second.
    std::map<std::string, double> threadSeconds;
};

// Runs body in a child process (exit status 0 when it answers true); with
// watchThreads the child's threads are looked at every 50 ms for
// Measure::threadSeconds. The child has the signal handling the process had
// before catchInterrupts. Once an interrupt is noted (interrupted()) no
// child is started (a Measure that is not ok); one noted while the child
// runs is passed on to the child, which is waited for (killed when it has
// not ended after a grace of some seconds), so that no child outlives the
// run.
template <class Body>
Measure inChild(Body body, bool watchThreads = false);

// Runs command with /bin/sh in a child process as inChild does (sh execs
// the command, so its threads are the child's).
Measure runCommand(const std::string& command, bool watchThreads = false);

// Processor seconds (user and system) this process has used so far.
double processCpuSeconds();

// What rounds of the command line against our side gave: the fastest run of
// each side, and for every round both sides finished, the ratio of their
// times and of their peak memory.
struct Comparison {
    Measure bestFfmpeg, bestOurs;
    std::vector<double> ratios;     // ffmpeg's seconds over ours
    std::vector<double> rssRatios;  // our peak memory over ffmpeg's
};

// rounds rounds of ffmpeg() and ours() back to back, who goes first
// alternating so that drifts in machine load hit both sides alike. Prints a
// line a round, our side named ourName, fps counted over frames pictures.
// An interrupt (interrupted()) ends the rounds; the round it cut short is
// neither printed nor counted.
Comparison compareRounds(int rounds, int frames, const char* ourName,
                         const std::function<Measure()>& ffmpeg,
                         const std::function<Measure()>& ours);

// Runs command with /bin/sh in this process's child; true on exit status 0.
bool shell(const std::string& command);

// The text in single quotes for the shell.
std::string quote(const std::string& text);

// ffmpeg command line that converts input to output with args between them;
// quiet, no questions.
std::string ffmpegCommand(const std::string& input, const std::string& args,
                          const std::string& output);

// A testsrc2 + sine source, width x height at fps for seconds, H.264
// (veryfast, 8 Mbit/s) and stereo AAC at 48 kHz in MP4, made by ffmpeg run
// as runCommand runs it. With beeps the tone gets a fourfold overtone for
// the first 40 ms of every whole second.
bool makeSource(const std::string& path, int width, int height, int fps, int seconds,
                bool beeps = false);
// The same made to encode like filmed video: the picture pans slowly over a
// larger testsrc2 and carries grain that changes every frame (lavfi noise),
// H.264 at about 12 Mbit/s. With surround the sound is 5.1 (AAC, 384 kbit/s)
// with a different tone in each channel.
bool makeFilmedSource(const std::string& path, int width, int height, int fps, int seconds,
                      bool surround = false);

// What command printed on its standard output ("" when it could not run).
std::string commandOutput(const std::string& command);

// "/proc/loadavg" without its line end.
std::string loadAverage();

// The cores this process may run on (taskset narrows them).
unsigned coreCount();

// Gives this process the nice value (nothing for 0); a refusal is said on
// stderr and the run goes on.
void setNice(int nice);

// The median of values (0 for none).
double median(std::vector<double> values);

// $TMPDIR, else /tmp.
std::string temporaryFolder();

// A fresh folder "<prefix>-XXXXXX" in temporaryFolder(), "" on failure,
// held open from its making; removeFolder deletes it with all the run put in
// it, through that descriptor, and nothing that took its name meanwhile.
// With noteAs, it is noted as the run's work of that kind from before it is
// made (TarvoBased::makeNoted), and *noted tells whether it could be
// (AbandonedFolders.h: for the run after a kill to remove).
std::string makeFolder(const char* prefix, const char* noteAs = nullptr, bool* noted = nullptr);
// The same in parent.
std::string makeFolderIn(const std::string& parent, const char* prefix,
                         const char* noteAs = nullptr, bool* noted = nullptr);
void removeFolder(const std::string& folder);
// The folders makeFolder made (only those made with noteAs, asWork) that
// removeFolder has not removed.
std::vector<std::string> madeFolders(bool asWork = false);
// Why a work folder could not be made, right after makeFolder failed (its
// errno): the folder it was to be made in and where that came from, e.g.
// "cannot make a work folder in \"/tmp/gone\" (named by TMPDIR): No such
// file or directory".
std::string workFolderFailure();

// SIGTERM, SIGINT and SIGHUP no longer end the process at once: they are
// noted for interrupted(), so that the run can stop its work and remove its
// folders on its way out (then endBySignal). A signal ignored when this is
// called (a run under nohup) stays ignored. A run that has not ended within
// twenty seconds of the first of them waits on something that does not
// answer (a source that never gives a byte, a file system gone): it is then
// ended by the signal as it stands, saying so on standard output (and what
// it leaves, whenEndedAsItStands). A thread of its own watches for them, so
// that this holds whatever the other threads wait on, also a call on a file
// system that no longer answers, in which no handler can run. Called first
// thing, before the run touches anything; later calls do nothing.
void catchInterrupts();
// With atOnce, from now on an interrupt ends the run at once by the signal,
// as though it had not been caught (one noted already, now): the run has
// nothing of its own yet that it would remove on its way out. Off again,
// the run is given its time as above.
void endAtOnceOnInterrupt(bool atOnce);
// What a run ended as it stands says it leaves: tellLeft prints it.
void whenEndedAsItStands(const std::function<void()>& tellLeft);
// The interrupting signal noted so far, 0 for none.
int interrupted();
// Back to the handling the caught signals had before catchInterrupts
// (nothing when it was not called); the children of inChild do this.
void releaseInterrupts();
// Ends the process by signal with the signal's default action, as though it
// had never been caught, so that a shell or a parent sees the run was
// stopped by it (a shell loop stops at Ctrl-C). Standard output and error
// are flushed first; nothing else is cleaned up.
[[noreturn]] void endBySignal(int signal);

}  // namespace BenchKit

#include "BenchKit.inl"
