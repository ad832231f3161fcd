// One conversion through the converter's interface as the window's
// conversion job adds it (IAVConverter::AddTask with the Overwrite rule's
// flag, the installed profile with its largest size of one output file),
// run as a process of its own by tests that start it under the file system
// shim and kill it at a call of its commit:
//
//   commit_task <source> <output> [replace] [<bytes per file>]
//
// It prints "state=<n>", "output=<path>" and, for a failure,
// "reason=<text>", and ends with 0 when the task finished.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AVBased/converter.h"
#include "AVBased/profile.h"
#include "ConverterKit.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: commit_task <source> <output> [replace] [<bytes per file>]\n");
        return 2;
    }
    const bool replace = argc > 3 && std::strcmp(argv[3], "replace") == 0;
    const double bytesPerFile = argc > 4 ? std::atof(argv[4]) : 0;
    ConverterKit::ProfilePtr profile = ConverterKit::installedProfile(10001001);
    if (!profile) {
        std::fprintf(stderr, "the MP4 H.264 profile cannot be read\n");
        return 2;
    }
    if (bytesPerFile > 0) {
        profile->CreateOptions(2);
        profile->GetOptions()->SetDouble(AVBased::PROFILE_OPTION_PER_FILE_SIZE, bytesPerFile);
    }
    ConverterKit::ConverterPtr converter = ConverterKit::makeConverter();
    const int id = converter->AddTask(argv[1], argv[2], profile.get(),
                                      replace ? AVBased::CONVERT_TASK_REPLACE : 0, nullptr);
    if (id < 0 || !ConverterKit::runToEnd(*converter)) {
        std::printf("state=-1\nreason=the task was refused or did not end\n");
        return 1;
    }
    const ConverterKit::TaskEnd end = ConverterKit::taskEnd(converter->GetTaskInfo(id));
    std::printf("state=%d\noutput=%s\n", end.state, converter->GetTaskInfo(id)->outputPath);
    if (!end.reason.empty()) {
        std::printf("reason=%s\n", end.reason.c_str());
    }
    return end.state == AVBased::CONVERT_TASK_FINISHED ? 0 : 1;
}
