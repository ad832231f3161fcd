/*
 * Stores a manager's options as text and passes two of them on to the code that acts on them. The
 * constructor fills the map with the known names, and set and get refuse a name that is not in it,
 * so a new stored option needs its entry there.
 */
#include "ManagerOptions.h"

#include "AVBased/avmanager.h"
#include "BaseException.h"
#include "FontConfigOption.h"
#include "GpuProbe.h"

namespace stelvor {
namespace {

// The three bits of "gpuenabled": GPU decoding and the two encoding
// capabilities.
constexpr long kGpuEnabledMask = 7;

bool isGpuMask(const std::string& value) {
    // Three digits at most keep std::stol far from overflow. "7" and "007" pass; "8", "-1" and ""
    // do not.
    if (value.empty() || value.size() > 3) {
        return false;
    }
    for (char c : value) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return std::stol(value) <= kGpuEnabledMask;
}

}  // namespace

ManagerOptions::ManagerOptions() {
    values_[AVBased::AVMANAGER_OPTION_GPU_ENABLED] = "0";
    values_[AVBased::AVMANAGER_OPTION_FONT_CONFIG] = "";
    setGpuEnabled(0);
}

void ManagerOptions::set(const std::string& name, const std::string& value) {
    if (name == AVBased::AVMANAGER_OPTION_GPU_SUPPORTED) {
        TARVO_THROW(ERR_BAD_STATE, "The option \"gpusupported\" is read only");
    }
    if (name == AVBased::AVMANAGER_OPTION_GPU_ENABLED && !isGpuMask(value)) {
        TARVO_THROW(ERR_BAD_PARAM,
                    ("\"" + value + "\" is no bit mask for the option \"gpuenabled\"").c_str());
    }
    // Held until the value is passed on, so that two concurrent calls cannot store one value and
    // leave the other applied.
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = values_.find(name);
    if (found == values_.end()) {
        TARVO_THROW(ERR_NOT_FOUND, ("Unknown option \"" + name + "\"").c_str());
    }
    found->second = value;
    if (name == AVBased::AVMANAGER_OPTION_FONT_CONFIG) {
        applyFontConfig(value);
    }
    if (name == AVBased::AVMANAGER_OPTION_GPU_ENABLED) {
        // Cannot fail, as isGpuMask has accepted the text. "007" applies 7, while get still
        // answers "007".
        setGpuEnabled(std::stoi(value));
    }
}

std::string ManagerOptions::get(const std::string& name) {
    if (name == AVBased::AVMANAGER_OPTION_GPU_SUPPORTED) {
        return std::to_string(probeGpuSupport());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = values_.find(name);
    if (found == values_.end()) {
        TARVO_THROW(ERR_NOT_FOUND, ("Unknown option \"" + name + "\"").c_str());
    }
    return found->second;
}

}  // namespace stelvor
