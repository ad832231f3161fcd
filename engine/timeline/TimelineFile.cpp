/*
 * Converts a Timeline to XML and back through a TinyXML document. Loading checks that the path
 * exists, parses under a depth limit, checks the root name and version, builds the items through
 * the read functions and ends with checkTimeline. Saving runs checkTimeline first, builds the
 * element tree through the matching element functions and hands it to an atomic file writer. Each
 * read function and its writing counterpart share attribute names and must change together,
 * because an attribute known to one side only is silently lost or replaced by its default.
 */
#include "TimelineFile.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <tinyxml.h>

#include "AtomicFile.h"
#include "EngineError.h"
#include "NumberText.h"
#include "TarvoErrors.h"
#include "TextEncoding.h"
#include "XmlNesting.h"

namespace enginetimeline {
namespace {

using enginecommon::EngineError;

// Written by saveTimelineFile and compared exactly, letter case included, by loadTimelineFile.
constexpr const char* kRoot = "SimpleEditTimeline";

using enginecommon::NumberText;
using enginecommon::ParseNumber;

// ---- Reading -------------------------------------------------------------

class FileReader {
public:
    // Keeps a reference to the path, not a copy, so the string must outlive the reader;
    // loadTimelineFile passes its own parameter, which does.
    explicit FileReader(const std::string& path) : path_(path) {}

    // Every complaint about the content ends here, so they all carry ERR_BAD_FORMAT and name the
    // file. It never returns, which lets callers go on without an else branch.
    [[noreturn]] void unreadable(const std::string& why) const {
        throw EngineError(ERR_BAD_FORMAT, "Timeline file " + path_ + " is unreadable: " + why);
    }

    // The fallback stands in for a missing attribute only. One that is present but does not parse
    // makes the whole file unreadable, so a damaged setting is never quietly replaced by its
    // default.
    template <class T>
    T number(const TiXmlElement* e, const char* name, T fallback) const {
        const char* text = e->Attribute(name);
        if (text == nullptr) {
            return fallback;
        }
        T value{};
        if (!ParseNumber(text, &value)) {
            unreadable(std::string(e->Value()) + "/" + name + " = \"" + text + "\"");
        }
        // Infinity and NaN are refused for volume and frameRate, the two settings read as double.
        // For integer types this block is dropped at compile time.
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) {
                unreadable(std::string(e->Value()) + "/" + name + " is not finite");
            }
        }
        return value;
    }

    // A missing attribute means false. Other numbers are refused rather than taken as true, so "2"
    // is an error.
    bool flag(const TiXmlElement* e, const char* name) const {
        const int value = number<int>(e, name, 0);
        if (value != 0 && value != 1) {
            unreadable(std::string(e->Value()) + "/" + name + " is not 0 or 1");
        }
        return value == 1;
    }

    // Counterpart of setText. For the name "url" it first looks for "urlHex", which wins if both
    // are present, and then for "url". With neither the result is empty, so a missing text and an
    // empty one look the same to the caller.
    std::string text(const TiXmlElement* e, const char* name) const {
        const std::string hexName = std::string(name) + "Hex";
        if (const char* hex = e->Attribute(hexName.c_str())) {
            std::string bytes;
            if (!bytesFromHex(hex, &bytes)) {
                unreadable(std::string(e->Value()) + "/" + hexName + " is not hexadecimal");
            }
            return bytes;
        }
        const char* value = e->Attribute(name);
        return value ? value : "";
    }

private:
    const std::string& path_;
};

// Parameters are appended in file order, and a repeated name stays as a separate entry.
Effect readEffect(const FileReader& r, const TiXmlElement* e) {
    Effect effect;
    effect.name = r.text(e, "name");
    for (const TiXmlElement* p = e->FirstChildElement("Param"); p;
         p = p->NextSiblingElement("Param")) {
        effect.parameters.emplace_back(r.text(p, "name"), r.text(p, "value"));
    }
    return effect;
}

