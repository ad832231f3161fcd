/*
 * Builds, loads and describes profiles for the tests, and keeps one Qt application alive around
 * the whole run. A test usually gets file text from profileXml, writes it to disk, and has
 * loadProfile turn it into an object. describeProfile then flattens that object into one string,
 * so two profiles are compared by comparing strings. Such a comparison covers only what is printed
 * there, and a new profile value has to be added to it to be noticed.
 */
#include "ProfileTestKit.h"

#include <cstdlib>
#include <sstream>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace ProfileTestKit {
namespace {

// Pixmaps and message boxes need an application object for the whole run.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The platform plugin is chosen while QApplication is constructed, so the variable has to
        // be set before that. With offscreen no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for as long as it lives, so they must
        // outlast this function.
        static int argc = 1;
        static char name[] = "profiles_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // The application goes away while main is still running, not during the destruction of static
    // objects.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Registering happens during static initialisation, before main starts the tests. GoogleTest takes
// ownership of the object, so it must not be deleted through this pointer.
const ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Keeps a null pointer apart from an empty text in the descriptions, and avoids streaming a null
// char pointer, which is undefined.
std::string text(const char* value) {
    return value ? value : "<null>";
}

// Writes one line such as "Size=original,auto,1920*1080@2", with the default index after the @.
void describeChoices(std::ostringstream& out, const char* name, AVBased::IProfileChoices* list) {
    out << name << "=";
    if (list == nullptr) {
        out << "<null>\n";
        return;
    }
    out << text(list->GetValues()) << "@" << list->GetDefaultIndex() << "\n";
}

}  // namespace

ProfilePtr newProfile() {
    return ProfilePtr(CreateProfile());
}

// Returns null both when no profile could be made and when the file was refused; callers that need
// the reason ask for the last error.
ProfilePtr loadProfile(const std::string& path) {
    ProfilePtr profile = newProfile();
    if (!profile || !profile->Load(path.c_str())) {
        return nullptr;
    }
    return profile;
}

// The values go in without escaping, so name must not hold markup characters. The choices text
// lands inside the Choices element and extra after it, just before the end of the profile. Without
// video the file becomes an mp3 profile with StreamKind 1 and no Video element.
std::string profileXml(int id, const std::string& name, int baseId, bool video,
                       const std::string& extra, const std::string& choices) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Profile Version=\"1\">\n"
        << "  <Info ID=\"" << id << "\" BaseID=\"" << baseId << "\" Name=\"" << name
        << "\" Comment=\"about " << name << "\" Kind=\"Test\"/>\n"
        << "  <Format Extension=\"" << (video ? ".mp4" : ".mp3") << "\" StreamKind=\""
        << (video ? 0 : 1) << "\" ProfileType=\"0\" Exporter=\"\" Mode=\"0\"/>\n"
        << "  <Audio Codec=\"" << (video ? "aac" : "mp3")
        << "\" Bitrate=\"128000\" SampleRate=\"44100\" Channels=\"2\"/>\n";
    if (video) {
        xml << "  <Video Codec=\"h264\" FourCC=\"\" Width=\"1280\" Height=\"720\" "
               "FrameRate=\"25\" Bitrate=\"2000\"/>\n";
    }
    xml << "  <Choices>\n    <Choice Key=\"AudioCodec\" Values=\"aac,mp3\" Default=\"0\"/>\n"
        << choices << "  </Choices>\n"
        << extra << "</Profile>\n";
    return xml.str();
}

