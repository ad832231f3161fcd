// The movies of a disc's clips and stream files as the program reads them:
// what the file holds (read with libavformat, in place also inside an
// image), with the languages the disc's play lists give its streams.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "AVBased/avbase_types.h"
#include "DiscFacts.h"

namespace vessari {

class ClipMovies {
public:
    // Remembers the streams the titles of facts give each clip.
    void learn(const enginebluray::DiscFacts& facts);
    void clear();

    // The movie of a clip or stream file, made on first use and kept. Throws
    // enginecommon::EngineError (see openDiscFile) or CBaseException
    // ERR_BAD_FORMAT when the file holds no video, sound or subtitle stream.
    const AVBased::MovieInfo& movie(const std::string& path);

private:
    std::map<std::string, std::vector<enginebluray::StreamFacts>> streams_;
    std::map<std::string, std::unique_ptr<AVBased::MovieInfo>> movies_;
};

}  // namespace vessari
