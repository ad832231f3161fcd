// The DVD importer's records of an opened disc, as the program reads them:
// one DVDTitleSet per title set (IDVDInfo), one MovieInfo per title
// (IAVImporter). Built once from the disc's facts and never changed, so
// that every pointer handed out stays valid while the records live.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/dvd.h"
#include "DvdFacts.h"

namespace stelvor {

class DVDRecords {
public:
    // Title sets whose titles are not offered (damaged, or not chosen) get
    // state DVDTitleSet::STATE_NOT_OFFERED and one movie without streams
    // per title the disc's title table lists for them, so that movie
    // positions follow the title sets in order.
    explicit DVDRecords(const enginedvd::DiscFacts& facts);
    DVDRecords(const DVDRecords&) = delete;
    DVDRecords& operator=(const DVDRecords&) = delete;

    const std::vector<AVBased::DVDTitleSet>& titleSets() const { return sets_; }
    const std::vector<AVBased::MovieInfo>& movies() const { return movies_; }
    // The movie name of a title ("Title01").
    static std::string titleName(int number);

private:
    const char* keep(std::string text);
    void addMovie(const enginedvd::TitleFacts* title, int number,
                  const enginedvd::VideoFacts& video);

    std::deque<std::string> texts_;
    std::vector<AVBased::DVDTitleSet> sets_;
    std::deque<std::vector<AVBased::DVDTitle>> titles_;
    std::deque<std::vector<double>> chapterStarts_;
    std::vector<AVBased::MovieInfo> movies_;
};

}  // namespace stelvor