std::string describeProfile(AVBased::IProfile* p) {
    std::ostringstream out;
    AVBased::IProfileInfo* info = p->GetInfo();
    out << "info=" << info->GetID() << "/" << info->GetBaseID() << "/" << text(info->GetName())
        << "/" << text(info->GetComment()) << "/" << text(info->GetKindText()) << "\n";
    AVBased::IProfileFormat* format = p->GetFormat();
    out << "format=" << text(format->GetExtension()) << "/" << format->GetStreamKind() << "/"
        << format->GetProfileType() << "/" << text(format->GetExporter()) << "/" << p->GetMode()
        << "\n";
    AVBased::IProfileAudio* audio = p->GetAudio();
    out << "audio=" << text(audio->GetCodec()) << "/" << audio->GetBitrate() << "/"
        << audio->GetSampleRate() << "/" << audio->GetChannels() << "\n";
    if (AVBased::IProfileVideo* video = p->GetVideo()) {
        // Seventeen significant digits tell any two different doubles apart. With the default of
        // six, 30000/1001 would print as 29.97 and hide a rounding error. The setting stays in
        // force for the rest of the stream.
        out.precision(17);
        out << "video=" << text(video->GetCodec()) << "/" << text(video->GetFourCC()) << "/"
            << video->GetWidth() << "x" << video->GetHeight() << "/" << video->GetFrameRate() << "/"
            << video->GetBitrate() << "\n";
    } else {
        out << "video=<none>\n";
    }
    if (AVBased::IProfileOptions* options = p->GetOptions()) {
        out << "options=";
        // Only these keys are read, so an option under another key does not take part in
        // comparisons.
        for (const char* key :
             {"vfw_state", "render_3d_depth", "render_3d_swtich", "render_3d_mode",
              "render_3d_full", "lossless", "use_org_video_aspect", "ExportPerFileSize"}) {
            out << key << ":" << text(options->GetString(key)) << ";";
        }
        out << "\n";
    } else {
        out << "options=<none>\n";
    }
    describeChoices(out, "AudioCodec", p->GetAudioCodecChoices());
    describeChoices(out, "Channels", p->GetChannelChoices());
    describeChoices(out, "AudioBitrate", p->GetAudioBitrateChoices());
    describeChoices(out, "SampleRate", p->GetSampleRateChoices());
    describeChoices(out, "VideoCodec", p->GetVideoCodecChoices());
    describeChoices(out, "Size", p->GetSizeChoices());
    describeChoices(out, "VideoBitrate", p->GetVideoBitrateChoices());
    describeChoices(out, "FrameRate", p->GetFrameRateChoices());
    describeChoices(out, "3DMode", p->Get3DModeChoices());
    describeChoices(out, "3DDepth", p->Get3DDepthChoices());
    AVBased::IProfileChoices* fourcc = p->GetChoicesByKey("FourCC");
    describeChoices(out, "FourCC", fourcc);
    // Unlike the lists above, which belong to the profile, this one was made for the caller and
    // has to be released.
    if (fourcc) {
        fourcc->Release();
    }
    auto* tracks = static_cast<AVBased::IMultiTrackProfile*>(p->GetInterface("mprofileinterface"));
    if (tracks) {
        out << "tracks=" << tracks->GetStreamCount();
        for (int i = 0; i < tracks->GetStreamCount(); ++i) {
            const AVBased::StreamInfo* s = tracks->GetStream(i);
            out << ";" << s->type << ":" << s->id << ":" << text(s->codec) << ":" << s->width << "x"
                << s->height << ":" << s->frameRate << ":" << s->sampleRate << ":" << s->channels
                << ":" << s->bitRate << ":" << s->flags << ":" << text(s->name) << ":"
                << text(s->language);
        }
        // The movie is reduced to name, id and stream count, for example "Title 1:7:1".
        const AVBased::MovieInfo* movie = tracks->GetSourceMovie();
        out << ";movie="
            << (movie ? text(movie->name) + ":" + std::to_string(movie->id) + ":" +
                            std::to_string(movie->streamCount)
                      : std::string("<none>"))
            << "\n";
    }
    return out.str();
}

// A non-empty TARVO_BIN_DIR wins; unset and empty are treated alike.
std::string binDir() {
    const char* dir = std::getenv("TARVO_BIN_DIR");
    if (dir != nullptr && dir[0] != '\0') {
        return dir;
    }
    // Test programs lie in build/tests, the program's folder is build/bin.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // The path starts from the resolved location of the running program, so the working directory
    // plays no part.
    return QFileInfo(exe).dir().absoluteFilePath(QStringLiteral("../bin")).toStdString();
}

// Describes a 1920x1080 source at 30000/1001 frames per second in which only the video bitrate
// varies between callers.
AVBased::TaskMediaInfo hdSource(int videoBitRate) {
    AVBased::TaskMediaInfo s;
    s.vcodec = "h264";
    s.acodec = "aac";
    s.width = 1920;
    s.height = 1080;
    s.fps = 30000.0 / 1001.0;
    s.vbitrate = videoBitRate;
    s.abitrate = 192000;
    s.sampleRate = 48000;
    s.channels = 2;
    return s;
}

}  // namespace ProfileTestKit
