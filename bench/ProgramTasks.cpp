/*
 * Adds conversion tasks to a converter from media files, title timelines or whole discs. The three
 * public ways into TaskMaker meet in addTimelineTask, which opens the sources, fits the profile to
 * the first of them, and then either hands over the source itself for a copy or writes a timeline
 * file and hands over that. addDiscCopy stands apart: it names the output and passes on the disc's
 * path. Engine failures are read from one shared exception object, so it is cleared before calls
 * whose message matters. A negative id means failure, with the reason in *error.
 */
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

// The message is whatever the last engine failure left behind, so it fits a failure only if Clear
// ran before the calls in question.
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
                           const std::string& timelinePath, std::string* error, const Trim& trim,
                           double bytesPerFile) {
    return addTimelineTask(converter, {input}, false, output, profile, timelinePath, error, trim,
                           bytesPerFile);
}

// title names a timeline file, which becomes the single item of the task's own timeline unless the
// profile makes a copy.
int TaskMaker::addTitleTask(AVBased::IAVConverter& converter, const std::string& title,
                            const std::string& output, AVBased::IProfile& profile,
                            const std::string& timelinePath, std::string* error) {
    return addTimelineTask(converter, {title}, true, output, profile, timelinePath, error, Trim());
}

// A source opened as a new task opens it: its first movie, that movie's
// first picture and sound streams, and the locator naming them.
struct TaskMaker::Opened {
    // The three pointers below are obtained through this importer, so it is held as long as they
    // are.
    ImporterPtr importer;
    const AVBased::MovieInfo* movie = nullptr;
    const AVBased::StreamInfo* video = nullptr;
    const AVBased::StreamInfo* audio = nullptr;
    std::string locator;
};

bool TaskMaker::open(const std::string& input, bool title, Opened* opened, std::string* error) {
    // Cleared first so that lastError cannot report a message from an earlier source.
    GetTarvoException()->Clear();
    opened->importer.reset(manager_ != nullptr ? manager_->CreateImporterByFile(input.c_str())
                                               : nullptr);
    opened->movie = opened->importer ? opened->importer->GetMovieInfo(0) : nullptr;
    if (opened->movie == nullptr) {
        *error = "cannot be opened: " + lastError("no movie");
        return false;
    }
    const AVBased::MovieInfo& movie = *opened->movie;
    opened->video = firstStream(movie, AVBased::STREAM_TYPE_VIDEO);
    opened->audio = firstStream(movie, AVBased::STREAM_TYPE_AUDIO);
    // A media file is named by a locator of its chosen streams; a Blu-ray
    // title by its timeline file, which holds the title's chosen streams.
    opened->locator = input;
    if (!title) {
        // The window names a media file's subtitle box, which it greys:
        // none chosen.
        AVBased::ChosenStreams chosen;
        chosen.movieId = static_cast<int>(movie.id);
        chosen.audioId = opened->audio != nullptr ? opened->audio->id : AVBased::CSourceURL::NONE;
        chosen.videoId = opened->video != nullptr ? opened->video->id : AVBased::CSourceURL::NONE;
        chosen.subtitleBox = true;
        opened->locator = AVBased::ChosenStreamsLocator(input, chosen);
    }
    return true;
}

int TaskMaker::addMergedTask(AVBased::IAVConverter& converter,
                             const std::vector<std::string>& inputs, const std::string& output,
                             AVBased::IProfile& profile, const std::string& timelinePath,
                             std::string* error) {
    // addTimelineTask takes the front of its sources, which an empty list does not have.
    if (inputs.empty()) {
        *error = "nothing to merge";
        return -1;
    }
    return addTimelineTask(converter, inputs, false, output, profile, timelinePath, error, Trim());
}

