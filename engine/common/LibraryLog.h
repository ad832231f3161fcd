// A line of one engine library in the media libraries' log ("App.log",
// through GetTarvoLogger), with the library's name as its place. Any
// thread; never throws: a log line is never worth a failure of the
// operation that wrote it.
#pragma once

#include <string>

namespace enginecommon {

// level: 1 debug, 2 info, 3 warning, 4 error (ITarvoLogger's levels).
void writeLog(const char* library, int level, const std::string& text);

}  // namespace enginecommon
