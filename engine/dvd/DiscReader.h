// One opened DVD: the libdvdread reader of a disc location and its video
// manager information (VIDEO_TS.IFO). Each user opens its own: a reader is
// used from one thread at a time.
#pragma once

#include <string>

#include "DiscLocation.h"
#include "DvdHandles.h"

namespace enginedvd {

class DiscReader {
public:
    // Opens the disc. Throws enginecommon::EngineError: ERR_BAD_PARAM when
    // the VIDEO_TS folder holds anything but files and folders (a named
    // pipe, before libdvdread opens it); ERR_BAD_FORMAT when
    // libdvdread cannot open the location, when an image holds no VIDEO_TS
    // folder, or when VIDEO_TS.IFO (and its backup) cannot be read because it
    // is damaged or truncated.
    explicit DiscReader(const DiscLocation& location);

    const DiscLocation& location() const { return location_; }
    dvd_reader_t* dvd() const { return dvd_.get(); }
    // VIDEO_TS.IFO with its title table and first-play program chain.
    ifo_handle_t* videoManager() const { return manager_.get(); }

    // The information file of title set number; null, with *reason set,
    // when it cannot be read.
    IfoPtr openTitleSet(int number, std::string* reason) const;
    // The title VOB files of title set number, as one file of sectors.
    // Throws EngineError ERR_BAD_FORMAT when they cannot be opened.
    DvdFilePtr openTitleVobs(int number) const;

    // The volume name of an image; for a folder, the name of the folder that
    // holds VIDEO_TS (what a copied disc usually carries); "" when neither
    // says anything.
    std::string volumeName() const;

private:
    DiscLocation location_;
    DvdReaderPtr dvd_;
    IfoPtr manager_;
};

}  // namespace enginedvd
