// A walk over the whole installed library (build/bin): every profile loads,
// saves and reloads identically, names only codecs this FFmpeg encodes, and
// its encoders open with its settings, as given and as fitted to sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "AVBased/deviceprofile.h"
#include "EncoderProbe.h"
#include "EngineHandles.h"
#include "LibraryFixture.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"
#include "mediavalues.h"

using namespace ProfileTestKit;

namespace {

// Turns a comma-separated value list into its items, keeping order. An empty string gives no
// items, an empty field between commas is kept as an empty item, and a trailing comma adds
// nothing: "1,,2," becomes "1", "" and "2".
std::vector<std::string> split(const std::string& values) {
    std::vector<std::string> items;
    if (values.empty()) {
        return items;
    }
    std::istringstream in(values);
    std::string item;
    while (std::getline(in, item, ',')) {
        items.push_back(item);
    }
    return items;
}

// True only when the whole item parses as a number, so "29.97" passes while "25x" does not. The
// value is written even on failure (25 for "25x"), so callers must look at the result first. The
// empty check is needed because strtod stops at the terminator of an empty string too.
bool isNumber(const std::string& item, double* value) {
    char* end = nullptr;
    *value = std::strtod(item.c_str(), &end);
    return !item.empty() && *end == '\0';
}

// A null list counts as one without items, so callers can loop over a choice list the profile may
// not have.
std::vector<std::string> choiceItems(AVBased::IProfileChoices* list) {
    return list ? split(list->GetValues()) : std::vector<std::string>();
}

// The low end of the two sources each profile is fitted to: a 640x480 picture at 25 fps with mono
// sound at 22050 Hz.
AVBased::TaskMediaInfo smallSource() {
    AVBased::TaskMediaInfo s;
    s.vcodec = "mpeg4";
    s.acodec = "mp3";
    s.width = 640;
    s.height = 480;
    s.fps = 25;
    s.vbitrate = 1200000;
    s.abitrate = 64000;
    s.sampleRate = 22050;
    s.channels = 1;
    return s;
}

// bin_ is static because it is looked up once for the whole suite, while SetUp checks it again
// before each test. The FAIL there is fatal, so without an installed library the test bodies do
// not run at all.
class InstalledLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bin_ = binDir(); }

    void SetUp() override {
        if (bin_.empty() || !QFileInfo::exists(QString::fromStdString(bin_ + "/all_profile.xml"))) {
            FAIL() << "no installed library beside the program (TARVO_BIN_DIR=" << bin_ << ")";
        }
    }

    // Every profile file of the installed "profile" folder.
    static std::vector<std::string> profileFiles() {
        // Full paths in name order, so failures come in the same order on every run. A missing
        // folder gives an empty list and the loops over it then check nothing;
        // HoldsWhatTheProgramLooksFor is the test that fails in that case.
        std::vector<std::string> files;
        const QDir folder(QString::fromStdString(bin_ + "/profile"));
        for (const QString& name : folder.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
            files.push_back(folder.filePath(name).toStdString());
        }
        return files;
    }

    static std::string bin_;
};

std::string InstalledLibrary::bin_;

// Gathers encoder failures as text instead of failing at once, so one message per profile file
// lists every setting that did not open.
struct Opened {
    std::string failures;
    void check(const presvikprobe::ProbeResult& r, const std::string& what) {
        if (!r.opened) {
            failures += "  " + what + ": " + r.error + "\n";
        }
    }
};

// Labels a failed video setting, for example "h264 640x480 @25 0 kbit/s".
std::string describeVideo(const std::string& codec, int w, int h, double fps, int kbps) {
    std::ostringstream out;
    out << codec << " " << w << "x" << h << " @" << fps << " " << kbps << " kbit/s";
    return out.str();
}

}  // namespace