// Missing attributes take the defaults given here: without "end" the overlay gets -1, without
// "width" or "height" NATURAL_SIZE. The type given to number must match what the placement field
// can hold, since left and top are 16-bit signed while width and height are 16-bit unsigned.
Overlay readOverlay(const FileReader& r, const TiXmlElement* e) {
    Overlay overlay;
    overlay.url = r.text(e, "url");
    if (const TiXmlElement* html = e->FirstChildElement("Html")) {
        overlay.html = r.text(html, "text");
    }
    AVBased::OverlayItemInfo& p = overlay.placement;
    p.startTimeMs = r.number<int32_t>(e, "start", 0);
    p.endTimeMs = r.number<int32_t>(e, "end", -1);
    p.transparency = r.number<int32_t>(e, "transparency", 0);
    p.textLayer = r.number<int32_t>(e, "textLayer", 0);
    p.reserved2 = r.number<int32_t>(e, "reserved2", 0);
    p.left = r.number<int16_t>(e, "left", 0);
    p.top = r.number<int16_t>(e, "top", 0);
    p.reserved3 = r.number<int32_t>(e, "reserved3", 0);
    p.placement =
        r.number<int32_t>(e, "placement", AVBased::OverlayItemInfo::PLACEMENT_AT_POSITION);
    p.width = r.number<uint16_t>(e, "width", AVBased::OverlayItemInfo::NATURAL_SIZE);
    p.height = r.number<uint16_t>(e, "height", AVBased::OverlayItemInfo::NATURAL_SIZE);
    return overlay;
}

// Child elements are looked up by name, so the order of different kinds in the file does not
// matter. Of Crop, SourceFormat, AudioReplace and AudioFade only the first is used, while every
// Effect and Overlay is read in file order.
Item readItem(const FileReader& r, const TiXmlElement* e) {
    Item item;
    item.url = r.text(e, "url");
    item.importerName = r.text(e, "importer");
    item.trimStartMs = r.number<int32_t>(e, "trimStart", 0);
    // -1 stands for no end trim; 0 would be an end at the very start.
    item.trimEndMs = r.number<int32_t>(e, "trimEnd", -1);
    item.trimStartFeature = r.number<int32_t>(e, "trimStartFeature", 0);
    item.trimEndFeature = r.number<int32_t>(e, "trimEndFeature", 0);
    item.deinterlace = r.flag(e, "deinterlace");
    item.volume = r.number<double>(e, "volume", 1.0);
    item.subtitlePath = r.text(e, "subtitle");
    if (const TiXmlElement* crop = e->FirstChildElement("Crop")) {
        item.crop.left = r.number<int32_t>(crop, "left", 0);
        item.crop.top = r.number<int32_t>(crop, "top", 0);
        item.crop.right = r.number<int32_t>(crop, "right", 0);
        item.crop.bottom = r.number<int32_t>(crop, "bottom", 0);
    }
    // The presence of the element is itself a fact and sets hasSourceFormat, even if every
    // attribute in it is missing and reads as 0.
    if (const TiXmlElement* format = e->FirstChildElement("SourceFormat")) {
        AVBased::SEItemFormat& f = item.sourceFormat;
        item.hasSourceFormat = true;
        f.durationMs = r.number<uint32_t>(format, "durationMs", 0);
        f.width = r.number<int32_t>(format, "width", 0);
        f.height = r.number<int32_t>(format, "height", 0);
        f.reserved = r.number<int32_t>(format, "reserved", 0);
        // The file holds numerator and denominator as two attributes, while the model keeps them
        // packed in one value; itemElement splits them again.
        f.frameRate = AVBased::MakeFrameRate(r.number<uint32_t>(format, "frameRateNum", 0),
                                             r.number<uint32_t>(format, "frameRateDen", 0));
        f.sampleRate = r.number<int32_t>(format, "sampleRate", 0);
        f.channels = r.number<int32_t>(format, "channels", 0);
        f.videoExtra = r.number<int32_t>(format, "videoExtra", 0);
    }
    if (const TiXmlElement* audio = e->FirstChildElement("AudioReplace")) {
        item.audio.path = r.text(audio, "path");
        item.audio.reserved = r.number<int32_t>(audio, "reserved", 0);
        item.audio.loop = r.flag(audio, "loop");
        // itemElement leaves the element out when there is no replacement, so one without a path
        // has no meaning here and is refused.
        if (item.audio.path.empty()) {
            r.unreadable("AudioReplace without a path");
        }
    }
    if (const TiXmlElement* fade = e->FirstChildElement("AudioFade")) {
        item.fadeInMs = r.number<int32_t>(fade, "in", 0);
        item.fadeOutMs = r.number<int32_t>(fade, "out", 0);
    }
    for (const TiXmlElement* c = e->FirstChildElement("Effect"); c;
         c = c->NextSiblingElement("Effect")) {
        item.effects.push_back(readEffect(r, c));
    }
    for (const TiXmlElement* c = e->FirstChildElement("Overlay"); c;
         c = c->NextSiblingElement("Overlay")) {
        item.overlays.push_back(readOverlay(r, c));
    }
    return item;
}

// ---- Writing -------------------------------------------------------------