// inputs must not be empty. The first source decides the profile, and the trim applies to it
// alone; further sources enter with the default trim of a new item. A copy ignores bytesPerFile
// and leaves timelinePath unwritten.
int TaskMaker::addTimelineTask(AVBased::IAVConverter& converter,
                               const std::vector<std::string>& inputs, bool title,
                               const std::string& output, AVBased::IProfile& profile,
                               const std::string& timelinePath, std::string* error,
                               const Trim& trim, double bytesPerFile) {
    // Sized once and not grown, so the references and c_str pointers taken from its elements below
    // stay valid to the end of the method.
    std::vector<Opened> sources(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!open(inputs[i], title, &sources[i], error)) {
            if (inputs.size() > 1) {
                *error = inputs[i] + " " + *error;
            }
            return -1;
        }
    }
    const AVBased::MovieInfo* movie = sources.front().movie;
    const AVBased::StreamInfo* video = sources.front().video;
    const AVBased::StreamInfo* audio = sources.front().audio;
    const std::string& locator = sources.front().locator;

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
    const bool copy = type == AVBased::PROFILE_TYPE_REMUX || type == AVBased::PROFILE_TYPE_NO_EDIT;
    // A copy passes one locator to the converter and has no timeline that could hold the others.
    if (copy && sources.size() > 1) {
        *error = "a copy cannot merge several sources into one file";
        return -1;
    }
    if (copy) {
        GetTarvoException()->Clear();
        // A title's locator is a timeline file, so its importer is named; for a media file null is
        // passed.
        id = converter.AddTask(locator.c_str(), output.c_str(), fitted, 0,
                               title ? AVBased::IMPORTER_SIMPLE_EDIT : nullptr);
        // A copy's trim is its task's time range, as the conversion window
        // adds a copy.
        const bool trimmed = trim.startMs > 0 || trim.endMs >= 0;
        // The trim's end becomes a length: start 2000 and end 5000 give a range of 3000 ms from
        // 2000. A negative end is passed as a length of -1.
        if (id >= 0 && trimmed &&
            !converter.SetTaskTimeRange(id, trim.startMs,
                                        trim.endMs < 0 ? -1 : trim.endMs - trim.startMs)) {
            *error = "the converter refused the time range: " + lastError("no reason given");
            return -1;
        }
    } else {
        // The window cuts a task's output to a size through its profile.
        if (bytesPerFile > 0 && !TaskOutputProfile::SetPerFileSize(fitted, bytesPerFile)) {
            *error = "the profile takes no size to cut the output to";
            return -1;
        }
        // edit has to outlive timeline, which is an interface of it; it is freed at the end of
        // this branch, after the timeline has been saved and the task added.
        ImporterPtr edit(manager_->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        auto* timeline = edit ? static_cast<AVBased::ISimpleEditTimeLine*>(
                                    edit->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE))
                              : nullptr;
        AVBased::SEItemInfo record;
        record.url = locator.c_str();
        record.trimStart = trim.startMs;
        record.trimEnd = trim.endMs;
        // From here a negative index marks failure: it ends the loop and leads to the shared error
        // below.
        int index = AVBased::StartTaskTimeline(timeline, fitted, record, video != nullptr, false);
        // Merged into one file, as the window merges its tasks: each
        // further source an item of the first one's timeline, with its own
        // facts.
        for (std::size_t i = 0; i < sources.size() && index >= 0; ++i) {
            const Opened& item = sources[i];
            if (i > 0) {
                AVBased::SEItemInfo further;
                further.url = item.locator.c_str();
                index = timeline->InsertItem2(-1, &further);
            }
            const AVBased::SEItemFormat facts = AVBased::DescribeItemSource(item.audio, item.video);
            const bool interlaced =
                (item.movie->flags & AVBased::MovieInfo::MOVIE_FLAG_INTERLACED) != 0;
            // Source facts are set just for an item with video, while the deinterlace switch is
            // set for each item from its own movie's flag, so an interlaced source can be merged
            // with a progressive one.
            if (index >= 0 &&
                ((item.video != nullptr && !timeline->SetItemSourceInfo(index, &facts)) ||
                 !timeline->SetItemDeinterlace(index, interlaced))) {
                index = -1;
            }
        }
        // The index test comes first, so SaveToFile is not reached after a failure. The file must
        // be written before AddTask, which is given its path.
        if (index < 0 || !timeline->SaveToFile(timelinePath.c_str())) {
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

// *destination is set before the task is added and so holds the chosen path even when the
// converter refuses. The profile goes in as given, without the fitting that TaskMaker does.
int addDiscCopy(AVBased::IAVConverter& converter, const std::string& disc, bool bluray,
                const std::string& folder, AVBased::IProfile& profile,
                const std::function<bool(const std::string&)>& taken, std::string* destination,
                std::string* error) {
    // A DVD's loader name, else "DVD"; a Blu-ray disc's volume name, else
    // the name of the folder holding the disc's path, else "BLURAY".
    QString name;
    if (bluray) {
        name = QString::fromStdString(DiscTitles::discName(disc));
        // Trimming serves the test alone: a name of blanks counts as missing, while other names
        // are not trimmed here.
        if (name.trimmed().isEmpty()) {
            // For /media/Film/disc.iso the absolute path is /media/Film and the name Film. A disc
            // directly under the root gives an empty name, which the next check catches.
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
    // Kept in a variable because constData points into it and both statements below use that
    // pointer.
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