// Loads the installed library through the same configuration calls the program's classes use, then
// checks each category and link against its ID range, its icon and the profile file it opens.
TEST_F(InstalledLibrary, LoadsAsTheSystemLibrary) {
    // The user side lives in a temporary folder, so no custom or recent entries of a real user get
    // into the lists, and nothing is written beside the installed library.
    TestSupport::TempDir user;
    user.mkdir("custom");
    ProfileNodeManager manager;
    ProfileConfig& c = *manager.getProfileConfig();
    c.setSystemLibPath(QString::fromStdString(bin_ + "/all_profile.xml"));
    c.setProfileDir(QString::fromStdString(bin_ + "/profile/"));
    c.setIconDir(QString::fromStdString(bin_ + "/ICON/"));
    c.setCustomDir(QString::fromStdString(user.path() + "/custom/"));
    c.setCustomLibPath(QString::fromStdString(user.file("custom.xml")));
    c.setSerialPath(QString::fromStdString(user.file("profile_config.xml")));
    // All paths must be set before this call, since it reads the libraries from them.
    ASSERT_TRUE(c.execLoadData()) << lastErrorMessage();
    ProfilePtr defaultProfile(c.createDefaultProfile());
    ASSERT_TRUE(defaultProfile) << "DefaultID " << c.getDefaultID();
    EXPECT_GT(c.getRecentLimited(), 0);

    std::set<int> ids;
    bool anyStar = false;
    for (CatData& category : manager.categories()) {
        // Custom and recent categories belong to the user side, so the rule on installed IDs below
        // does not apply to them.
        if (category.flags & (pfCustom | pfRecent)) {
            continue;
        }
        EXPECT_FALSE(isCustomID(category.ID) || isRecentID(category.ID) ||
                     category.ID == kSearchCategoryID)
            << category.ID;
        // Starts out invalid and stays so when no icon is found, which is what the check relies
        // on.
        QVariant icon;
        c.ondataFromCatNode(icon, QVariant(category.ID), &category);
        EXPECT_TRUE(icon.isValid()) << "no icon for category " << category.ID;
    }
    for (LnkData& link : manager.links()) {
        // insert reports false in second for an ID already in the set, so a repeated link is
        // caught at its second appearance.
        EXPECT_TRUE(ids.insert(link.ID).second) << "ID twice: " << link.ID;
        EXPECT_FALSE(isCustomID(link.ID) || isRecentID(link.ID)) << link.ID;
        // Opening through the link proves that its ID leads to a file; the next checks prove that
        // the file carries the same ID and name as the link.
        ProfilePtr p(manager.loadProfile(link));
        ASSERT_TRUE(p) << "link " << link.ID << " opens no profile";
        EXPECT_EQ(p->GetInfo()->GetID(), link.ID);
        EXPECT_EQ(link.Name.toStdString(), p->GetInfo()->GetName()) << link.ID;
        QVariant icon;
        c.ondataFromLnkNode(icon, QVariant(link.ID), &link);
        // Fatal, because the next line follows the pixmap pointer held in the variant. That line
        // then catches an icon that was found but holds no picture.
        ASSERT_TRUE(icon.isValid()) << "no icon for profile " << link.ID;
        EXPECT_FALSE(icon.value<const QPixmap*>()->isNull());
        anyStar = anyStar || (link.flags & pfStar);
    }
    // Guards against a library that loads without error but has lost most of its links, in which
    // case the loop above would pass with little to check.
    EXPECT_GT(ids.size(), 50u);
    // The star icon is required only when at least one installed link carries the star flag.
    if (anyStar) {
        QVariant star;
        EXPECT_TRUE(c.lookupIcon(QString::fromStdString(bin_ + "/ICON/"), "star", star));
    }
}

