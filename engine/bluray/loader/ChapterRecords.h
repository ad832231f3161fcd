// The BDChapter records the loader hands out, with the texts and arrays they
// point into. A record stays valid while its ChapterRecord lives.
#pragma once

#include <memory>
#include <vector>

#include "AVBased/bdloader.h"
#include "DiscFacts.h"
#include "StringImpl.h"

namespace vessari {

class ChapterRecord {
public:
    // start: where the clips begin in their title.
    ChapterRecord(const std::vector<enginebluray::ClipFacts>& clips, double start);
    ~ChapterRecord();
    ChapterRecord(const ChapterRecord&) = delete;
    ChapterRecord& operator=(const ChapterRecord&) = delete;

    const AVBased::BDChapter& record() const { return record_; }

private:
    TarvoBased::CStringsImpl* paths_;
    std::vector<double> ins_;
    std::vector<double> outs_;
    AVBased::BDChapter record_;
};

// A title's records: the whole title and its chapters, the chapters in one
// array as GetChapterList answers them.
struct TitleRecords {
    std::unique_ptr<ChapterRecord> whole;
    std::vector<std::unique_ptr<ChapterRecord>> chapterOwners;
    std::vector<AVBased::BDChapter> chapters;
};

// Builds the records of a title.
std::unique_ptr<TitleRecords> makeTitleRecords(const enginebluray::TitleFacts& title);

}  // namespace vessari
