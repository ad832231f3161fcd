/*
 * Turns a ProfileData into an XML document on disk and back. Reading goes through readProfileFile,
 * which loads the document, checks root and version, lets readDocument fill a fresh ProfileData by
 * way of Reader objects, and has requireUsableValues check the result before it is returned.
 * Writing goes the other way: buildDocument makes the whole tree in memory and the atomic writer
 * puts it on disk. The element and attribute names are spelled out once on each side, so the two
 * sides must change together or a saved value reads back as its default. Failures leave as
 * ProfileError exceptions, which callers turn into error codes at their own boundary.
 */
#include "ProfileFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include "AtomicFile.h"
#include "NumberText.h"
#include "ProfileError.h"
#include "XmlNesting.h"

namespace presvik {
namespace {

// Written to new files and also the highest version accepted on reading. Raising it keeps version
// 1 files loading, but readDocument is not told which version it reads, so a change of layout
// needs that passed on.
constexpr int kFileVersion = 1;

// ---- Numbers as text, independent of the process locale ----------------

std::string numberText(long long value) {
    // std::to_string on an integer writes plain digits with no grouping, whatever locale the
    // process has set.
    return std::to_string(value);
}

std::string numberText(double value) {
    return enginecommon::NumberText(value);
}

using enginecommon::ParseNumber;

// Being noreturn, it lets callers use a value straight after the check that would have ended here.
// The error's line and file are those of this helper, so the reason text has to say which element
// or value was at fault.
[[noreturn]] void unreadable(const std::string& path, const std::string& why) {
    PRESVIK_FAIL(ERR_PROFILE_XML_UNREADABLE, "Profile file " + path + " is unreadable: " + why);
}

// Attribute readers for one element; a malformed value makes the file
// unreadable, a missing one reads as the default.
class Reader {
public:
    Reader(const TiXmlElement* element, const std::string& path) : e_(element), path_(path) {}

    // The fallback stands in for an absent attribute and nothing else: text that is present but
    // does not parse ends the whole read. The type asked for decides the parsing, so a field must
    // be read with its own type.
    template <class T>
    T number(const char* name, T fallback = T()) const {
        const char* text = e_->Attribute(name);
        if (text == nullptr) {
            return fallback;
        }
        T value{};
        if (!ParseNumber(text, &value)) {
            unreadable(path_, std::string(e_->Value()) + "/" + name + " = \"" + text + "\"");
        }
        // Infinity or NaN would slip through later comparisons or spread into calculations, so
        // floating-point values are held to finite ones here. Integers have no such values and
        // skip the test at compile time.
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) {
                unreadable(path_, std::string(e_->Value()) + "/" + name + " is not finite");
            }
        }
        return value;
    }

    // Absent and empty look the same here, which suits the std::string fields. Fields that tell
    // null from empty use optionalText instead.
    std::string text(const char* name) const {
        const char* value = e_->Attribute(name);
        return value ? value : "";
    }

    // A malloc'd copy, or null when the attribute is absent.
    char* optionalText(const char* name) const {
        return AVBased::detail::DuplicateText(e_->Attribute(name));
    }

private:
    const TiXmlElement* e_;
    // A reference, not a copy: the path string, like the element's document, must outlive the
    // Reader. Pass a named string that lasts, not a temporary.
    const std::string& path_;
};

// ---- Values a profile may hold ---------------------------------------------

[[noreturn]] void outOfRange(const std::string& path, const std::string& why) {
    // Same error code as unreadable, so a caller sees one kind of failure; the words "is refused"
    // tell a well-formed file with a forbidden value from a broken one.
    PRESVIK_FAIL(ERR_PROFILE_XML_UNREADABLE, "Profile file " + path + " is refused: " + why);
}

