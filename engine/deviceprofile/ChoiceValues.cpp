#include "ChoiceValues.h"

#include <cmath>

#include "NumberText.h"

namespace garnatel {
namespace {

using enginecommon::ParseNumber;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> splitChoiceValues(const std::string& values) {
    std::vector<std::string> items;
    if (trimmed(values).empty()) {
        return items;
    }
    size_t start = 0;
    while (true) {
        const size_t comma = values.find(',', start);
        items.push_back(trimmed(values.substr(start, comma - start)));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return items;
}

bool choiceNumber(const std::string& item, long long* value) {
    return ParseNumber(item, value);
}

bool choiceDouble(const std::string& item, double* value) {
    return ParseNumber(item, value) && std::isfinite(*value);
}

bool choiceSize(const std::string& item, int* width, int* height) {
    const size_t star = item.find('*');
    if (star == std::string::npos) {
        return false;
    }
    int w = 0, h = 0;
    if (!ParseNumber(item.substr(0, star), &w) || !ParseNumber(item.substr(star + 1), &h) ||
        w <= 0 || h <= 0) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace garnatel
