#include "TestMedia.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestSupport.h"

namespace TestMedia {
namespace {

namespace fs = std::filesystem;

const char* const kSubtitles =
    "1\n00:00:00,200 --> 00:00:01,000\nHello\n\n2\n00:00:01,500 --> 00:00:02,500\nWorld\n";

const char* const kChapters =
    ";FFMETADATA1\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Middle\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=3000\ntitle=End\n";

struct Recipe {
    const char* name;
    const char* extension;
    // "{SUBS}" and "{CHAPTERS}" stand for the side files above.
    const char* arguments;
};

Recipe recipeOf(Fixture fixture) {
    switch (fixture) {
        case Fixture::Mp4:
            return {"mp4", "mp4",
                    "-f lavfi -i testsrc2=size=320x240:rate=25 "
                    "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 -ac 2 "
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"};
        case Fixture::Mkv:
            return {"mkv", "mkv",
                    "-f lavfi -i testsrc2=size=320x240:rate=25 "
                    "-f lavfi -i sine=frequency=440:sample_rate=48000 "
                    "-f lavfi -i sine=frequency=1000:sample_rate=44100 -i {SUBS} -i {CHAPTERS} "
                    "-t 3 -map 0:v -map 1:a -map 2:a -map 3:s -map_metadata 4 -map_chapters 4 "
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -c:s srt "
                    "-metadata:s:a:0 language=eng -metadata:s:a:1 language=fre "
                    "-metadata:s:s:0 language=ger"};
        case Fixture::TransportStream:
            return {"ts", "ts",
                    "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 "
                    "-t 2 -c:v mpeg2video -c:a mp2 -streamid 0:4113 -streamid 1:4352"};
        case Fixture::Avi:
            return {"avi", "avi",
                    "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=sample_rate=44100 "
                    "-t 2 -c:v mpeg4 -c:a libmp3lame"};
        case Fixture::AudioOnly:
            return {"audio", "mp3",
                    "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 -ac 2 -c:a libmp3lame"};
        case Fixture::VariableRate:
            return {"vfr", "mp4",
                    "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 "
                    "-vf \"setpts='if(lt(N,25),N*2,50+(N-25)*4)'\" -vsync vfr "
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"};
        case Fixture::Mxf:
            return {"mxf", "mxf",
                    "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 "
                    "-t 2 -c:v mpeg2video -c:a pcm_s16le"};
        case Fixture::Interlaced:
            return {"interlaced", "mpg",
                    "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 "
                    "-t 1 -c:v mpeg2video -flags +ilme+ildct -top 1 -c:a mp2 -f vob"};
        case Fixture::Counter:
            return {"counter", "mp4",
                    "-f lavfi -i \"color=c=black:size=320x240:rate=25,format=yuv420p,"
                    "geq=lum='if(mod(floor(N/pow(2,floor(X/40))),2),235,16)':cb=128:cr=128\" "
                    "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -ac 2 "
                    "-c:v libx264 -preset ultrafast -g 37 -bf 2 -pix_fmt yuv420p -c:a aac"};
    }
    return {};
}

fs::path mediaFolder() {
    const fs::path folder = fs::path(TestSupport::sharedMediaFolder()) / "avmanager";
    fs::create_directories(folder);
    return folder;
}

// Writes a side file once (same content, same name).
std::string sideFile(const fs::path& folder, const char* name, const char* content) {
    const fs::path file = folder / name;
    if (!fs::exists(file)) {
        const fs::path temporary = folder / (std::string(name) + "." + std::to_string(getpid()));
        std::ofstream(temporary) << content;
        fs::rename(temporary, file);
    }
    return file.string();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

std::string readAll(FILE* stream) {
    std::string out;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        out.append(buffer, read);
    }
    return out;
}

}  // namespace

int counterOf(AVBased::IRawVideoFrame* frame) {
    if (frame == nullptr || frame->GetPixelFormat() != AVBased::PIXEL_FORMAT_YUV420P) {
        return -1;
    }
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const unsigned char* luma = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    if (luma == nullptr || lineBytes < 320 || lines < 240) {
        return -1;
    }
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (luma[120 * pitch + bit * 40 + 20] > 128) {
            number |= 1 << bit;
        }
    }
    return number;
}

bool ffmpeg(const std::string& args) {
    const std::string command = "ffmpeg -nostdin -hide_banner -y -v error " + args;
    return std::system(command.c_str()) == 0;
}

std::string path(Fixture fixture) {
    const Recipe recipe = recipeOf(fixture);
    const fs::path folder = mediaFolder();
    std::string arguments = recipe.arguments;
    replaceAll(arguments, "{SUBS}", sideFile(folder, "subtitles.srt", kSubtitles));
    replaceAll(arguments, "{CHAPTERS}", sideFile(folder, "chapters.txt", kChapters));
    const size_t hash = std::hash<std::string>()(arguments + kSubtitles + kChapters);
    const fs::path file = folder / (std::string(recipe.name) + "-" +
                                    std::to_string(hash % 1000000007) + "." + recipe.extension);
    if (fs::exists(file)) {
        return file.string();
    }
    // Made under a private name and renamed, so a test process running at
    // the same time never sees half a file.
    const fs::path temporary = folder / (std::string("partial-") + std::to_string(getpid()) + "-" +
                                         recipe.name + "." + recipe.extension);
    if (!ffmpeg(arguments + " '" + temporary.string() + "'")) {
        ADD_FAILURE() << "ffmpeg could not make the " << recipe.name << " fixture";
        return "";
    }
    fs::rename(temporary, file);
    return file.string();
}

QJsonObject probe(const std::string& path) {
    const std::string command =
        "ffprobe -v error -of json -show_streams -show_format -show_chapters '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    const std::string output = readAll(pipe);
    if (::pclose(pipe) != 0) {
        return {};
    }
    return QJsonDocument::fromJson(QByteArray::fromStdString(output)).object();
}

}  // namespace TestMedia
