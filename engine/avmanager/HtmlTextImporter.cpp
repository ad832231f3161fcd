/*
 * Offers a single built-in movie, id 0, whose raw sources are HTML text pictures. No file is
 * involved, so OpenSource and Reset fail with ERR_BAD_STATE, while PrepareRawSource has nothing to
 * do and succeeds. CreateRawSource may be called without either.
 */
#include "HtmlTextImporter.h"

#include "EngineBoundary.h"
#include "HtmlTextSource.h"

namespace stelvor {

HtmlTextImporter::HtmlTextImporter(ImporterRegistry& registry) : ManagedImporter(registry) {
    info_.name = AVBased::IMPORTER_HTML_TEXT;
    movie_.id = 0;
}

void* HtmlTextImporter::GetInterface(const char* name) {
    // No name is accepted, and null is recorded as an empty text.
    GetTarvoException()->Set(ERR_NO_INTERFACE, name ? name : "", __LINE__, __FILE__);
    return nullptr;
}

bool HtmlTextImporter::OpenSource(const char*) {
    GetTarvoException()->Set(ERR_BAD_STATE, "A text importer reads no file", __LINE__, __FILE__);
    return false;
}

bool HtmlTextImporter::Reset(int) {
    GetTarvoException()->Set(ERR_BAD_STATE, "Only edit importers can be emptied", __LINE__,
                             __FILE__);
    return false;
}

bool HtmlTextImporter::PrepareRawSource() {
    // Success has to clear the thread's error object, or a caller would still find an earlier
    // failure there.
    succeeded();
    return true;
}

int HtmlTextImporter::GetMovieCount() {
    succeeded();
    return 1;
}

const AVBased::MovieInfo* HtmlTextImporter::GetMovieInfo(int index) {
    if (index != 0) {
        GetTarvoException()->Set(ERR_BAD_INDEX, "Bad index", __LINE__, __FILE__);
        return nullptr;
    }
    succeeded();
    return &movie_;
}

bool HtmlTextImporter::SupportsMultipleSources() {
    succeeded();
    return true;
}

// The stream ids are ignored; only the movie id is checked. Each call makes a separate source, in
// keeping with SupportsMultipleSources.
AVBased::IAVSource* HtmlTextImporter::CreateRawSource(int movieId, int, int) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVSource*>(nullptr), [&] {
        if (movieId != 0) {
            TARVO_THROW(ERR_NOT_FOUND,
                        ("A text importer has no movie " + std::to_string(movieId)).c_str());
        }
        auto* source = new HtmlTextSource(liveSources());
        succeeded();
        return static_cast<AVBased::IAVSource*>(source);
    });
}

}  // namespace stelvor
