#include "ConverterKit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "AVBased.h"
#include "AVBased/avbase_types.h"
#include "TarvoRuntime.h"
#include "TestSupport.h"
#include "avbase_joblocator.h"

namespace ConverterKit {

using namespace std::chrono_literals;

std::string binFolder() {
    const char* dir = std::getenv("TARVO_BIN_DIR");
    return dir ? dir : "";
}

ProfilePtr installedProfile(int id) {
    ProfilePtr profile(CreateProfile());
    const std::string path = binFolder() + "/profile/" + std::to_string(id) + ".xml";
    if (!profile || !profile->Load(path.c_str())) {
        return nullptr;
    }
    return profile;
}

ConverterPtr makeConverter(int threads, int maxAtOnce) {
    ConverterPtr converter(CreateAVConverter(nullptr));
    if (converter) {
        converter->SetCpuCoreCount(threads);
        converter->SetMaxProcessCount(maxAtOnce);
    }
    return converter;
}

std::string fileTaskLocator(const std::string& path, int sound, int subtitle) {
    EngineHandles::ManagerPtr manager(CreateAVManager(binFolder().c_str(), 0));
    EngineHandles::ImporterPtr importer(manager ? manager->CreateImporterByFile(path.c_str())
                                                : nullptr);
    const AVBased::MovieInfo* movie = importer ? importer->GetMovieInfo(0) : nullptr;
    if (movie == nullptr) {
        return "";
    }
    AVBased::ChosenStreams chosen;
    chosen.movieId = static_cast<int>(movie->id);
    chosen.subtitleBox = subtitle != kNoSubtitleBox;
    int sounds = 0;
    int subtitles = 0;
    for (uint32_t i = 0; i < movie->streamCount; ++i) {
        const AVBased::StreamInfo& s = movie->streams[i];
        if (s.type == AVBased::STREAM_TYPE_AUDIO && sounds++ == sound) {
            chosen.audioId = s.id;
        } else if (s.type == AVBased::STREAM_TYPE_VIDEO &&
                   chosen.videoId == AVBased::CSourceURL::NONE) {
            chosen.videoId = s.id;
        } else if (s.type == AVBased::STREAM_TYPE_SUBTITLE && subtitles++ == subtitle) {
            chosen.subtitleId = s.id;
        }
    }
    return AVBased::ChosenStreamsLocator(path, chosen);
}

bool runToEnd(AVBased::IAVConverter& converter, std::chrono::seconds timeout) {
    if (!converter.Start()) {
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (converter.HasPendingTasks()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TaskEnd taskEnd(const AVBased::ConvertTaskInfo* info) {
    TaskEnd end;
    if (info == nullptr) {
        return end;
    }
    end.state = info->state.load();
    if (end.state == AVBased::CONVERT_TASK_ERROR) {
        end.failure = info->failure.load();
        end.reason = info->failureReason;
    }
    return end;
}

bool waitForOutput(const AVBased::ConvertTaskInfo& info) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end) {
        const int state = info.state.load();
        if (state >= AVBased::CONVERT_TASK_CANCELLED) {
            return false;
        }
        if (info.bytesWritten.load() > 0 && info.progress.load() > 0) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

bool addTwoTrackStreams(AVBased::IProfile& profile, int width, int height, int channels,
                        int bitRate) {
    auto* tracks = static_cast<AVBased::IMultiTrackProfile*>(
        profile.GetInterface(AVBased::PROFILE_INTERFACE_MULTI_TRACK));
    if (tracks == nullptr) {
        return false;
    }
    AVBased::StreamInfo video;
    video.type = AVBased::STREAM_TYPE_VIDEO;
    video.id = 0;
    video.codec = strdup("h264");
    video.width = width;
    video.height = height;
    AVBased::StreamInfo first;
    first.type = AVBased::STREAM_TYPE_AUDIO;
    first.id = 1;
    first.flags = AVBased::StreamInfo::STREAM_FLAG_COPY;
    AVBased::StreamInfo second;
    second.type = AVBased::STREAM_TYPE_AUDIO;
    second.id = 2;
    second.codec = strdup("mp3");
    second.sampleRate = 44100;
    second.channels = channels;
    second.bitRate = bitRate;
    return tracks->AddStream(-1, &video, AVBased::STREAM_TYPE_VIDEO) &&
           tracks->AddStream(-1, &first, AVBased::STREAM_TYPE_AUDIO) &&
           tracks->AddStream(-1, &second, AVBased::STREAM_TYPE_AUDIO);
}

}  // namespace ConverterKit
