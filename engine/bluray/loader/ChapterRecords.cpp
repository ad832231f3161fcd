#include "ChapterRecords.h"

namespace vessari {

ChapterRecord::ChapterRecord(const std::vector<enginebluray::ClipFacts>& clips, double start)
    : paths_(new TarvoBased::CStringsImpl()) {
    double duration = 0;
    for (const enginebluray::ClipFacts& clip : clips) {
        paths_->AddText(clip.path.c_str());
        ins_.push_back(clip.in);
        outs_.push_back(clip.out);
        duration += clip.length();
    }
    record_.clipCount = static_cast<uint32_t>(clips.size());
    record_.clipPaths = paths_;
    record_.inTimes = ins_.data();
    record_.outTimes = outs_.data();
    record_.opaque = start;
    record_.duration = duration;
}

ChapterRecord::~ChapterRecord() {
    paths_->Release();
}

std::unique_ptr<TitleRecords> makeTitleRecords(const enginebluray::TitleFacts& title) {
    auto records = std::make_unique<TitleRecords>();
    records->whole = std::make_unique<ChapterRecord>(title.clips, 0.0);
    for (std::size_t i = 0; i < title.chapters.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        records->chapterOwners.push_back(std::make_unique<ChapterRecord>(
            title.chapterRange(number, number), title.chapters[i].start));
        records->chapters.push_back(records->chapterOwners.back()->record());
    }
    return records;
}

}  // namespace vessari
