#include "SharedImporters.h"

#include <algorithm>
#include <map>
#include <vector>

#include "AVBased/avimporter.h"

namespace {

std::multimap<const void*, AVBased::IAVImporter*>& registry() {
    static std::multimap<const void*, AVBased::IAVImporter*> pairs;
    return pairs;
}

}  // namespace

void SharedImporters::hold(const void* item, AVBased::IAVImporter* importer) {
    if (importer == nullptr) {
        return;
    }
    auto range = registry().equal_range(item);
    if (std::none_of(range.first, range.second,
                     [importer](const auto& pair) { return pair.second == importer; })) {
        registry().emplace(item, importer);
    }
}

void SharedImporters::release(const void* item) {
    auto range = registry().equal_range(item);
    std::vector<AVBased::IAVImporter*> held;
    for (auto it = range.first; it != range.second; ++it) {
        held.push_back(it->second);
    }
    registry().erase(range.first, range.second);
    for (AVBased::IAVImporter* importer : held) {
        if (holders(importer) == 0) {
            importer->Free();
        }
    }
}

int SharedImporters::holders(AVBased::IAVImporter* importer) {
    const auto& pairs = registry();
    return static_cast<int>(std::count_if(
        pairs.begin(), pairs.end(), [importer](const auto& p) { return p.second == importer; }));
}
