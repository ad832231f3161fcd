#include "ClipMovies.h"

#include <cstdlib>

#include "ClipChain.h"
#include "MediaDescription.h"

namespace vessari {
namespace {

char* copyText(const std::string& text) {
    return AVBased::detail::DuplicateText(text.c_str());
}

}  // namespace

void ClipMovies::learn(const enginebluray::DiscFacts& facts) {
    for (const enginebluray::TitleFacts& title : facts.titles) {
        for (const enginebluray::ClipFacts& clip : title.clips) {
            streams_.emplace(clip.path, clip.streams);
        }
    }
}

void ClipMovies::clear() {
    streams_.clear();
    movies_.clear();
}

const AVBased::MovieInfo& ClipMovies::movie(const std::string& path) {
    auto found = movies_.find(path);
    if (found != movies_.end()) {
        return *found->second;
    }
    const enginecommon::InputFormatPtr input = enginebluray::openDiscFile(path);
    stelvor::MediaDescription description;
    stelvor::describeMedia(input.get(), path, &description);
    auto movie = std::make_unique<AVBased::MovieInfo>();
    *movie = std::move(description.movie);
    // The play lists name the languages; the clip file itself seldom does.
    const auto known = streams_.find(path);
    if (known != streams_.end()) {
        for (uint32_t i = 0; i < movie->streamCount; ++i) {
            AVBased::StreamInfo& stream = movie->streams[i];
            for (const enginebluray::StreamFacts& facts : known->second) {
                if (facts.pid != stream.id || facts.language.empty()) {
                    continue;
                }
                std::free(stream.language);
                stream.language = copyText(facts.language);
            }
        }
    }
    return *movies_.emplace(path, std::move(movie)).first->second;
}

}  // namespace vessari
