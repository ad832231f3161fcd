/*
 * Runs the lsdvd command on a disc and turns its text report into a Disc. The whole output is
 * collected first, then parsed line by line, so the order of lines matters: each chapter, audio or
 * subtitle line is attached to the title line most recently seen. Lines that match no known form
 * are skipped.
 */
#include "LsdvdReport.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace LsdvdReport {
namespace {

// 1:02:03.5 gives 3600 + 120 + 3.5 = 3723.5.
double clockSeconds(int h, int m, double s) {
    return h * 3600.0 + m * 60.0 + s;
}

// A pipe that cannot be opened gives empty text, which read() turns into a Disc with ok still
// false and no titles.
std::string output(const std::string& path) {
    const std::string command = "lsdvd -a -c -s '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string text;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, read);
    }
    ::pclose(pipe);
    return text;
}

}  // namespace

Disc read(const std::string& path) {
    Disc disc;
    std::istringstream lines(output(path));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t indent = line.find_first_not_of(" \t");
        if (indent == std::string::npos) {
            continue;
        }
        const char* text = line.c_str() + indent;
        int number = 0, h = 0, m = 0;
        double s = 0;
        // Each size is one more than the width in its sscanf pattern (%7s, %15[^,]), leaving room
        // for the terminating zero; change them together.
        char language[8] = {}, format[16] = {};
        int channels = 0;
        unsigned id = 0;
        if (std::strncmp(text, "Disc Title: ", 12) == 0) {
            disc.name = text + 12;
            disc.ok = true;
        } else if (std::sscanf(text, "Title: %d, Length: %d:%d:%lf", &number, &h, &m, &s) == 4) {
            Title title;
            title.number = number;
            title.length = clockSeconds(h, m, s);
            disc.titles.push_back(title);
        } else if (disc.titles.empty()) {
            // Keeps the branches below from calling back() on an empty vector.
            continue;
        } else if (std::sscanf(text, "Chapter: %d, Length: %d:%d:%lf", &number, &h, &m, &s) == 4) {
            disc.titles.back().chapterLengths.push_back(clockSeconds(h, m, s));
        } else if (std::strncmp(text, "Audio: ", 7) == 0 &&
                   std::sscanf(text, "Audio: %d, Language: %7s", &number, language) == 2) {
            Audio audio;
            audio.language = language;
            // These fields are searched for by label, not by position, so a missing one just keeps
            // its default from Audio.
            const char* f = std::strstr(text, "Format: ");
            const char* c = std::strstr(text, "Channels: ");
            const char* i = std::strstr(text, "Stream id: ");
            if (f && std::sscanf(f, "Format: %15[^,]", format) == 1) {
                audio.format = format;
            }
            if (c && std::sscanf(c, "Channels: %d", &channels) == 1) {
                audio.channels = channels;
            }
            // The id is read as hexadecimal, with or without a 0x prefix: 0x80 becomes 128.
            if (i && std::sscanf(i, "Stream id: %x", &id) == 1) {
                audio.streamId = static_cast<int>(id);
            }
            disc.titles.back().audio.push_back(audio);
        } else if (std::sscanf(text, "Subtitle: %d, Language: %7s", &number, language) == 2) {
            Subtitle subtitle;
            subtitle.language = language;
            const char* i = std::strstr(text, "Stream id: ");
            if (i && std::sscanf(i, "Stream id: %x", &id) == 1) {
                subtitle.streamId = static_cast<int>(id);
            }
            disc.titles.back().subtitles.push_back(subtitle);
        }
    }
    return disc;
}

}  // namespace LsdvdReport