// Sets a text attribute; bytes that are not UTF-8 go into name + "Hex".
void setText(TiXmlElement* e, const char* name, const std::string& value) {
    if (isValidUtf8(value)) {
        e->SetAttribute(name, value.c_str());
    } else {
        e->SetAttribute((std::string(name) + "Hex").c_str(), hexFromBytes(value).c_str());
    }
}

// NumberText is the counterpart of ParseNumber, so the number format is settled by that pair and
// not by TinyXML's own numeric setters.
template <class T>
void setNumber(TiXmlElement* e, const char* name, T value) {
    e->SetAttribute(name, NumberText(value).c_str());
}

// The element comes back unowned: the caller must link it into a tree with LinkEndChild, which
// takes over its deletion. The same holds for overlayElement and itemElement.
TiXmlElement* effectElement(const Effect& effect) {
    auto* e = new TiXmlElement("Effect");
    setText(e, "name", effect.name);
    for (const auto& [name, value] : effect.parameters) {
        auto* p = new TiXmlElement("Param");
        setText(p, "name", name);
        setText(p, "value", value);
        e->LinkEndChild(p);
    }
    return e;
}

// Every field of the placement is written, even those at their default, so a saved file does not
// depend on the defaults in readOverlay.
TiXmlElement* overlayElement(const Overlay& overlay) {
    auto* e = new TiXmlElement("Overlay");
    setText(e, "url", overlay.url);
    const AVBased::OverlayItemInfo& p = overlay.placement;
    setNumber(e, "start", p.startTimeMs);
    setNumber(e, "end", p.endTimeMs);
    setNumber(e, "transparency", p.transparency);
    setNumber(e, "textLayer", p.textLayer);
    setNumber(e, "reserved2", p.reserved2);
    setNumber(e, "left", p.left);
    setNumber(e, "top", p.top);
    setNumber(e, "reserved3", p.reserved3);
    setNumber(e, "placement", p.placement);
    setNumber(e, "width", p.width);
    setNumber(e, "height", p.height);
    // Leaving the element out loses nothing, as readOverlay gives an empty html when there is
    // none.
    if (!overlay.html.empty()) {
        // An attribute keeps every space and line break as given; element
        // text would have its white space condensed by the reader.
        auto* html = new TiXmlElement("Html");
        setText(html, "text", overlay.html);
        e->LinkEndChild(html);
    }
    return e;
}

// Counterpart of readItem. Crop and AudioFade are written even when all zero; SourceFormat and
// AudioReplace appear only under a condition, because for them presence carries meaning on
// reading.
TiXmlElement* itemElement(const Item& item) {
    auto* e = new TiXmlElement("Item");
    setText(e, "url", item.url);
    setText(e, "importer", item.importerName);
    setNumber(e, "trimStart", item.trimStartMs);
    setNumber(e, "trimEnd", item.trimEndMs);
    setNumber(e, "trimStartFeature", item.trimStartFeature);
    setNumber(e, "trimEndFeature", item.trimEndFeature);
    // Written as a number because FileReader::flag accepts nothing but 0 and 1.
    setNumber(e, "deinterlace", item.deinterlace ? 1 : 0);
    setNumber(e, "volume", item.volume);
    setText(e, "subtitle", item.subtitlePath);

    auto* crop = new TiXmlElement("Crop");
    setNumber(crop, "left", item.crop.left);
    setNumber(crop, "top", item.crop.top);
    setNumber(crop, "right", item.crop.right);
    setNumber(crop, "bottom", item.crop.bottom);
    e->LinkEndChild(crop);

    // Writing zeros for an unknown format would turn it into a known one on the next load.
    if (item.hasSourceFormat) {
        const AVBased::SEItemFormat& f = item.sourceFormat;
        auto* format = new TiXmlElement("SourceFormat");
        setNumber(format, "durationMs", f.durationMs);
        setNumber(format, "width", f.width);
        setNumber(format, "height", f.height);
        setNumber(format, "reserved", f.reserved);
        setNumber(format, "frameRateNum", AVBased::FrameRateNumerator(f.frameRate));
        setNumber(format, "frameRateDen", AVBased::FrameRateDenominator(f.frameRate));
        setNumber(format, "sampleRate", f.sampleRate);
        setNumber(format, "channels", f.channels);
        setNumber(format, "videoExtra", f.videoExtra);
        e->LinkEndChild(format);
    }
    // The element must not be written without a path, since readItem refuses such a file.
    if (!item.audio.path.empty()) {
        auto* audio = new TiXmlElement("AudioReplace");
        setText(audio, "path", item.audio.path);
        setNumber(audio, "reserved", item.audio.reserved);
        setNumber(audio, "loop", item.audio.loop ? 1 : 0);
        e->LinkEndChild(audio);
    }
    auto* fade = new TiXmlElement("AudioFade");
    setNumber(fade, "in", item.fadeInMs);
    setNumber(fade, "out", item.fadeOutMs);
    e->LinkEndChild(fade);
    for (const Effect& effect : item.effects) {
        e->LinkEndChild(effectElement(effect));
    }
    for (const Overlay& overlay : item.overlays) {
        e->LinkEndChild(overlayElement(overlay));
    }
    return e;
}

