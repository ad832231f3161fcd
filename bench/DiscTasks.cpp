/*
 * Reads a DVD through the library's DVD importer, to list its titles, to tell its name or to
 * prepare one title for conversion. Each entry point opens the disc anew in a local OpenDisc, and
 * the title, movie and stream records it uses are read only while that object lives. discTask
 * looks the title up, turns chapters into a time range and fits the profile. The fitted profile's
 * type then decides whether the converter gets the disc itself or a timeline file saved here.
 */
#include "DiscTasks.h"

#include <cstdio>
#include <memory>

#include "AVBased.h"
#include "avbase_tasktimeline.h"
#include "avbase_url.h"

namespace DiscTasks {
namespace {

// These library objects are given back with Free(), not delete; one template serves both pointer
// types.
struct FreeObject {
    template <class T>
    void operator()(T* object) const {
        if (object != nullptr) {
            object->Free();
        }
    }
};
using ManagerPtr = std::unique_ptr<AVBased::IAVManager, FreeObject>;
using ImporterPtr = std::unique_ptr<AVBased::IAVImporter, FreeObject>;

std::string lastError() {
    return GetTarvoException()->GetMessage();
}

// An opened disc: the manager and its DVD importer.
struct OpenDisc {
    ManagerPtr manager{CreateAVManager("", 0)};
    // Declared after manager so that it is destroyed first: the importer goes before the manager
    // that created it.
    ImporterPtr importer;
    AVBased::IDVDInfo* info = nullptr;
    const AVBased::DVDTitleSet* titleSet = nullptr;  // of the title find found

    bool open(const std::string& path, std::string* error) {
        // Without a manager the importer is reset to null, so the one check below covers both
        // failures.
        importer.reset(manager ? manager->CreateImporter(AVBased::IMPORTER_DVD) : nullptr);
        if (!importer || !importer->OpenSource(path.c_str())) {
            *error = lastError();
            return false;
        }
        info = static_cast<AVBased::IDVDInfo*>(
            importer->GetInterface(AVBased::IMPORTER_INTERFACE_DVD_INFO));
        return info != nullptr;
    }

