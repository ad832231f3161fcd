/*
 * Runs a command in a child process whose environment holds only the sandbox's settings and the
 * caller's, and reports how it ended and what it printed. The child writes both output streams to
 * a log in a temporary folder, and the parent reads that log back once the child object is gone.
 * The sources to convert are prepared separately, by makeMedia.
 */
#include "KilledRuns.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <QStringList>

#include "ChildProcess.h"
#include "DiscFixtures.h"
#include "MediaProbe.h"

namespace KilledRuns {

bool makeMedia(Media* media) {
    media->clip = media->dir.file("clip.mp4");
    media->disc = DiscFixtures::dvdFolder();
    return MediaProbe::makeClip(media->clip, 1, 160, 120, 25) && !media->disc.empty();
}

Ran runIn(const AppSandbox& sandbox, const std::vector<std::string>& command,
          const Settings& added) {
    std::vector<std::string> environment;
    for (const QString& setting : sandbox.environment().toStringList()) {
        environment.push_back(setting.toStdString());
    }
    for (const auto& setting : added) {
        environment.push_back(setting.first + "=" + setting.second);
    }
    // env and argv point into the strings' own buffers, so each string vector is complete before
    // its pointers are taken and must not change afterwards. execve finds the end of each list by
    // its null pointer.
    std::vector<char*> env;
    for (std::string& setting : environment) {
        env.push_back(setting.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    TestSupport::TempDir logDir;
    const std::string log = logDir.file("output");
    Ran ran;
    {
        TestSupport::ChildProcess child([&] {
            // O_CLOEXEC closes this descriptor at the exec, while the copies that dup2 makes as 1
            // and 2 stay open for the command.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) {
                return 126;
            }
            ::execve(argv[0], argv.data(), env.data());
            return 127;
        });
        ran.ended = child.wait(kRunLimitMs);
        ran.killed = child.killedBy(SIGKILL);
        ran.exitedWell = child.exitedWith(0);
        ran.output = child.describe() + "\n";
    }
    ran.output += TestSupport::readFile(log);
    return ran;
}

}  // namespace KilledRuns
