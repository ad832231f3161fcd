// What a path the user chose names as a DVD: a VIDEO_TS folder (or a folder
// or drive root holding one), an image file, or an IFO file of a VIDEO_TS
// folder. Nothing is opened here beyond what tells these apart.
#pragma once

#include <string>

namespace enginedvd {

struct DiscLocation {
    // What libdvdread opens: the VIDEO_TS folder, or the image.
    std::string readerPath;
    // The VIDEO_TS folder of a folder source; "" for an image.
    std::string videoFolder;
    bool image = false;
    // A title set's own IFO file was chosen (VTS_nn_0.IFO): only that title
    // set is offered. 0: the whole disc.
    int onlyTitleSet = 0;
};

// Where the disc of path lies. Throws enginecommon::EngineError:
// ERR_NOT_FOUND when path does not exist, when a folder holds no VIDEO_TS
// folder, or when an IFO file is no VIDEO_TS.IFO or VTS_nn_0.IFO;
// ERR_BAD_FORMAT when the VIDEO_TS folder is empty or lacks VIDEO_TS.IFO
// (and its backup VIDEO_TS.BUP). Names compare ignoring case, as discs
// written on other systems spell them either way. Any thread.
DiscLocation locateDisc(const std::string& path);

// The title set number of an IFO file name (VTS_01_0.IFO: 1, VIDEO_TS.IFO:
// 0); -1 for any other name. Ignores case.
int titleSetOfIfoName(const std::string& fileName);

}  // namespace enginedvd