// One pass over the files collects kinds, names, types, IDs and formats; the checks then ask for
// particular entries. The sets drop duplicates, so a count of 1 means "present", however many
// profiles share the value.
TEST_F(InstalledLibrary, HoldsWhatTheProgramLooksFor) {
    std::set<std::string> kinds, names;
    std::set<int> types, ids;
    std::set<std::pair<std::string, std::string>> formats;  // extension, codec
    for (const std::string& file : profileFiles()) {
        ProfilePtr p = loadProfile(file);
        ASSERT_TRUE(p) << file << ": " << lastErrorMessage();
        kinds.insert(p->GetInfo()->GetKindText());
        names.insert(p->GetInfo()->GetName());
        types.insert(p->GetFormat()->GetProfileType());
        ids.insert(p->GetInfo()->GetID());
        const std::string ext = p->GetFormat()->GetExtension();
        // A profile without video enters an empty codec here. Its audio codec is paired with the
        // extension on the next line, so sound formats such as ".mp3" with "mp3" are found in the
        // same set as video ones.
        formats.insert({ext, p->GetVideo() ? p->GetVideo()->GetCodec() : ""});
        formats.insert({ext, p->GetAudio()->GetCodec()});
    }
    for (const char* kind : {"iPod", "Apple TV", "Final Cut Pro", "QuickTime Movie Format"}) {
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
    }
    // Kinds above must match exactly, but a name only has to contain the text, hence the search
    // instead of a count.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return n.find("Apple TV") != std::string::npos;
    }));
    for (int type : {1, 4, 8}) {
        EXPECT_EQ(types.count(type), 1u) << "profile type " << type;
    }
    EXPECT_EQ(ids.count(10001701), 1u);
    int fourGigabyteDevices = 0;
    for (int id : ids) {
        // Reset for each ID, so a class left by an earlier one cannot count again. An ID counts
        // when classifyConverterError accepts it and sets class 3; adding or removing an installed
        // profile of that class changes the total and fails the check below.
        int cls = 0;
        if (classifyConverterError(id, &cls) && cls == 3) {
            ++fourGigabyteDevices;
        }
    }
    EXPECT_EQ(fourGigabyteDevices, 4);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {".mp4", "h264"},  {".mp4", "hevc"},      {".mkv", "h264"},       {".avi", "mpeg4"},
        {".mov", "h264"},  {".wmv", "wmv2"},      {".mpg", "mpeg2video"}, {".webm", "vp9"},
        {".flv", "h264"},  {".3gp", "h263"},      {".mp3", "mp3"},        {".m4a", "aac"},
        {".flac", "flac"}, {".wav", "pcm_s16le"}, {".ogg", "vorbis"},     {".ac3", "ac3"}};
    for (const auto& format : expected) {
        EXPECT_EQ(formats.count(format), 1u) << format.first << " with " << format.second;
    }

    // Opened by file name; the save and reload test checks that each file is named after the ID
    // inside it.
    ProfilePtr disc = loadProfile(bin_ + "/profile/10001701.xml");
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->GetFormat()->GetProfileType(), AVBased::PROFILE_TYPE_REMUX);
}

// Compares content three ways: the profile read back from its saved copy, its clone, and the bytes
// of a second save against the first. The installed file's own bytes are not compared, so its
// layout may differ from what Save writes.
TEST_F(InstalledLibrary, EveryProfileSavesAndReloadsIdentically) {
    TestSupport::TempDir dir;
    for (const std::string& file : profileFiles()) {
        ProfilePtr p = loadProfile(file);
        ASSERT_TRUE(p) << file << ": " << lastErrorMessage();
        const std::string id = std::to_string(p->GetInfo()->GetID());
        // baseName stops at the first dot, so "10001701.xml" must hold the ID 10001701.
        EXPECT_EQ(QFileInfo(QString::fromStdString(file)).baseName().toStdString(), id);
        const std::string first = dir.file(id + ".xml");
        ASSERT_TRUE(p->Save(first.c_str())) << file;
        ProfilePtr back = loadProfile(first);
        ASSERT_TRUE(back) << first;
        EXPECT_EQ(describeProfile(back.get()), describeProfile(p.get())) << file;
        ProfilePtr clone(p->Clone());
        EXPECT_EQ(describeProfile(clone.get()), describeProfile(p.get())) << file;
        // A separate name keeps the first copy on disk for the byte comparison. A difference there
        // means that loading and saving again changes the text, even if the described values
        // agree.
        const std::string second = dir.file(id + ".again.xml");
        ASSERT_TRUE(back->Save(second.c_str()));
        EXPECT_EQ(TestSupport::readFile(second), TestSupport::readFile(first)) << file;
    }
}

