// Edit timelines for the converter tests: ".seix" files written through the
// timeline model's own file format, and running a timeline task.
#pragma once

#include <string>

#include "ConverterKit.h"
#include "Timeline.h"

namespace TimelineKit {

// An item playing path from startMs to endMs (-1: to its end).
enginetimeline::Item item(const std::string& path, int startMs = 0, int endMs = -1);

// An effect of the effect registry with its parameters.
enginetimeline::Effect effect(const std::string& name,
                              const enginecommon::EffectParameters& parameters = {});

// Writes timeline into a ".seix" file in folder; answers its path.
std::string save(const enginetimeline::Timeline& timeline, const std::string& folder,
                 const std::string& name = "task.seix");

struct Outcome {
    int state = -1;
    std::string log;
};

// Converts the timeline file into output with the installed profile (MP4
// H.264 unless told), as the conversion window adds a timeline task.
Outcome convert(const std::string& timelinePath, const std::string& output,
                AVBased::IProfile* profile = nullptr);

}  // namespace TimelineKit