// The errno value comes in as an argument instead of being read from errno here, where the string
// building could already have changed it.
[[noreturn]] void cannotWrite(const std::string& what, const std::string& path, int error) {
    throw EngineError(ERR_SYSTEM_CALL, what + " error, filename = " + path +
                                           ": error code: " + std::to_string(error) + " (" +
                                           std::strerror(error) + ")");
}

}  // namespace

Timeline loadTimelineFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        throw EngineError(ERR_NOT_FOUND, "Timeline file " + path + " does not exist");
    }
    const FileReader r(path);
    // On Linux a folder can be opened for reading, so it is caught here to give a clear reason
    // instead of a parser error.
    if (S_ISDIR(st.st_mode)) {
        r.unreadable("it is a folder");
    }
    TiXmlDocument doc;
    std::string why;
    // TinyXML parses nested elements by recursion, so the depth must be limited while loading, not
    // afterwards. The reason for a refusal comes back in why.
    if (!xmlnesting::loadFileWithinDepth(doc, path, TIXML_ENCODING_UTF8, &why)) {
        r.unreadable(why);
    }
    // A document without any element has no root, so the null test must come before the name is
    // compared.
    const TiXmlElement* root = doc.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), kRoot) != 0) {
        r.unreadable(std::string("the root element is not ") + kRoot);
    }
    // A missing version reads as 0 and fails the same range check as one that is too new, such as
    // 2 while kTimelineFileVersion is 1.
    const int version = r.number<int>(root, "version", 0);
    if (version < 1 || version > kTimelineFileVersion) {
        r.unreadable("version " + std::to_string(version) + " is not known");
    }
    Timeline timeline;
    timeline.streamMode = r.number<int32_t>(root, "streamMode", 0);
    timeline.frameRate = r.number<double>(root, "frameRate", 0.0);
    for (const TiXmlElement* e = root->FirstChildElement("Item"); e;
         e = e->NextSiblingElement("Item")) {
        timeline.items.push_back(readItem(r, e));
    }
    // The numbers may all parse and still not make a valid timeline. The failure is thrown anew as
    // ERR_BAD_FORMAT with the original text as the reason, since here the file is at fault and not
    // a caller's argument.
    try {
        checkTimeline(timeline);
    } catch (const EngineError& error) {
        r.unreadable(error.what());
    }
    return timeline;
}

void saveTimelineFile(const std::string& path, const Timeline& timeline) {
    // Must stay ahead of any file access, so that an invalid timeline leaves the file at path as
    // it was.
    checkTimeline(timeline);
    TiXmlDocument doc;
    // The document owns each node linked to it, so the whole tree goes when doc does.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement(kRoot);
    doc.LinkEndChild(root);
    setNumber(root, "version", kTimelineFileVersion);
    setNumber(root, "streamMode", timeline.streamMode);
    setNumber(root, "frameRate", timeline.frameRate);
    for (const Item& item : timeline.items) {
        root->LinkEndChild(itemElement(item));
    }

    // The writer opens the file and calls the lambda to fill it; the lambda's result tells whether
    // TinyXML wrote everything. On failure step names the stage that failed and becomes the start
    // of the message.
    const char* step = "";
    const int error = enginecommon::WriteFileAtomically(
        path, [&](FILE* file) { return doc.SaveFile(file); }, &step);
    if (error != 0) {
        cannotWrite(step, path, error);
    }
}

// Searching for the last dot or slash keeps a dot in a folder name from counting: "a.seix/clip"
// stops at the slash and is false, "clip.SEIX" is true, and "clip.seix.bak" is false because its
// last dot starts ".bak".
bool isTimelinePath(const std::string& path) {
    const size_t dot = path.find_last_of("./");
    return dot != std::string::npos && path[dot] == '.' &&
           strcasecmp(path.c_str() + dot, ".seix") == 0;
}

}  // namespace enginetimeline