    // The title record and movie of a title number; false with the reason
    // when the disc does not offer it.
    bool find(int number, const AVBased::DVDTitle** title, const AVBased::MovieInfo** movie,
              std::string* error) {
        // GetMovieInfo counts titles through all the sets. With sets of 2 and 3 titles, the second
        // set's first title is position 2. The count therefore advances in the loop header, also
        // for titles that are passed over.
        int position = 0;
        for (int s = 0; s < info->GetTitleSetCount(); ++s) {
            const AVBased::DVDTitleSet* set = info->GetTitleSet(s);
            for (int t = 0; t < set->titleCount; ++t, ++position) {
                const AVBased::MovieInfo* candidate = importer->GetMovieInfo(position);
                // The number asked for is the movie's id, not its position.
                if (candidate == nullptr || candidate->id != number) {
                    continue;
                }
                if (set->state != AVBased::DVDTitleSet::STATE_NOT_OFFERED) {
                    *title = &set->titles[t];
                    *movie = candidate;
                    // discTask takes the picture's attributes from this set, so it is valid only
                    // after find answered true.
                    titleSet = set;
                    return true;
                }
                // A set that is not offered but states a problem ends the search with that reason;
                // without one the search goes on.
                if (set->problem != nullptr) {
                    *error = "title " + std::to_string(number) + " cannot be read: " + set->problem;
                    return false;
                }
            }
        }
        *error = "the disc has no title " + std::to_string(number);
        return false;
    }
};

const char* kindName(int type) {
    return type == AVBased::STREAM_TYPE_VIDEO   ? "video"
           : type == AVBased::STREAM_TYPE_AUDIO ? "audio"
                                                : "subtitle";
}

std::string baseName(const std::string& path) {
    std::string name = path;
    // Trailing slashes go first, or a folder path would give an empty name: "/media/FILM/" becomes
    // "FILM".
    while (!name.empty() && name.back() == '/') {
        name.pop_back();
    }
    const std::size_t slash = name.rfind('/');
    name = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // The extension is cut, "Film.iso" to "Film", but a dot in front is kept as part of the name.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int listDisc(const std::string& path) {
    OpenDisc disc;
    std::string error;
    if (!disc.open(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    int position = 0;
    int unreadable = 0;
    for (int s = 0; s < disc.info->GetTitleSetCount(); ++s) {
        const AVBased::DVDTitleSet* set = disc.info->GetTitleSet(s);
        for (int t = 0; t < set->titleCount; ++t, ++position) {
            const AVBased::MovieInfo* movie = disc.importer->GetMovieInfo(position);
            // Checked before the set is skipped, so that an unreadable title is reported and not
            // just left out. It also turns the exit status to 1, while the remaining titles are
            // still listed.
            if (movie != nullptr && set->problem != nullptr) {
                std::printf("title %d cannot be read: %s\n", movie->id, set->problem);
                ++unreadable;
            }
            if (set->state == AVBased::DVDTitleSet::STATE_NOT_OFFERED || movie == nullptr) {
                continue;
            }
            const AVBased::DVDTitle& title = set->titles[t];
            std::printf("title %d duration %.3f chapters %d starts", movie->id, title.duration,
                        title.chapterCount);
            for (int c = 0; c < title.chapterCount; ++c) {
                // Chapter starts come out as one comma-separated field, such as "starts
                // 0.000,312.480".
                std::printf("%s%.3f", c == 0 ? " " : ",", title.chapterStarts[c]);
            }
            std::printf("\n");
            for (uint32_t i = 0; i < movie->streamCount; ++i) {
                const AVBased::StreamInfo& stream = movie->streams[i];
                std::printf("  %s 0x%x %s", kindName(stream.type), stream.id,
                            stream.codec != nullptr ? stream.codec : "-");
                if (stream.type == AVBased::STREAM_TYPE_AUDIO) {
                    std::printf(" channels %d", stream.channels);
                }
                std::printf(" language %s\n", stream.language != nullptr ? stream.language : "-");
            }
        }
    }
    return unreadable == 0 ? 0 : 1;
}

bool discName(const std::string& path, std::string* name) {
    OpenDisc disc;
    std::string error;
    if (!disc.open(path, &error)) {
        return false;
    }
    auto* loader = static_cast<AVBased::IDVDLoader*>(
        disc.importer->GetInterface(AVBased::IMPORTER_INTERFACE_DVD_LOADER));
    const AVBased::DVDDiscInfo* info = loader != nullptr ? loader->GetDiscInfo() : nullptr;
    // The name is optional on a disc; *name is left untouched when there is none.
    if (info == nullptr || info->name == nullptr) {
        return false;
    }
    *name = info->name;
    return true;
}

// Fills task step by step, so its contents count only when the answer is true. A firstChapter of 0
// or less takes the whole title, and lastChapter is then ignored.
bool discTask(const std::string& path, int number, int firstChapter, int lastChapter,
              AVBased::IProfile& profile, AVBased::IDeviceProfile* device,
              const std::string& timeline, DiscTask* task, std::string* error) {
    OpenDisc disc;
    if (!disc.open(path, error)) {
        return false;
    }
    const AVBased::DVDTitle* title = nullptr;
    const AVBased::MovieInfo* movie = nullptr;
    if (!disc.find(number, &title, &movie, error)) {
        return false;
    }
    const bool chapters = firstChapter > 0;
    // Chapters count from 1. This check keeps the chapterStarts indexes below inside the array.
    if (chapters && (firstChapter > lastChapter || lastChapter > title->chapterCount)) {
        *error = "title " + std::to_string(number) + " has chapters 1 to " +
                 std::to_string(title->chapterCount);
        return false;
    }
    // As the program's DVD job: video 0x1E0 and the title's first audio
    // track; a chapter run is the item's trim.
    AVBased::CSourceURL url = AVBased::CSourceURL::FromPath(path);
    url.SetMovieId(number);
    url.SetVideoStreamId(AVBased::DVD_VIDEO_STREAM_ID);
    url.SetAudioStreamId(title->audioCount > 0 ? title->audios[0].id : AVBased::CSourceURL::NONE);
    // Kept in a variable of its own because the timeline item is given its c_str() further down.
    const std::string locator = url.GetURL();
    int startMs = 0;
    // -1 stands for no trimmed end: the title plays to its own end.
    int endMs = -1;
    task->name = baseName(path);
    task->suffix = "_Title" + std::to_string(number);
    if (chapters) {
        // Starts are in seconds and indexed from 0. With starts 0, 300, 620, 900 and 1200,
        // chapters 2 to 3 run from chapterStarts[1], 300000 ms, to chapterStarts[3], 900000 ms,
        // where chapter 4 begins. The last chapter has no following start, so the title's duration
        // ends it.
        startMs = static_cast<int>(title->chapterStarts[firstChapter - 1] * 1000);
        endMs = lastChapter < title->chapterCount
                    ? static_cast<int>(title->chapterStarts[lastChapter] * 1000)
                    : static_cast<int>(title->duration * 1000);
        task->suffix +=
            "_Chapters" + std::to_string(firstChapter) + "-" + std::to_string(lastChapter);
    }
    const AVBased::StreamInfo* video = nullptr;
    // Stops at the first video stream; video stays null when there is none, and the pixel aspect
    // then falls back to 1.0.
    for (uint32_t i = 0; i < movie->streamCount && video == nullptr; ++i) {
        video = movie->streams[i].type == AVBased::STREAM_TYPE_VIDEO ? &movie->streams[i] : nullptr;
    }
    const AVBased::DVDAudioInfo* audio = title->audioCount > 0 ? &title->audios[0] : nullptr;
    TaskProfileSource source;
    source.kind = TaskProfileSource::DVD;
    source.hasVideo = true;
    source.cropKeepAspect = true;  // "Fit", as a new task has it
    source.pixelAspect = video != nullptr ? video->PixelAspect() : 1.0;
    source.movie = movie;
    source.dvdVideo = &disc.titleSet->video;
    source.dvdAudio = audio;
    task->profile = std::make_unique<TaskOutputProfile>();
    // The profile is fitted before the source is chosen, because the fitted format's type decides
    // between the two ways below.
    if (!task->profile->Build(&profile, source, nullptr, device)) {
        *error = "no profile for the task: " + lastError();
        return false;
    }
    AVBased::IProfile* fitted = task->profile->profile();
    const int type = fitted->GetFormat()->GetProfileType();
    // These types read the disc directly, without a timeline, so the chapter range travels in the
    // task as start and length: 300000 to 900000 ms gives a length of 600000, and an open end
    // stays -1.
    if (type == AVBased::PROFILE_TYPE_REMUX || type == AVBased::PROFILE_TYPE_NO_EDIT) {
        task->source = locator;
        task->importer = AVBased::IMPORTER_DVD;
        task->startMs = startMs;
        task->lengthMs = endMs < 0 ? -1 : endMs - startMs;
        return true;
    }
    ImporterPtr edit(disc.manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    auto* edits = edit ? static_cast<AVBased::ISimpleEditTimeLine*>(
                             edit->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE))
                       : nullptr;
    AVBased::SEItemInfo item;
    item.url = locator.c_str();
    item.importerName = AVBased::IMPORTER_DVD;
    // On this way the range is the item's trim and goes into the saved timeline; the task's own
    // startMs and lengthMs are not set.
    item.trimStart = startMs;
    item.trimEnd = endMs;
    // The item's facts: the title's picture, the chosen sound's rate and
    // channels.
    AVBased::SEItemFormat media = AVBased::DescribeItemSource(nullptr, video);
    // A title without an audio track is described with rate and channels 0.
    media.sampleRate = audio != nullptr ? audio->sampleRate : 0;
    media.channels = audio != nullptr ? audio->channels : 0;
    task->source = timeline;
    // A missing edit interface, a failed Reset and a refused item all give -1, so one branch
    // reports them.
    const int index = edits != nullptr && edit->Reset(0)
                          ? AVBased::StartTaskTimeline(edits, fitted, item, true, false)
                          : -1;
    // The order matters: index is tested first, which also keeps a null edits from being used, and
    // the item's facts and deinterlacing are set before SaveToFile, since the task reads the saved
    // file and not this object.
    if (index < 0 || !edits->SetItemSourceInfo(index, &media) ||
        !edits->SetItemDeinterlace(index, true) || !edits->SaveToFile(task->source.c_str())) {
        *error = lastError();
        return false;
    }
    task->importer = AVBased::IMPORTER_SIMPLE_EDIT;
    return true;
}

}  // namespace DiscTasks
