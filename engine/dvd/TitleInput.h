// A DVD title (or a run of its chapters) as a libavformat input: the
// title's program stream (TitleStream.h) read by FFmpeg's MPEG-PS demuxer,
// so that everything after the reader treats it like a media file.
//
// Stream ids are the program stream's own (video 0x1E0, audio 0x80 + n and
// the like, subpictures 0x20 + n), as DiscFacts names them; every stream the
// title's information names is looked for, reading ahead when the demuxer
// did not meet it at once. Subpicture streams carry the title's palette and
// the disc's picture size, so that their pictures decode in their colours
// and place. The input's duration is what the information files give.
#pragma once

#include <string>
#include <vector>

#include "AvHandles.h"
#include "DvdFacts.h"

namespace enginedvd {

struct TitleSelection {
    int title = 1;         // the disc's title number
    int firstChapter = 1;  // from 1
    int lastChapter = 0;   // 0: the title's last
    int angle = 1;
};

// Where a chapter of an opened selection begins: by the title's information
// files (seconds from the title's start, ChapterFacts::start) and in the
// program stream (when its first cell's navigation pack says the cell begins
// to be shown, in seconds of the stream's clock). The two differ by the
// frame the information files round to, and more where the stream's clock
// jumps between cells or a disc's time codes count otherwise than its
// pictures are shown.
struct ChapterStart {
    int chapter = 0;  // from 1
    double title = 0;
    double stream = 0;
};

// Opens sel of the disc at discPath (a folder, image or IFO file, as
// locateDisc takes it). interrupt (may be null) is installed as the input's
// interrupt callback before anything is read. Throws
// enginecommon::EngineError: what locateDisc and DiscReader throw;
// ERR_NOT_FOUND for a title the disc does not have (or does not offer);
// ERR_BAD_PARAM for chapters or an angle it lacks; ERR_BAD_STATE when the
// title is scrambled; ERR_BAD_FORMAT when its data cannot be demuxed, naming
// the VOB file where sectors of it could not be read; DamagedTitle (of
// ERR_BAD_FORMAT) where the data read is no program stream. Any thread; the
// input belongs to the caller. starts (may be null) gets the selection's
// chapters whose first cell has a navigation pack, in order.
enginecommon::InputFormatPtr openTitleInput(const std::string& discPath, const TitleSelection& sel,
                                            const AVIOInterruptCB* interrupt = nullptr,
                                            std::vector<ChapterStart>* starts = nullptr);

// The text a subpicture decoder reads its palette and picture size from:
// "size: WxH" and "palette: " with the 16 colours (0x00YYCrCb) as RGB.
std::string subpictureSetup(const uint32_t palette[16], int width, int height);

}  // namespace enginedvd
