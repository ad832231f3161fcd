#include "ProgramTasks.h"

#include <memory>

#include <QFileInfo>
#include <QString>

#include "AVBased.h"
#include "DiscTasks.h"
#include "DiscTitles.h"
#include "TaskOutputProfile.h"
#include "avbase_joblocator.h"
#include "avbase_tasktimeline.h"
#include "avbase_url.h"
#include "pathnaming.h"
#include "sizetexts.h"

namespace ProgramTasks {
namespace {

struct FreeImporter {
    void operator()(AVBased::IAVImporter* importer) const {
        if (importer != nullptr) {
            importer->Free();
        }
    }
};
using ImporterPtr = std::unique_ptr<AVBased::IAVImporter, FreeImporter>;

std::string lastError(const char* fallback) {
    const char* message = GetTarvoException()->GetMessage();
    return message != nullptr && *message != '\0' ? message : fallback;
}

// The first stream of a kind in movie, as a new task chooses it; null when
// the movie has none.
const AVBased::StreamInfo* firstStream(const AVBased::MovieInfo& movie, int type) {
    for (uint32_t i = 0; i < movie.streamCount; ++i) {
        if (movie.streams[i].type == type) {
            return &movie.streams[i];
        }
    }
    return nullptr;
}

}  // namespace

TaskMaker::TaskMaker()
    : manager_(CreateAVManager("", 0)), device_(CreateDeviceProfile()) {}

TaskMaker::~TaskMaker() {
    if (device_ != nullptr) {
        device_->Release();
    }
    if (manager_ != nullptr) {
        manager_->Free();
    }
}

int TaskMaker::addFileTask(AVBased::IAVConverter& converter, const std::string& input,
                           const std::string& output, AVBased::IProfile& profile,
                           const std::string& timelinePath, std::string* error, const Trim& trim) {
    return addOpenedTask(converter, input, false, output, profile, timelinePath, error, trim);
}

int TaskMaker::addTitleTask(AVBased::IAVConverter& converter, const std::string& title,
                            const std::string& output, AVBased::IProfile& profile,
                            const std::string& timelinePath, std::string* error) {
    return addOpenedTask(converter, title, true, output, profile, timelinePath, error, Trim());
}

int TaskMaker::addOpenedTask(AVBased::IAVConverter& converter, const std::string& input, bool title,
                             const std::string& output, AVBased::IProfile& profile,
                             const std::string& timelinePath, std::string* error,
                             const Trim& trim) {
    GetTarvoException()->Clear();
    ImporterPtr importer(manager_ != nullptr ? manager_->CreateImporterByFile(input.c_str())
                                             : nullptr);
    const AVBased::MovieInfo* movie = importer ? importer->GetMovieInfo(0) : nullptr;
    if (movie == nullptr) {
        *error = "cannot be opened: " + lastError("no movie");
        return -1;
    }
    const AVBased::StreamInfo* video = firstStream(*movie, AVBased::STREAM_TYPE_VIDEO);
    const AVBased::StreamInfo* audio = firstStream(*movie, AVBased::STREAM_TYPE_AUDIO);
    // A media file is named by a locator of its chosen streams; a Blu-ray
    // title by its timeline file, which holds the title's chosen streams.
    std::string locator = input;
    if (!title) {
        // The window names a media file's subtitle box, which it greys:
        // none chosen.
        AVBased::ChosenStreams chosen;
        chosen.movieId = static_cast<int>(movie->id);
        chosen.audioId = audio != nullptr ? audio->id : AVBased::CSourceURL::NONE;
        chosen.videoId = video != nullptr ? video->id : AVBased::CSourceURL::NONE;
        chosen.subtitleBox = true;
        locator = AVBased::ChosenStreamsLocator(input, chosen);
    }

    TaskProfileSource source;
    source.kind = title ? TaskProfileSource::BLURAY : TaskProfileSource::MEDIA_FILE;
    source.hasVideo = video != nullptr;
    source.cropKeepAspect = true;  // "Fit", as a new task has it
    source.pixelAspect = video != nullptr ? video->PixelAspect() : 1.0;
    source.video = video;
    source.audio = audio;
    source.movie = title ? movie : nullptr;
    TaskOutputProfile taskProfile;
    if (!taskProfile.Build(&profile, source, nullptr, device_)) {
        *error = "no profile for the task: " + lastError("the profile cannot be cloned");
        return -1;
    }
    AVBased::IProfile* fitted = taskProfile.profile();
    const int type = fitted->GetFormat()->GetProfileType();
    int id = -1;
    if (type == AVBased::PROFILE_TYPE_REMUX || type == AVBased::PROFILE_TYPE_NO_EDIT) {
        GetTarvoException()->Clear();
        id = converter.AddTask(locator.c_str(), output.c_str(), fitted, 0,
                               title ? AVBased::IMPORTER_SIMPLE_EDIT : nullptr);
        // A copy's trim is its task's time range, as the conversion window
        // adds a copy.
        const bool trimmed = trim.startMs > 0 || trim.endMs >= 0;
        if (id >= 0 && trimmed &&
            !converter.SetTaskTimeRange(id, trim.startMs,
                                        trim.endMs < 0 ? -1 : trim.endMs - trim.startMs)) {
            *error = "the converter refused the time range: " + lastError("no reason given");
            return -1;
        }
    } else {
        ImporterPtr edit(manager_->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        auto* timeline = edit ? static_cast<AVBased::ISimpleEditTimeLine*>(
                                    edit->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE))
                              : nullptr;
        AVBased::SEItemInfo record;
        record.url = locator.c_str();
        record.trimStart = trim.startMs;
        record.trimEnd = trim.endMs;
        const AVBased::SEItemFormat media = AVBased::DescribeItemSource(audio, video);
        const int index =
            AVBased::StartTaskTimeline(timeline, fitted, record, video != nullptr, false);
        const bool interlaced = (movie->flags & AVBased::MovieInfo::MOVIE_FLAG_INTERLACED) != 0;
        if (index < 0 || (video != nullptr && !timeline->SetItemSourceInfo(index, &media)) ||
            !timeline->SetItemDeinterlace(index, interlaced) ||
            !timeline->SaveToFile(timelinePath.c_str())) {
            *error = "its timeline cannot be made: " + lastError("no edit importer");
            return -1;
        }
        GetTarvoException()->Clear();
        id = converter.AddTask(timelinePath.c_str(), output.c_str(), fitted, 0,
                               AVBased::IMPORTER_SIMPLE_EDIT);
    }
    if (id < 0) {
        *error = "the converter refused the task: " + lastError("no reason given");
    }
    return id;
}

int addDiscCopy(AVBased::IAVConverter& converter, const std::string& disc, bool bluray,
                const std::string& folder, AVBased::IProfile& profile,
                const std::function<bool(const std::string&)>& taken, std::string* destination,
                std::string* error) {
    // A DVD's loader name, else "DVD"; a Blu-ray disc's volume name, else
    // the name of the folder holding the disc's path, else "BLURAY".
    QString name;
    if (bluray) {
        name = QString::fromStdString(DiscTitles::discName(disc));
        if (name.trimmed().isEmpty()) {
            name = QFileInfo(QFileInfo(QString::fromStdString(disc)).absolutePath()).fileName();
        }
        if (name.isEmpty()) {
            name = QStringLiteral("BLURAY");
        }
    } else {
        std::string loaderName;
        name = DiscTasks::discName(disc, &loaderName) ? QString::fromStdString(loaderName)
                                                      : QStringLiteral("DVD");
    }
    const QByteArray clean = removeIllegalFileNameChars(name).toUtf8();
    const std::string wanted = folder + "/" + clean.constData();
    *destination = makePath(clean.constData(), wanted.c_str(), taken);
    GetTarvoException()->Clear();
    const int id =
        converter.AddTask(disc.c_str(), destination->c_str(), &profile, 0,
                          bluray ? AVBased::CONVERT_SOURCE_BD : AVBased::CONVERT_SOURCE_DVD);
    if (id < 0) {
        *error = lastError("the converter refused the copy");
    }
    return id;
}

}  // namespace ProgramTasks
