// The Blu-ray loader of libvessari.so (AVBased::IBDLoader over libbluray):
// opens a disc folder or image, offers its titles with their chapters and
// clips, and the movies of its clips and stream files.
//
// Driven from one thread (the GUI thread). Every operation is a boundary:
// failures are reported in the thread's error object.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "AVBased/bdloader.h"
#include "ChapterRecords.h"
#include "ClipMovies.h"
#include "Disc.h"
#include "DiscFacts.h"
#include "DiscScan.h"

namespace vessari {

class BDLoader final : public AVBased::IBDLoader {
public:
    BDLoader() = default;

    bool SetProgressCallback(AVBased::BDLoadProgressCallback callback, void* context) override;
    // Opens the disc and reads its titles (DiscScan.h); what cannot be
    // played goes to the log, and a disc none of whose titles can be played
    // is refused with their problems. A protected disc opens: GetDiscInfo
    // says so, and nothing of its clips is read.
    bool OpenDisc(const char* path) override;
    const AVBased::BDDiscInfo* GetDiscInfo(int reserved) override;
    ::IStrings* GetPlaylistTitles() override;
    const AVBased::BDChapter* GetChapterList(const char* playlist, int* count) override;
    const AVBased::BDChapter* GetTitleItem(const char* playlist) override;
    const AVBased::MovieInfo* GetMovieInfo(const char* path) override;
    ::IStrings* GetTitles() override;
    void Release() override;
    bool QueryPlaylist(const char* playlist) override;
    void SetTitleFilter(bool skipDuplicates, unsigned minSeconds) override;

    // What the last OpenDisc read; for the library's own tools.
    const enginebluray::DiscFacts& facts() const { return facts_; }

private:
    ~BDLoader() = default;
    const enginebluray::TitleFacts& title(const char* playlist) const;
    // The title, or EngineError ERR_BAD_FORMAT naming why it cannot be played.
    const enginebluray::TitleFacts& playableTitle(const char* playlist) const;
    const TitleRecords& records(const char* playlist);
    void requireOpen() const;

    AVBased::BDLoadProgressCallback callback_ = nullptr;
    void* context_ = nullptr;
    enginebluray::TitleFilter filter_;
    bool open_ = false;
    std::string root_;
    enginebluray::DiscFacts facts_;
    std::string name_;
    AVBased::BDDiscInfo info_;
    std::map<std::string, std::unique_ptr<TitleRecords>> records_;
    ClipMovies movies_;
};

}  // namespace vessari
