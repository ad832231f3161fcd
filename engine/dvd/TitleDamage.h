// Why a title whose program stream the demuxer cannot read fails: the title
// VOB file its data lies in, and whether that data is damaged (read, but no
// program stream) or cannot be read at all.
#pragma once

#include <string>

#include "EngineError.h"

namespace enginedvd {

class DiscReader;
class TitleStream;

// A title whose data is there but is no program stream: the VOB file that
// holds it is damaged. what() names the file and what is wrong with it.
class DamagedTitle : public enginecommon::EngineError {
public:
    explicit DamagedTitle(const std::string& reason);
};

// After the demuxer found nothing to read in title (of title set titleSet)
// from stream: throws DamagedTitle when sectors it read hold no pack, or
// enginecommon::EngineError (ERR_BAD_FORMAT) naming the file when sectors
// could not be read; returns when neither happened.
void refuseDamagedTitle(const DiscReader& reader, int titleSet, int title,
                        const TitleStream& stream);

}  // namespace enginedvd
