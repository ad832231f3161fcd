#include "TimelineKit.h"

#include "AVBased/avimporter.h"
#include "TimelineFile.h"

namespace TimelineKit {

using namespace ConverterKit;

enginetimeline::Item item(const std::string& path, int startMs, int endMs) {
    enginetimeline::Item i;
    i.url = path;
    i.trimStartMs = startMs;
    i.trimEndMs = endMs;
    return i;
}

enginetimeline::Effect effect(const std::string& name,
                              const enginecommon::EffectParameters& parameters) {
    enginetimeline::Effect e;
    e.name = name;
    e.parameters = parameters;
    return e;
}

std::string save(const enginetimeline::Timeline& timeline, const std::string& folder,
                 const std::string& name) {
    const std::string path = folder + "/" + name;
    enginetimeline::saveTimelineFile(path, timeline);
    return path;
}

Outcome convert(const std::string& timelinePath, const std::string& output,
                AVBased::IProfile* profile) {
    Outcome outcome;
    ProfilePtr installed;
    if (!profile) {
        installed = installedProfile(10001001);
        profile = installed.get();
    }
    if (!profile) {
        return outcome;
    }
    AppLog log;
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(timelinePath.c_str(), output.c_str(), profile, 0,
                                      AVBased::IMPORTER_SIMPLE_EDIT);
    if (id >= 0 && runToEnd(*converter)) {
        outcome.state = converter->GetTaskInfo(id)->state;
    }
    outcome.log = log.text();
    return outcome;
}

}  // namespace TimelineKit