// Checks the choice lists against their default index, the options of 3D and remux profiles
// against their ranges, and each codec name against the encoders available.
TEST_F(InstalledLibrary, ChoiceListsAreConsistent) {
    for (const std::string& file : profileFiles()) {
        ProfilePtr p = loadProfile(file);
        ASSERT_TRUE(p);
        for (AVBased::IProfileChoices* list :
             {p->GetAudioCodecChoices(), p->GetChannelChoices(), p->GetAudioBitrateChoices(),
              p->GetSampleRateChoices(), p->GetVideoCodecChoices(), p->GetSizeChoices(),
              p->GetVideoBitrateChoices(), p->GetFrameRateChoices(), p->Get3DModeChoices(),
              p->Get3DDepthChoices()}) {
            const int count = static_cast<int>(choiceItems(list).size());
            // An empty list must have -1 as its default; any other list needs an index inside it,
            // so three items allow 0, 1 or 2.
            EXPECT_TRUE(count == 0
                            ? list->GetDefaultIndex() == -1
                            : list->GetDefaultIndex() >= 0 && list->GetDefaultIndex() < count)
                << file << ": " << list->GetValues() << " @" << list->GetDefaultIndex();
        }
        // Unlike the lists from the getters above, the one fetched by key is released here after
        // use. It must have as many entries as the video codec list.
        if (AVBased::IProfileChoices* fourcc = p->GetChoicesByKey("FourCC")) {
            EXPECT_EQ(choiceItems(fourcc).size(), choiceItems(p->GetVideoCodecChoices()).size())
                << file;
            fourcc->Release();
        }
        if (p->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_3D) {
            ASSERT_NE(p->GetOptions(), nullptr) << file;
            const int mode = p->GetOptions()->GetInt("render_3d_mode");
            EXPECT_TRUE(mode >= 1 && mode <= 4) << file;
            const int depth = p->GetOptions()->GetInt("render_3d_depth");
            EXPECT_TRUE(depth >= 20 && depth <= 100) << file;
        }
        if (p->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_REMUX) {
            ASSERT_NE(p->GetOptions(), nullptr) << file;
            // Only the lowest bit is tested: 1 and 3 pass, 0 and 2 fail.
            EXPECT_EQ(p->GetOptions()->GetInt("lossless") & 1, 1) << file;
        }
        // Every codec the profile names, chosen or offered, has an encoder here.
        if (p->GetFormat()->GetProfileType() != AVBased::PROFILE_TYPE_REMUX) {
            // The chosen codec is added to the offered ones because it need not be among them.
            // Video is skipped for profiles that have none.
            std::vector<std::string> codecs = choiceItems(p->GetAudioCodecChoices());
            codecs.push_back(p->GetAudio()->GetCodec());
            if (p->GetVideo()) {
                for (const std::string& c : choiceItems(p->GetVideoCodecChoices())) {
                    codecs.push_back(c);
                }
                codecs.push_back(p->GetVideo()->GetCodec());
            }
            for (const std::string& codec : codecs) {
                EXPECT_FALSE(presvikprobe::encoderFor(codec).empty())
                    << file << " names \"" << codec << "\"";
            }
        }
    }
}

