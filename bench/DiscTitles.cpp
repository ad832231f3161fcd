/*
 * Loads a disc loader from a shared library, copies what it reports about a disc into plain Title
 * values, and turns a title's clips into a timeline file. A loader lives for one call and is
 * released when that call returns, so results hold their own strings and vectors. Chapter times
 * count seconds from the start of the title while clip times count seconds within the clip's own
 * file, and titleClips translates between the two.
 */
#include "DiscTitles.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "AVBased/avbase_types.h"
#include "AVBased/bdloader.h"
#include "TarvoRuntime.h"
#include "Timeline.h"
#include "TimelineFile.h"

namespace DiscTitles {
namespace {

const char* kindName(int type) {
    switch (type) {
        case AVBased::STREAM_TYPE_VIDEO:
            return "video";
        case AVBased::STREAM_TYPE_AUDIO:
            return "audio";
        default:
            return "subtitle";
    }
}

// The loader library beside the executable, as the program finds it.
CreateBDLoaderFunc loaderFactory() {
    // readlink writes no terminating zero, so the string is built from the length it returns. When
    // it fails the folder is ".", which the cut at the last slash leaves whole because rfind finds
    // none and returns npos.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : ".";
    folder = folder.substr(0, folder.rfind('/'));
    void* library = dlopen((folder + "/" + AVBased::BDLOADER_LIBRARY).c_str(), RTLD_NOW);
    // A bare file name makes dlopen search the system's library path. The handle is not closed,
    // since the function returned below lies in the library and closing it could unmap that code.
    if (library == nullptr) {
        library = dlopen(AVBased::BDLOADER_LIBRARY, RTLD_NOW);
    }
    return library == nullptr
               ? nullptr
               : reinterpret_cast<CreateBDLoaderFunc>(dlsym(library, AVBased::BDLOADER_FACTORY));
}

struct Loader {
    AVBased::IBDLoader* loader = nullptr;
    ~Loader() {
        if (loader != nullptr) {
            loader->Release();
        }
    }
};

std::vector<Clip> clipsOf(const AVBased::BDChapter& record) {
    std::vector<Clip> clips;
    for (uint32_t k = 0; k < record.clipCount; ++k) {
        clips.push_back({record.clipPaths->Item(static_cast<int>(k))->GetStr(), record.inTimes[k],
                         record.outTimes[k]});
    }
    return clips;
}

}  // namespace

bool readTitles(const std::string& disc, std::vector<Title>* titles, std::string* error) {
    const CreateBDLoaderFunc create = loaderFactory();
    if (create == nullptr) {
        *error = std::string("the loader library ") + AVBased::BDLOADER_LIBRARY + " is missing";
        return false;
    }
    Loader held;
    held.loader = create();
    if (held.loader == nullptr || !held.loader->OpenDisc(disc.c_str())) {
        *error = GetTarvoException()->GetMessage();
        return false;
    }
    IStrings* names = held.loader->GetPlaylistTitles();
    for (int i = 0; names != nullptr && i < names->GetCount(); ++i) {
        Title t;
        t.number = i + 1;
        t.playlist = names->Item(i)->GetStr();
        const AVBased::BDChapter* whole = held.loader->GetTitleItem(t.playlist.c_str());
        // A title without a record is still added, with its problem text, so numbers keep
        // following the loader's list: if the second of three fails, the third is still number 3.
        if (whole == nullptr) {
            t.problem = GetTarvoException()->GetMessage();
            titles->push_back(std::move(t));
            continue;
        }
        t.duration = whole->duration;
        t.clips = clipsOf(*whole);
        int count = 0;
        const AVBased::BDChapter* chapters =
            held.loader->GetChapterList(t.playlist.c_str(), &count);
        for (int c = 0; c < count; ++c) {
            // The record's opaque field is taken as the chapter's start; titleClips compares it
            // with running clip seconds, so it has to count from the start of the title.
            t.chapterStarts.push_back(chapters[c].opaque);
            t.chapterLengths.push_back(chapters[c].duration);
        }
        // The streams of the first clip stand for the whole title. A title without clips leaves
        // movie null, and the loop adds no streams.
        const AVBased::MovieInfo* movie =
            t.clips.empty() ? nullptr : held.loader->GetMovieInfo(t.clips[0].path.c_str());
        for (uint32_t s = 0; movie != nullptr && s < movie->streamCount; ++s) {
            const AVBased::StreamInfo& st = movie->streams[s];
            t.streams.push_back({st.id, kindName(st.type), st.codec ? st.codec : "", st.channels,
                                 st.language ? st.language : ""});
        }
        titles->push_back(std::move(t));
    }
    if (names != nullptr) {
        names->Release();
    }
    return true;
}

std::string discName(const std::string& disc) {
    const CreateBDLoaderFunc create = loaderFactory();
    Loader held;
    held.loader = create != nullptr ? create() : nullptr;
    if (held.loader == nullptr || !held.loader->OpenDisc(disc.c_str())) {
        return "";
    }
    const AVBased::BDDiscInfo* info = held.loader->GetDiscInfo(0);
    // The name is copied into the returned string before held releases the loader.
    return info != nullptr && info->name != nullptr ? info->name : "";
}

// Walks the clips along the title's time and trims those that overlap the chapters. Take clips of
// 60 and 40 seconds, both with in 0, and a chapter from 50 to 80: the first becomes 50 to 60, the
// second 0 to 20, together the chapter's 30 seconds.
std::vector<Clip> titleClips(const Title& title, int first, int last) {
    if (first == 0) {
        return title.clips;
    }
    const int count = static_cast<int>(title.chapterStarts.size());
    last = last == 0 ? count : last;
    if (first < 1 || last < first || last > count) {
        return {};
    }
    const double from = title.chapterStarts[first - 1];
    const double to = title.chapterStarts[last - 1] + title.chapterLengths[last - 1];
    std::vector<Clip> clips;
    double at = 0;  // where the clip starts in the title
    for (const Clip& clip : title.clips) {
        const double end = at + (clip.out - clip.in);
        // The tenth of a millisecond of slack drops a clip that merely touches a boundary, where
        // rounding in the summed lengths could otherwise leave a sliver of it.
        if (end > from + 1e-4 && at < to - 1e-4) {
            Clip cut = clip;
            cut.in += std::max(0.0, from - at);
            cut.out -= std::max(0.0, end - to);
            clips.push_back(cut);
        }
        at = end;
    }
    return clips;
}

std::string chaptersText(const Title& title) {
    const std::size_t count = title.chapterStarts.size();
    return count == 0   ? "no chapters"
           : count == 1 ? "only chapter 1"
                        : "chapters 1 to " + std::to_string(count);
}

std::string writeTitleTimeline(const std::vector<Clip>& clips, const Title& title,
                               const std::string& folder, const std::string& name) {
    int video = -1, audio = -1;
    for (const Stream& s : title.streams) {
        // The first stream of a kind wins, since a set id is no longer negative. The same two ids
        // go into the url of each clip.
        video = video < 0 && s.kind == "video" ? s.id : video;
        audio = audio < 0 && s.kind == "audio" ? s.id : audio;
    }
    enginetimeline::Timeline timeline;
    for (const Clip& clip : clips) {
        enginetimeline::Item item;
        item.url = clip.path + "?movieid=0&vstreamid=" + std::to_string(video < 0 ? -2 : video) +
                   "&astreamid=" + std::to_string(audio < 0 ? -2 : audio);
        // Seconds become whole milliseconds with the rest cut off: 12.3456 gives 12345.
        item.trimStartMs = static_cast<int32_t>(clip.in * 1000);
        item.trimEndMs = static_cast<int32_t>(clip.out * 1000);
        timeline.items.push_back(item);
    }
    const std::string path = folder + "/" + name;
    enginetimeline::saveTimelineFile(path, timeline);
    return path;
}

int printTitles(const std::string& disc, const std::vector<Title>& titles) {
    std::printf("%s: %zu titles\n", disc.c_str(), titles.size());
    int unplayable = 0;
    for (const Title& t : titles) {
        if (!t.problem.empty()) {
            std::printf("title %d playlist=%s cannot be played: %s\n", t.number, t.playlist.c_str(),
                        t.problem.c_str());
            ++unplayable;
            continue;
        }
        std::printf("title %d playlist=%s duration=%.3f chapters=%zu starts=", t.number,
                    t.playlist.c_str(), t.duration, t.chapterStarts.size());
        for (std::size_t c = 0; c < t.chapterStarts.size(); ++c) {
            std::printf("%s%.3f", c == 0 ? "" : ",", t.chapterStarts[c]);
        }
        std::printf(" clips=%zu\n", t.clips.size());
        for (const Stream& s : t.streams) {
            std::printf("  stream id=0x%x kind=%s codec=%s channels=%d language=%s\n", s.id,
                        s.kind.c_str(), s.codec.c_str(), s.channels,
                        s.language.empty() ? "-" : s.language.c_str());
        }
    }
    return unplayable;
}

}  // namespace DiscTitles
