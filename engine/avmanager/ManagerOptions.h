// The options of one AV manager (SetOption / GetOption): "gpuenabled"
// (decimal bit mask, 0 until set; the sources' picture decoders follow it,
// GpuProbe.h, and the converter reads it), "mkvFontConfigPath" (text, empty until
// set; the subtitle renderers' fonts, FontConfigOption.h) and the read-only
// "gpusupported" (probed, GpuProbe.h).
//
// Thread-safe. Failures throw CBaseException: ERR_NOT_FOUND for an unknown
// name, ERR_BAD_PARAM for a value the option cannot take, ERR_BAD_STATE for
// setting "gpusupported".
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace stelvor {

class ManagerOptions {
public:
    ManagerOptions();

    void set(const std::string& name, const std::string& value);
    std::string get(const std::string& name);

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

}  // namespace stelvor