// For each profile except remux ones, tries the settings fitted to two sources first, then the
// offered values combined as the profile lists them.
TEST_F(InstalledLibrary, EncodersOpenWithEveryProfilesSettings) {
    EngineHandles::DevicePtr device(CreateDeviceProfile());
    ASSERT_TRUE(device);
    for (const std::string& file : profileFiles()) {
        ProfilePtr original = loadProfile(file);
        ASSERT_TRUE(original);
        if (original->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_REMUX) {
            continue;
        }
        Opened opened;
        for (const AVBased::TaskMediaInfo& source : {hdSource(9000000), smallSource()}) {
            // FitProfile works on the profile it is given, so each source gets its own clone and
            // the original keeps its offered values for the checks further down.
            ProfilePtr p(original->Clone());
            ASSERT_TRUE(device->FitProfile(&source, p.get())) << file << ": " << lastErrorMessage();
            AVBased::IProfileAudio* a = p->GetAudio();
            const std::string audio = a->GetCodec();
            // The fitted values are concrete.
            EXPECT_GT(a->GetSampleRate(), 0) << file;
            EXPECT_GT(a->GetChannels(), 0) << file;
            opened.check(presvikprobe::openAudioEncoder(audio, a->GetSampleRate(), a->GetChannels(),
                                                        a->GetBitrate()),
                         "fitted " + audio + " " + std::to_string(a->GetSampleRate()) + " Hz " +
                             std::to_string(a->GetChannels()) + " ch " +
                             std::to_string(a->GetBitrate()));
            if (AVBased::IProfileVideo* v = p->GetVideo()) {
                EXPECT_GT(v->GetWidth(), 0) << file;
                EXPECT_GT(v->GetHeight(), 0) << file;
                EXPECT_GT(v->GetFrameRate(), 0) << file;
                // Values up to 3 are not taken as a rate and go to the encoder as 0: 1500 stays
                // 1500, 2 becomes 0.
                const int kbps = v->GetBitrate() > 3 ? v->GetBitrate() : 0;
                // Every offered video codec takes the fitted picture.
                for (const std::string& codec : choiceItems(p->GetVideoCodecChoices())) {
                    opened.check(presvikprobe::openVideoEncoder(
                                     codec, v->GetWidth(), v->GetHeight(), v->GetFrameRate(), kbps),
                                 "fitted " + describeVideo(codec, v->GetWidth(), v->GetHeight(),
                                                           v->GetFrameRate(), kbps));
                }
            }
        }

        // Every offered sample rate works with every offered audio codec at
        // some offered bit rate.
        AVBased::IProfile* p = original.get();
        const std::vector<std::string> channelItems = choiceItems(p->GetChannelChoices());
        // Stereo when the list has an item that is exactly "2", otherwise mono: "1,2,6" gives 2
        // and "1" gives 1.
        const int channels =
            std::find(channelItems.begin(), channelItems.end(), "2") != channelItems.end() ? 2 : 1;
        const std::string bitrates = p->GetAudioBitrateChoices()->GetValues();
        for (const std::string& codec : choiceItems(p->GetAudioCodecChoices())) {
            for (const std::string& rateText : choiceItems(p->GetSampleRateChoices())) {
                const int rate = std::stoi(rateText);
                // Narrows the offered bit rates to those usable with this codec, sample rate and
                // channel count. Null means the call failed, while an empty string means that
                // nothing is left.
                const char* allowed =
                    device->GetAudioBitrates(codec.c_str(), rate, channels, bitrates.c_str());
                ASSERT_NE(allowed, nullptr) << file << " " << codec << ": " << lastErrorMessage();
                int bps = 0;
                for (const std::string& item : split(allowed)) {
                    double value = 0;
                    // Takes the first real rate and passes over words and values up to 3, so
                    // "0,96000,128000" gives 96000.
                    if (isNumber(item, &value) && value > 3) {
                        bps = static_cast<int>(value);
                        break;
                    }
                }
                // Rates were offered but none survived for this pair, so it is recorded without
                // trying an encoder. A profile that offers no rates at all goes on with 0 instead.
                if (!bitrates.empty() && bps == 0 && std::string(allowed).empty()) {
                    opened.failures += "  " + codec + " at " + rateText + " Hz: no offered rate\n";
                    continue;
                }
                opened.check(presvikprobe::openAudioEncoder(codec, rate, channels, bps),
                             "offered " + codec + " " + rateText + " Hz " +
                                 std::to_string(channels) + " ch " + std::to_string(bps));
            }
        }

        // Every offered size and frame rate works with the profile's own codec.
        if (AVBased::IProfileVideo* v = p->GetVideo()) {
            const std::string codec = v->GetCodec();
            // A profile may leave its frame rate unset, but the encoder needs a concrete one to
            // try the sizes with.
            const double fps = v->GetFrameRate() > 0 ? v->GetFrameRate() : 25.0;
            for (const std::string& item : choiceItems(p->GetSizeChoices())) {
                // Sizes are written as width*height: in "1280*720" the star is at position 4,
                // giving 1280 and 720. Items without a star are not sizes and are passed over.
                const size_t star = item.find('*');
                if (star == std::string::npos) {
                    continue;
                }
                const int w = std::stoi(item.substr(0, star));
                const int h = std::stoi(item.substr(star + 1));
                opened.check(presvikprobe::openVideoEncoder(codec, w, h, fps, 0),
                             "offered " + describeVideo(codec, w, h, fps, 0));
            }
            // Width and height fall back separately, so the frame rates can be tried even when the
            // profile fixes no picture size.
            const int w = v->GetWidth() > 0 ? v->GetWidth() : 640;
            const int h = v->GetHeight() > 0 ? v->GetHeight() : 480;
            for (const std::string& item : choiceItems(p->GetFrameRateChoices())) {
                double rate = 0;
                if (!isNumber(item, &rate)) {
                    continue;
                }
                opened.check(presvikprobe::openVideoEncoder(codec, w, h, rate, 0),
                             "offered " + describeVideo(codec, w, h, rate, 0));
            }
        }
        // Not fatal, so the walk goes on and each file with failures gets its own report.
        EXPECT_TRUE(opened.failures.empty()) << file << " does not open:\n" << opened.failures;
    }
}