// An extension is a suffix of the output's name, never a path: empty (a
// copy keeps the source's names), ".*" (the source's extension) or a dot
// and up to 15 letters, digits, "_" or "-".
bool isExtension(const std::string& text) {
    if (text.empty() || text == ".*") {
        return true;
    }
    // The size counts the dot, hence 2 to 16. ".mp4" has size 4 and passes; "." is too short and
    // "mp4" lacks the dot.
    if (text.size() < 2 || text.size() > 16 || text[0] != '.') {
        return false;
    }
    // Explicit ASCII ranges keep the answer independent of the locale. A slash, backslash or
    // second dot fails here, so "../x" and ".tar.gz" are both refused.
    return std::all_of(text.begin() + 1, text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// value lies from 0 to max or is the automatic code; a larger one would have
// the converter make pictures or frames without end.
void requireVideoValue(const std::string& path, const char* name, double value, double max,
                       const char* unit) {
    // The automatic code is the one negative value let through: a frame rate of -0.5 is refused,
    // while 0 passes as the lower end. Taking double lets the int fields and the frame rate share
    // one check without loss.
    if (value == AVBased::PROFILE_VALUE_AUTO || (value >= 0 && value <= max)) {
        return;
    }
    // Whole numbers as they are written, not in exponent notation.
    const auto shown = [](double v) {
        // Below 1e15 a whole double converts exactly to long long, so the cast cannot overflow. A
        // width of 20000.0 is shown as "20000"; 29.97 has a fraction and goes through the double
        // version.
        return std::abs(v) < 1e15 && v == std::trunc(v) ? numberText(static_cast<long long>(v))
                                                        : numberText(v);
    };
    outOfRange(path, std::string("Video/") + name + " = " + shown(value) +
                         " is out of range (0 to " + shown(max) + " " + unit +
                         ", or -1 for automatic)");
}

// Checks the filled ProfileData rather than the XML, so a file without a Video element is judged
// by the video values a new ProfileData starts with. Those must therefore stay within the limits.
void requireUsableValues(const ProfileData& d, const std::string& path) {
    if (!isExtension(d.extension)) {
        outOfRange(path, "Format/Extension = \"" + d.extension +
                             "\" is no file name extension (a dot and up to 15 letters or digits)");
    }
    requireVideoValue(path, "Width", d.width, AVBased::PROFILE_MAX_VIDEO_DIMENSION, "pixels");
    requireVideoValue(path, "Height", d.height, AVBased::PROFILE_MAX_VIDEO_DIMENSION, "pixels");
    requireVideoValue(path, "FrameRate", d.frameRate, AVBased::PROFILE_MAX_FRAME_RATE,
                      "frames per second");
    requireVideoValue(path, "Bitrate", d.videoBitrate, AVBased::PROFILE_MAX_VIDEO_BITRATE,
                      "kbit/s");
}

// Returns a pointer into the caller's document, never null, so its result can go straight into a
// Reader.
const TiXmlElement* requiredChild(const TiXmlElement* root, const char* name,
                                  const std::string& path) {
    const TiXmlElement* child = root->FirstChildElement(name);
    if (child == nullptr) {
        unreadable(path, std::string("no ") + name + " element");
    }
    return child;
}

// ---- Stream and movie records --------------------------------------------

std::string fourccText(const char (&fourcc)[4]) {
    // Two hex digits for each byte, high half first: the bytes of "H264" become "48323634". Hex
    // keeps bytes that are zero or not valid text from upsetting the XML.
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : fourcc) {
        // Where char is signed, a byte such as 0xA9 is negative, and shifting it would index
        // before the start of digits.
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

// Reverse of fourccText. Absent or empty text leaves four zero bytes; other text must be exactly
// eight hex digits.
void readFourcc(const std::string& hex, char (&fourcc)[4], const std::string& path) {
    std::memset(fourcc, 0, sizeof fourcc);
    if (hex.empty()) {
        return;
    }
    if (hex.size() != 8) {
        unreadable(path, "FourCC \"" + hex + "\"");
    }
    for (int i = 0; i < 4; ++i) {
        unsigned value = 0;
        const auto result = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
        // from_chars stops quietly at the first character it cannot use: for "4G" it reports
        // success with the value 4. Comparing the end pointer makes sure both digits were
        // consumed. Two digits reach at most 0xFF, so the later cast keeps the whole value.
        if (result.ec != std::errc() || result.ptr != hex.data() + 2 * i + 2) {
            unreadable(path, "FourCC \"" + hex + "\"");
        }
        fourcc[i] = static_cast<char>(value);
    }
}

// Null is stored by leaving the attribute out, the case optionalText reads back as null. Writing
// "" instead would merge null with an empty text.
void setOptional(TiXmlElement* e, const char* name, const char* value) {
    if (value != nullptr) {
        e->SetAttribute(name, value);
    }
}

// Returns a new element without a parent; the caller must hand it to LinkEndChild, after which the
// tree owns and deletes it. readStream is its counterpart and needs the same attribute names.
TiXmlElement* streamElement(const AVBased::StreamInfo& s) {
    auto* e = new TiXmlElement("Stream");
    setOptional(e, "Name", s.name);
    e->SetAttribute("Type", s.type);
    e->SetAttribute("ID", s.id);
    setOptional(e, "Codec", s.codec);
    e->SetAttribute("FourCC", fourccText(s.fourcc).c_str());
    setOptional(e, "Language", s.language);
    e->SetAttribute("Width", s.width);
    e->SetAttribute("Height", s.height);
    // TinyXML's integer overload takes an int, so the 64-bit fields are passed as text to keep
    // their upper bits.
    e->SetAttribute("FrameRate", numberText(static_cast<long long>(s.frameRate)).c_str());
    e->SetAttribute("VideoExtra", s.videoExtra);
    e->SetAttribute("SampleRate", s.sampleRate);
    e->SetAttribute("Channels", s.channels);
    e->SetAttribute("Opaque", numberText(static_cast<long long>(s.opaque)).c_str());
    e->SetAttribute("BitRate", s.bitRate);
    e->SetAttribute("Duration", numberText(s.duration).c_str());
    e->SetAttribute("Flags", s.flags);
    return e;
}

void readStream(const TiXmlElement* e, AVBased::StreamInfo& s, const std::string& path) {
    const Reader r(e, path);
    // The record is reset before the new text pointers are stored, so nothing from earlier
    // contents is mixed with what the file says.
    s.ClearStreamInfo();
    s.name = r.optionalText("Name");
    s.codec = r.optionalText("Codec");
    s.language = r.optionalText("Language");
    s.type = r.number<int>("Type");
    s.id = r.number<int>("ID");
    readFourcc(r.text("FourCC"), s.fourcc, path);
    s.width = r.number<int>("Width");
    s.height = r.number<int>("Height");
    s.frameRate = r.number<uint64_t>("FrameRate");
    s.videoExtra = r.number<int>("VideoExtra");
    s.sampleRate = r.number<int>("SampleRate");
    s.channels = r.number<int>("Channels");
    s.opaque = r.number<int64_t>("Opaque");
    s.bitRate = r.number<int>("BitRate");
    s.duration = r.number<double>("Duration");
    s.flags = r.number<int>("Flags");
}

// A zero count gives a null table instead of an empty array, so count and pointer agree. Otherwise
// the table comes from new[], which must be matched by delete[].
template <class Record>
Record* newTable(uint32_t count) {
    return count == 0 ? nullptr : new Record[count];
}

// The three counts decide how far each table is read, so they must match the arrays behind them.
// The order of siblings in the file is the order of the tables, since no index is written.
TiXmlElement* movieElement(const AVBased::MovieInfo& m) {
    auto* e = new TiXmlElement("SourceMovie");
    setOptional(e, "Name", m.name);
    e->SetAttribute("ID", m.id);
    setOptional(e, "SecondText", m.secondText);
    e->SetAttribute("Opaque", m.opaque);
    e->SetAttribute("Flags", m.flags);
    for (uint32_t i = 0; i < m.streamCount; ++i) {
        e->LinkEndChild(streamElement(m.streams[i]));
    }
    for (uint32_t i = 0; i < m.pairCount; ++i) {
        auto* pair = new TiXmlElement("Pair");
        setOptional(pair, "First", m.pairs[i].first);
        setOptional(pair, "Second", m.pairs[i].second);
        e->LinkEndChild(pair);
    }
    for (uint32_t i = 0; i < m.entryCount; ++i) {
        auto* entry = new TiXmlElement("Entry");
        entry->SetAttribute("Value1", m.entries[i].value1);
        entry->SetAttribute("Value2", m.entries[i].value2);
        setOptional(entry, "Text1", m.entries[i].text1);
        setOptional(entry, "Text2", m.entries[i].text2);
        setOptional(entry, "Text3", m.entries[i].text3);
        e->LinkEndChild(entry);
    }
    return e;
}

// Counts direct children of that name, not deeper ones. readMovie sizes its tables with this and
// then walks the same children by the same name, which keeps its index inside the table.
uint32_t countChildren(const TiXmlElement* e, const char* name) {
    uint32_t count = 0;
    for (const TiXmlElement* c = e->FirstChildElement(name); c; c = c->NextSiblingElement(name)) {
        ++count;
    }
    return count;
}

void readMovie(const TiXmlElement* e, AVBased::MovieInfo& m, const std::string& path) {
    const Reader r(e, path);
    m.ClearMovieInfo();
    m.name = r.optionalText("Name");
    m.secondText = r.optionalText("SecondText");
    m.id = r.number<int>("ID");
    m.opaque = r.number<int>("Opaque");
    m.flags = r.number<int>("Flags");
    m.streamCount = countChildren(e, "Stream");
    m.streams = newTable<AVBased::StreamInfo>(m.streamCount);
    // One index serves the three tables in turn and has to be set back to 0 before each walk.
    uint32_t i = 0;
    for (const TiXmlElement* c = e->FirstChildElement("Stream"); c;
         c = c->NextSiblingElement("Stream")) {
        readStream(c, m.streams[i++], path);
    }
    m.pairCount = countChildren(e, "Pair");
    m.pairs = newTable<AVBased::MovieInfoPair>(m.pairCount);
    i = 0;
    for (const TiXmlElement* c = e->FirstChildElement("Pair"); c;
         c = c->NextSiblingElement("Pair")) {
        const Reader pr(c, path);
        m.pairs[i].first = pr.optionalText("First");
        m.pairs[i].second = pr.optionalText("Second");
        ++i;
    }
    m.entryCount = countChildren(e, "Entry");
    m.entries = newTable<AVBased::MovieInfoEntry>(m.entryCount);
    i = 0;
    for (const TiXmlElement* c = e->FirstChildElement("Entry"); c;
         c = c->NextSiblingElement("Entry")) {
        const Reader er(c, path);
        AVBased::MovieInfoEntry& entry = m.entries[i++];
        entry.value1 = er.number<int>("Value1");
        entry.value2 = er.number<int>("Value2");
        entry.text1 = er.optionalText("Text1");
        entry.text2 = er.optionalText("Text2");
        entry.text3 = er.optionalText("Text3");
    }
}

// ---- Whole document ---------------------------------------------------------

void readDocument(const TiXmlElement* root, ProfileData& d, const std::string& path) {
    // Info, Format and Audio must be present, while the elements below them may be absent and then
    // leave the fields as ProfileData set them. A throw halfway leaves d partly filled, so the
    // caller must discard it.
    const Reader info(requiredChild(root, "Info", path), path);
    d.id = info.number<int>("ID");
    d.baseId = info.number<int>("BaseID");
    d.name = info.text("Name");
    d.comment = info.text("Comment");
    d.kind = info.text("Kind");

    const Reader format(requiredChild(root, "Format", path), path);
    d.extension = format.text("Extension");
    d.streamKind = format.number<int>("StreamKind");
    d.profileType = format.number<int>("ProfileType");
    d.exporter = format.text("Exporter");
    d.mode = format.number<int>("Mode");

    const Reader audio(requiredChild(root, "Audio", path), path);
    d.audioCodec = audio.text("Codec");
    d.audioBitrate = audio.number<int>("Bitrate");
    d.sampleRate = audio.number<int>("SampleRate");
    d.channels = audio.number<int>("Channels");

    // Written when hasVideo() holds. Without the element, the video fields are not touched at all.
    if (const TiXmlElement* video = root->FirstChildElement("Video")) {
        const Reader v(video, path);
        d.videoCodec = v.text("Codec");
        d.fourcc = v.text("FourCC");
        d.width = v.number<int>("Width");
        d.height = v.number<int>("Height");
        d.frameRate = v.number<double>("FrameRate");
        d.videoBitrate = v.number<int>("Bitrate");
    }

    if (const TiXmlElement* options = root->FirstChildElement("Options")) {
        // Set by the element itself, even if it holds no Option, so "an empty set of options" and
        // "no options" stay apart across a save and load.
        d.hasOptions = true;
        for (const TiXmlElement* o = options->FirstChildElement("Option"); o;
             o = o->NextSiblingElement("Option")) {
            const Reader r(o, path);
            const std::string key = r.text("Key");
            if (key.empty()) {
                unreadable(path, "an option without a key");
            }
            // Assignment through the key means that when a key appears twice, the later Value
            // replaces the earlier one.
            d.options[key] = r.text("Value");
        }
    }

    if (const TiXmlElement* choices = root->FirstChildElement("Choices")) {
        for (const TiXmlElement* c = choices->FirstChildElement("Choice"); c;
             c = c->NextSiblingElement("Choice")) {
            const Reader r(c, path);
            const std::string key = r.text("Key");
            if (key.empty()) {
                unreadable(path, "a choice list without a key");
            }
            ChoiceList list;
            list.values = r.text("Values");
            // A missing Default reads as -1, not 0, because 0 would name the first value of the
            // list.
            list.defaultIndex = r.number<int>("Default", -1);
            d.choices[key] = list;
        }
    }

    if (const TiXmlElement* tracks = root->FirstChildElement("Tracks")) {
        for (const TiXmlElement* s = tracks->FirstChildElement("Stream"); s;
             s = s->NextSiblingElement("Stream")) {
            // The record is created in the list first and filled in place, so its texts need not
            // be copied afterwards.
            d.tracks.emplace_back();
            readStream(s, d.tracks.back(), path);
        }
    }

    if (const TiXmlElement* movie = root->FirstChildElement("SourceMovie")) {
        // The optional is engaged before reading because readMovie fills an existing record. An
        // empty SourceMovie element thus still counts as a source movie.
        d.sourceMovie.emplace();
        readMovie(movie, *d.sourceMovie, path);
    }
}

// Elements are linked as pointers, and doc deletes the tree when it goes. LinkEndChild takes over
// the pointer it gets, so an element must be linked to just one parent.
void buildDocument(TiXmlDocument& doc, const ProfileData& d) {
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("Profile");
    doc.LinkEndChild(root);
    root->SetAttribute("Version", kFileVersion);

    auto* info = new TiXmlElement("Info");
    info->SetAttribute("ID", d.id);
    info->SetAttribute("BaseID", d.baseId);
    info->SetAttribute("Name", d.name.c_str());
    info->SetAttribute("Comment", d.comment.c_str());
    info->SetAttribute("Kind", d.kind.c_str());
    root->LinkEndChild(info);

    auto* format = new TiXmlElement("Format");
    format->SetAttribute("Extension", d.extension.c_str());
    format->SetAttribute("StreamKind", d.streamKind);
    format->SetAttribute("ProfileType", d.profileType);
    format->SetAttribute("Exporter", d.exporter.c_str());
    format->SetAttribute("Mode", d.mode);
    root->LinkEndChild(format);

    auto* audio = new TiXmlElement("Audio");
    audio->SetAttribute("Codec", d.audioCodec.c_str());
    audio->SetAttribute("Bitrate", d.audioBitrate);
    audio->SetAttribute("SampleRate", d.sampleRate);
    audio->SetAttribute("Channels", d.channels);
    root->LinkEndChild(audio);

    if (d.hasVideo()) {
        auto* video = new TiXmlElement("Video");
        video->SetAttribute("Codec", d.videoCodec.c_str());
        video->SetAttribute("FourCC", d.fourcc.c_str());
        video->SetAttribute("Width", d.width);
        video->SetAttribute("Height", d.height);
        // Passed as text because the int overload would cut 29.97 down to 29.
        video->SetAttribute("FrameRate", numberText(d.frameRate).c_str());
        video->SetAttribute("Bitrate", d.videoBitrate);
        root->LinkEndChild(video);
    }

    // Tests the flag and not the map, so an empty option set is still written and sets the flag
    // again on loading.
    if (d.hasOptions) {
        auto* options = new TiXmlElement("Options");
        for (const auto& [key, value] : d.options) {
            auto* o = new TiXmlElement("Option");
            o->SetAttribute("Key", key.c_str());
            o->SetAttribute("Value", value.c_str());
            options->LinkEndChild(o);
        }
        root->LinkEndChild(options);
    }

    // Written even when there are no lists; reading an empty Choices element gives the same result
    // as having none.
    auto* choices = new TiXmlElement("Choices");
    for (const auto& [key, list] : d.choices) {
        auto* c = new TiXmlElement("Choice");
        c->SetAttribute("Key", key.c_str());
        c->SetAttribute("Values", list.values.c_str());
        c->SetAttribute("Default", list.defaultIndex);
        choices->LinkEndChild(c);
    }
    root->LinkEndChild(choices);

    // An empty track list needs no element, since its absence reads back as an empty list.
    if (!d.tracks.empty()) {
        auto* tracks = new TiXmlElement("Tracks");
        for (const AVBased::StreamInfo& s : d.tracks) {
            tracks->LinkEndChild(streamElement(s));
        }
        root->LinkEndChild(tracks);
    }
    if (d.sourceMovie) {
        root->LinkEndChild(movieElement(*d.sourceMovie));
    }
}

// what names the step that failed and error is an errno value, which strerror turns into words.
[[noreturn]] void cannotWrite(const std::string& what, const std::string& path, int error) {
    PRESVIK_FAIL(ERR_SYSTEM_CALL, what + " error, filename = " + path + ": Win32 error code: " +
                                      std::to_string(error) + " (" + std::strerror(error) + ")");
}

}  // namespace

ProfileData readProfileFile(const std::string& path) {
    struct stat st {};
    // Tested before loading so that a missing file gets its own error code instead of being
    // reported as unreadable XML.
    if (::stat(path.c_str(), &st) != 0) {
        PRESVIK_FAIL(ERR_NOT_FOUND, "Profile file " + path + " does not exist");
    }
    TiXmlDocument doc;
    std::string why;
    // The nesting limit is applied as part of loading; a failure puts its reason into why, which
    // ends up in the message.
    if (!xmlnesting::loadFileWithinDepth(doc, path, TIXML_ENCODING_UTF8, &why)) {
        unreadable(path, why);
    }
    const TiXmlElement* root = doc.RootElement();
    // The null test comes first because strcmp needs a real string; an XML document may hold no
    // root element.
    if (root == nullptr || std::strcmp(root->Value(), "Profile") != 0) {
        unreadable(path, "the root element is not Profile");
    }
    const Reader r(root, path);
    const int version = r.number<int>("Version");
    // A missing Version attribute reads as 0 and is refused here, before any other element is
    // interpreted.
    if (version < 1 || version > kFileVersion) {
        unreadable(path, "version " + std::to_string(version) + " is not known");
    }
    // Filled as a local value, so a failure in reading or checking never shows the caller a
    // half-read profile.
    ProfileData data;
    readDocument(root, data, path);
    requireUsableValues(data, path);
    return data;
}

// The tree is complete in memory before the disk is touched, so a failure while building it leaves
// the existing file alone.
void writeProfileFile(const std::string& path, const ProfileData& data) {
    TiXmlDocument doc;
    buildDocument(doc, data);

    const char* step = "";
    // The document is saved to the stream handed in, not to path, which leaves opening and
    // replacing files to the helper. The lambda's result tells it whether saving worked; on
    // failure step names the stage for the message.
    const int error = enginecommon::WriteFileAtomically(
        path, [&](FILE* file) { return doc.SaveFile(file); }, &step);
    if (error != 0) {
        cannotWrite(step, path, error);
    }
}

}  // namespace presvik
