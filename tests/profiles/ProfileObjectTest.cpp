// The profile objects of libpresvik.so: values, choice lists, options,
// clones, tracks and the single-profile file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "AVBased/avbase_types.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"

using namespace ProfileTestKit;

namespace {

// A profile with every kind of value set through the interfaces, texts that
// need escaping included.
ProfilePtr richProfile(const TestSupport::TempDir& dir) {
    // The Options element is what makes GetOptions return an object further down. A profile
    // without it returns null there until CreateOptions succeeds, and this function never calls
    // CreateOptions.
    const std::string extra = "  <Options><Option Key=\"lossless\" Value=\"5\"/></Options>\n";
    // These lists go in beside the AudioCodec list that profileXml writes into every file.
    // GetDefaultIndex returns the Default number as it is written, so Size gives 2.
    const std::string choices =
        "    <Choice Key=\"VideoCodec\" Values=\"h264,mpeg4\" Default=\"1\"/>\n"
        "    <Choice Key=\"FourCC\" Values=\"H264,FMP4\" Default=\"1\"/>\n"
        "    <Choice Key=\"Size\" Values=\"original,auto,1920*1080\" Default=\"2\"/>\n"
        "    <Choice Key=\"3DDepth\" Values=\"20,50,100\" Default=\"1\"/>\n";
    ProfilePtr p =
        loadProfile(dir.write("rich.xml", profileXml(10001001, "Rich", 0, true, extra, choices)));
    // The ASSERT macros contain a plain return and cannot be used in a function that returns a
    // value. The failure is recorded here, null goes back to the test, and the test has to assert
    // on it before using the profile.
    EXPECT_TRUE(p);
    if (!p) {
        return p;
    }
    AVBased::IProfileInfo* info = p->GetInfo();
    // The markup characters, the quotes, the line break and two three-byte UTF-8 characters must
    // all come back unchanged from a saved file, because the round-trip test compares the whole
    // name.
    EXPECT_TRUE(
        info->SetName("Name with <tags> & \"quotes\"\nand a line \xe4\xb8\xad\xe6\x96\x87"));
    // Trimming on save or load would change the described text, where the comment stands between
    // two slashes with its blanks intact.
    EXPECT_TRUE(info->SetComment("  leading and trailing blanks  "));
    EXPECT_TRUE(info->SetID(12345));
    EXPECT_TRUE(info->SetBaseID(10001001));
    EXPECT_TRUE(p->GetFormat()->SetExporter("FFExporter"));
    EXPECT_TRUE(p->GetFormat()->SetStreamKind(3));
    EXPECT_TRUE(p->GetFormat()->SetProfileType(4));
    EXPECT_TRUE(p->SetMode(2));
    AVBased::IProfileVideo* video = p->GetVideo();
    EXPECT_TRUE(video->SetCodec("mpeg4"));
    EXPECT_TRUE(video->SetFourCC("FMP4"));
    EXPECT_TRUE(video->SetWidth(-1));
    EXPECT_TRUE(video->SetHeight(-1));
    // This rate is 29.97002997..., which has no short decimal form. A file that stored it with too
    // few digits would load as a different double.
    EXPECT_TRUE(video->SetFrameRate(30000.0 / 1001.0));
    EXPECT_TRUE(video->SetBitrate(3));
    AVBased::IProfileAudio* audio = p->GetAudio();
    EXPECT_TRUE(audio->SetCodec("ac3"));
    EXPECT_TRUE(audio->SetBitrate(448000));
    EXPECT_TRUE(audio->SetSampleRate(48000));
    EXPECT_TRUE(audio->SetChannels(6));
    AVBased::IProfileOptions* options = p->GetOptions();
    EXPECT_TRUE(options->SetInt("use_org_video_aspect", 1));
    // The product is 6442450944, which is beyond 32 bits, so passing the value through an int
    // anywhere would show up as a difference.
    EXPECT_TRUE(options->SetDouble("ExportPerFileSize", 4294967296.0 * 1.5));
    EXPECT_TRUE(options->SetString("vfw_state", "AAEC/w=="));
    // GetInterface returns an untyped pointer, so the cast is right only as long as this key
    // stands for the multi-track interface.
    auto* tracks = static_cast<AVBased::IMultiTrackProfile*>(p->GetInterface("mprofileinterface"));
    EXPECT_NE(tracks, nullptr);
    AVBased::StreamInfo stream;
    stream.codec = strdup("aac");
    stream.language = strdup("eng");
    stream.id = 2;
    stream.sampleRate = 48000;
    stream.channels = 2;
    stream.bitRate = 192000;
    stream.flags = AVBased::StreamInfo::STREAM_FLAG_COPY;
    // Exactly four characters are copied, without a terminating zero, so the field must not be
    // read as a C string on the strength of this line.
    std::memcpy(stream.fourcc, "mp4a", 4);
    stream.frameRate = AVBased::MakeFrameRate(30000, 1001);
    EXPECT_TRUE(tracks->AddStream(-1, &stream, AVBased::STREAM_TYPE_AUDIO));
    AVBased::MovieInfo movie;
    movie.name = strdup("Title 1");
    movie.id = 7;
    // streamCount has to match the length of the array allocated on the next line, here 1.
    movie.streamCount = 1;
    movie.streams = new AVBased::StreamInfo[1];
    movie.streams[0].CopyStreamInfo(&stream);
    EXPECT_TRUE(tracks->SetSourceMovie(&movie));
    return p;
}

// levels nested elements, opened and never closed.
std::string deepText(int levels) {
    // For example, two levels give "<Info><Info>". Each level adds six characters, so the 300000
    // levels used below make a text of 1.8 million characters.
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "<Info>";
    }
    return text;
}

}  // namespace

// A profile that was never loaded answers with empty texts, zeros and empty lists rather than null
// pointers. Options are the exception: they are null until CreateOptions accepts its argument.
TEST(ProfileObject, NewProfileIsEmptyWithVideoAndNoOptions) {
    ProfilePtr p = newProfile();
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->GetInfo()->GetName(), "");
    EXPECT_EQ(p->GetInfo()->GetID(), 0);
    EXPECT_NE(p->GetAudio(), nullptr);
    EXPECT_NE(p->GetVideo(), nullptr);
    EXPECT_EQ(p->GetOptions(), nullptr);
    EXPECT_STREQ(p->GetSizeChoices()->GetValues(), "");
    // An empty list has no entry to point at, and -1 says so, since 0 would be a valid position.
    EXPECT_EQ(p->GetSizeChoices()->GetDefaultIndex(), -1);

    EXPECT_FALSE(p->CreateOptions(1));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_PARAM);
    // The successful call must also clear the error left by the refused one, which the next check
    // confirms.
    EXPECT_TRUE(p->CreateOptions(2));
    EXPECT_EQ(lastErrorCode(), 0);
    ASSERT_NE(p->GetOptions(), nullptr);
    // Reading a key that was never set is no error: it gives an empty text, or 0 when asked for as
    // a number.
    EXPECT_STREQ(p->GetOptions()->GetString("lossless"), "");
    EXPECT_EQ(p->GetOptions()->GetInt("lossless"), 0);
}

// The description of the original is taken once and then compared with the loaded copy, with the
// clone, and with the original again after the clone was changed. A value that describeProfile
// does not print is not covered by these comparisons.
TEST(ProfileObject, SaveLoadAndCloneKeepEveryValue) {
    TestSupport::TempDir dir;
    ProfilePtr p = richProfile(dir);
    ASSERT_TRUE(p);
    const std::string before = describeProfile(p.get());

    const std::string path = dir.file("saved.xml");
    ASSERT_TRUE(p->Save(path.c_str())) << lastErrorMessage();
    ProfilePtr loaded = loadProfile(path);
    ASSERT_TRUE(loaded) << lastErrorMessage();
    EXPECT_EQ(describeProfile(loaded.get()), before);

    // Saving what was loaded writes the same file again.
    const std::string again = dir.file("again.xml");
    ASSERT_TRUE(loaded->Save(again.c_str()));
    EXPECT_EQ(TestSupport::readFile(again), TestSupport::readFile(path));

    // Clone returns a raw pointer that the caller owns, so it goes straight into a ProfilePtr.
    ProfilePtr clone(p->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(describeProfile(clone.get()), before);
    // The clone is independent of its original.
    clone->GetVideo()->SetBitrate(999);
    // The original holds 5 for this key from its file. If both profiles shared one options object,
    // the last comparison with the original would see 0 instead.
    clone->GetOptions()->SetInt("lossless", 0);
    auto* tracks =
        static_cast<AVBased::IMultiTrackProfile*>(clone->GetInterface("mprofileinterface"));
    AVBased::StreamInfo video;
    // The clone now has two tracks with the video one in front, while the original must still
    // describe its single audio track.
    ASSERT_TRUE(tracks->AddStream(0, &video, AVBased::STREAM_TYPE_VIDEO));
    EXPECT_EQ(describeProfile(p.get()), before);
    // The comparison is exact: the getter must return the very double that was set, with no
    // rounding on the way.
    EXPECT_EQ(p->GetVideo()->GetFrameRate(), 30000.0 / 1001.0);
    EXPECT_DOUBLE_EQ(p->GetOptions()->GetDouble("ExportPerFileSize"), 4294967296.0 * 1.5);
    EXPECT_EQ(p->GetOptions()->GetInt("use_org_video_aspect"), 1);
    // An option can be read in another type than it was set in: the number 1 given to SetInt comes
    // back as the text "1".
    EXPECT_STREQ(p->GetOptions()->GetString("use_org_video_aspect"), "1");
}

// Two ownership rules are at work. The getters named after a list return one object that belongs
// to the profile, and Release on it changes nothing. GetChoicesByKey makes a new object on each
// call, which the caller releases.
TEST(ProfileObject, ChoiceListsAreLentOrOwned) {
    TestSupport::TempDir dir;
    ProfilePtr p = richProfile(dir);
    ASSERT_TRUE(p);
    AVBased::IProfileChoices* sizes = p->GetSizeChoices();
    EXPECT_STREQ(sizes->GetValues(), "original,auto,1920*1080");
    EXPECT_EQ(sizes->GetDefaultIndex(), 2);
    EXPECT_EQ(p->GetSizeChoices(), sizes);
    sizes->Release();  // lent lists stay
    EXPECT_STREQ(p->GetSizeChoices()->GetValues(), "original,auto,1920*1080");

    AVBased::IProfileChoices* fourcc = p->GetChoicesByKey("FourCC");
    ASSERT_NE(fourcc, nullptr);
    EXPECT_STREQ(fourcc->GetValues(), "H264,FMP4");
    EXPECT_NE(p->GetChoicesByKey("FourCC"), fourcc);  // each call makes its own
    fourcc->Release();
    EXPECT_EQ(p->GetChoicesByKey("NoSuchList"), nullptr);
    EXPECT_EQ(lastErrorCode(), ERR_NOT_FOUND);

    // A lent list follows a reload of its profile and keeps its address.
    ASSERT_TRUE(p->Load(dir.write("plain.xml", profileXml(1, "Plain")).c_str()));
    // The pointer was taken before the reload, so code that holds on to a lent list sees the new
    // contents without asking again. The list is empty now because the plain file has no Size
    // entry.
    EXPECT_EQ(p->GetSizeChoices(), sizes);
    EXPECT_STREQ(sizes->GetValues(), "");
    EXPECT_STREQ(p->GetAudioCodecChoices()->GetValues(), "aac,mp3");
}

// The cases run in order on one profile, and accepted values stay set. The checks after the loop
// read those leftovers to prove that a refused call changed nothing.
TEST(ProfileObject, SettersRefuseImpossibleValues) {
    ProfilePtr p = newProfile();
    AVBased::IProfileVideo* video = p->GetVideo();
    AVBased::IProfileAudio* audio = p->GetAudio();
    struct Case {
        const char* what;
        std::function<bool()> call;
        int code;  // 0: accepted
    };
    // For width and frame rate -1 means automatic and is taken, while other negative numbers are
    // refused. NaN needs its own check in a setter, since each ordered comparison with it is false
    // and a plain "less than 0" test would let it through. Stream kind 4 comes last because it
    // takes the video side away from GetVideo.
    const std::vector<Case> cases = {
        {"width -1", [&] { return video->SetWidth(-1); }, 0},
        {"width -2", [&] { return video->SetWidth(-2); }, ERR_BAD_PARAM},
        {"height 0", [&] { return video->SetHeight(0); }, 0},
        {"frame rate -1", [&] { return video->SetFrameRate(-1); }, 0},
        {"frame rate -0.5", [&] { return video->SetFrameRate(-0.5); }, ERR_BAD_PARAM},
        {"frame rate NaN", [&] { return video->SetFrameRate(std::nan("")); }, ERR_BAD_PARAM},
        {"bitrate 3", [&] { return video->SetBitrate(3); }, 0},
        {"bitrate -7", [&] { return video->SetBitrate(-7); }, ERR_BAD_PARAM},
        {"codec null", [&] { return video->SetCodec(nullptr); }, ERR_BAD_POINTER},
        {"audio rate -3", [&] { return audio->SetSampleRate(-3); }, ERR_BAD_PARAM},
        {"channels -2", [&] { return audio->SetChannels(-2); }, ERR_BAD_PARAM},
        {"stream kind 5", [&] { return p->GetFormat()->SetStreamKind(5); }, ERR_BAD_PARAM},
        {"profile type 2", [&] { return p->GetFormat()->SetProfileType(2); }, ERR_BAD_PARAM},
        {"profile type 8", [&] { return p->GetFormat()->SetProfileType(8); }, 0},
        {"name null", [&] { return p->GetInfo()->SetName(nullptr); }, ERR_BAD_POINTER},
        {"stream kind 4", [&] { return p->GetFormat()->SetStreamKind(4); }, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.code == 0) << c.what;
        // Accepted calls are checked too: they must set the code back to 0, or the error of the
        // case before would still be reported.
        EXPECT_EQ(lastErrorCode(), c.code) << c.what;
    }
    // Width -1 was set first and -2 was refused after it, so -1 must still be there. The same
    // holds for frame rate -1 after -0.5 and NaN, and for bitrate 3 after -7.
    EXPECT_EQ(video->GetWidth(), -1);
    EXPECT_EQ(video->GetFrameRate(), -1);
    EXPECT_EQ(video->GetBitrate(), 3);
    EXPECT_EQ(p->GetFormat()->GetProfileType(), 8);
    // Subtitle-only output has no video side.
    EXPECT_EQ(p->GetFormat()->GetStreamKind(), 4);
    EXPECT_EQ(p->GetVideo(), nullptr);

    ASSERT_TRUE(p->CreateOptions(2));
    EXPECT_FALSE(p->GetOptions()->SetInt("", 1));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_PARAM);
    EXPECT_FALSE(p->GetOptions()->SetDouble("ExportPerFileSize", INFINITY));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_PARAM);
    // SetString does not check whether the text is a number. The text is kept, and the numeric
    // getters answer 0 for it.
    EXPECT_TRUE(p->GetOptions()->SetString("lossless", "seven"));
    EXPECT_EQ(p->GetOptions()->GetInt("lossless"), 0);
    EXPECT_EQ(p->GetOptions()->GetDouble("lossless"), 0.0);
}

TEST(ProfileObject, AudioOnlyProfilesHaveNoVideo) {
    TestSupport::TempDir dir;
    ProfilePtr p = loadProfile(dir.write("mp3.xml", profileXml(10001101, "MP3", 0, false)));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFormat()->GetStreamKind(), 1);
    EXPECT_EQ(p->GetVideo(), nullptr);
    const std::string path = dir.file("resaved.xml");
    ASSERT_TRUE(p->Save(path.c_str()));
    // The search runs over the raw text, so even an empty Video element in the saved file would
    // fail the test.
    EXPECT_EQ(TestSupport::readFile(path).find("<Video"), std::string::npos);
    ProfilePtr back = loadProfile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(describeProfile(back.get()), describeProfile(p.get()));
}

TEST(ProfileObject, MultiTrackInterface) {
    ProfilePtr p = newProfile();
    auto* tracks = static_cast<AVBased::IMultiTrackProfile*>(p->GetInterface("mprofileinterface"));
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(p->GetInterface("IUnknownThing"), nullptr);
    EXPECT_EQ(lastErrorCode(), ERR_NO_INTERFACE);

    AVBased::StreamInfo a, b, c;
    a.id = 1;
    b.id = 2;
    c.id = 3;
    // Index -1 appends. After the first two calls the order is a, c, and inserting b at index 1
    // moves c back, which gives the ids 1, 2, 3.
    EXPECT_TRUE(tracks->AddStream(-1, &a, AVBased::STREAM_TYPE_AUDIO));
    EXPECT_TRUE(tracks->AddStream(-1, &c, AVBased::STREAM_TYPE_SUBTITLE));
    EXPECT_TRUE(tracks->AddStream(1, &b, AVBased::STREAM_TYPE_AUDIO));
    EXPECT_FALSE(tracks->AddStream(4, &b, AVBased::STREAM_TYPE_AUDIO));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_INDEX);
    EXPECT_FALSE(tracks->AddStream(-1, &b, 9));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_PARAM);
    EXPECT_FALSE(tracks->AddStream(-1, nullptr, 1));
    // Still three entries: none of the three refused calls above may have added anything.
    ASSERT_EQ(tracks->GetStreamCount(), 3);
    EXPECT_EQ(tracks->GetStream(0)->id, 1);
    EXPECT_EQ(tracks->GetStream(1)->id, 2);
    EXPECT_EQ(tracks->GetStream(2)->id, 3);
    // The type comes from the argument of AddStream, as c itself was never given one here.
    EXPECT_EQ(tracks->GetStream(2)->type, AVBased::STREAM_TYPE_SUBTITLE);
    EXPECT_EQ(tracks->GetStream(3), nullptr);
    EXPECT_EQ(tracks->GetSourceMovie(), nullptr);
}

// Load is all or nothing. Whatever goes wrong, from a missing file to a bad number deep inside,
// the values loaded earlier must still be there in full.
TEST(ProfileObject, UnreadableFilesLeaveTheProfileAsItWas) {
    TestSupport::TempDir dir;
    ProfilePtr p = loadProfile(dir.write("good.xml", profileXml(5, "Good")));
    ASSERT_TRUE(p);
    const std::string before = describeProfile(p.get());
    struct Case {
        std::string name;
        std::string text;  // "" : the file does not exist
        int code;
    };
    // The file named empty.xml holds one blank, because an empty text here means that no file is
    // written. In number.xml the ID starts with valid digits, so it is refused only if the whole
    // text has to be a number.
    const std::vector<Case> cases = {
        {"missing.xml", "", ERR_NOT_FOUND},
        {"broken.xml", "<Profile Version=\"1\"><Info", ERR_PROFILE_XML_UNREADABLE},
        {"empty.xml", " ", ERR_PROFILE_XML_UNREADABLE},
        {"root.xml", "<ProfileLib/>", ERR_PROFILE_XML_UNREADABLE},
        {"version.xml", "<Profile Version=\"9\"/>", ERR_PROFILE_XML_UNREADABLE},
        {"noinfo.xml", "<Profile Version=\"1\"><Format/><Audio/></Profile>",
         ERR_PROFILE_XML_UNREADABLE},
        {"number.xml", "<Profile Version=\"1\"><Info ID=\"12x\"/><Format/><Audio/></Profile>",
         ERR_PROFILE_XML_UNREADABLE},
        {"rate.xml",
         "<Profile Version=\"1\"><Info/><Format/><Audio/><Video FrameRate=\"nan\"/></Profile>",
         ERR_PROFILE_XML_UNREADABLE},
        // Too deep for TinyXML's recursion: refused before it parses.
        {"deep.xml", "<Profile Version=\"1\">" + deepText(300000), ERR_PROFILE_XML_UNREADABLE},
    };
    for (const Case& c : cases) {
        // dir.file only builds the path, whereas dir.write also creates the file.
        const std::string path = c.text.empty() ? dir.file(c.name) : dir.write(c.name, c.text);
        EXPECT_FALSE(p->Load(path.c_str())) << c.name;
        EXPECT_EQ(lastErrorCode(), c.code) << c.name << ": " << lastErrorMessage();
        // The text of deep.xml never closes its elements, so it would fail with the same code as
        // any broken file. Only the message proves that the depth limit stopped it.
        if (c.name == "deep.xml") {
            EXPECT_NE(lastErrorMessage().find("nest more than 256 levels deep"), std::string::npos)
                << lastErrorMessage();
        }
        EXPECT_EQ(describeProfile(p.get()), before) << c.name;
    }
    EXPECT_FALSE(p->Load(nullptr));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_POINTER);
}

// A profile file is refused when it asks for what no profile may hold: a
// frame rate, size or bitrate beyond the editors' limits (the converter
// would work without end or hand raw values to its filters), or an
// extension that is a path (the output would leave its folder). The limits
// themselves and the codes are taken.
TEST(ProfileObject, FilesAskingForWhatNoProfileMayHoldAreRefused) {
    TestSupport::TempDir dir;
    // The cases replace attributes in this text, so each from string must match what profileXml
    // writes, character for character. Bitrate="2000" matches the video bitrate alone, as the
    // audio one is 128000.
    const std::string good = profileXml(10001001, "MP4");
    ProfilePtr p = loadProfile(dir.write("good.xml", good));
    ASSERT_TRUE(p);
    const std::string before = describeProfile(p.get());
    struct Case {
        const char* from;
        const char* to;
        // "" : taken; otherwise the end of the reason.
        const char* refusal;
    };
    // Limits are tested from both sides: 120 frames per second is taken and 120.5 refused, a
    // bitrate of 50000 is taken and 50001 refused.
    const std::vector<Case> cases = {
        {"FrameRate=\"25\"", "FrameRate=\"100000\"",
         "Video/FrameRate = 100000 is out of range (0 to 120 frames per second, or -1 for "
         "automatic)"},
        {"FrameRate=\"25\"", "FrameRate=\"120.5\"", "Video/FrameRate = 120.5 is out of range"},
        {"FrameRate=\"25\"", "FrameRate=\"-0.5\"", "Video/FrameRate = -0.5 is out of range"},
        {"Width=\"1280\"", "Width=\"100000\"",
         "Video/Width = 100000 is out of range (0 to 5000 pixels, or -1 for automatic)"},
        {"Height=\"720\"", "Height=\"100000\"", "Video/Height = 100000 is out of range"},
        {"Height=\"720\"", "Height=\"-5\"", "Video/Height = -5 is out of range"},
        {"Bitrate=\"2000\"", "Bitrate=\"50001\"",
         "Video/Bitrate = 50001 is out of range (0 to 50000 kbit/s, or -1 for automatic)"},
        {"Extension=\".mp4\"", "Extension=\"/../x.mp4\"",
         "Format/Extension = \"/../x.mp4\" is no file name extension (a dot and up to 15 "
         "letters or digits)"},
        {"Extension=\".mp4\"", "Extension=\".mp4/..\"", "is no file name extension"},
        {"Extension=\".mp4\"", "Extension=\"mp4\"", "is no file name extension"},
        {"Extension=\".mp4\"", "Extension=\".\"", "is no file name extension"},
        // The longest extension taken is a dot and 15 characters.
        {"Extension=\".mp4\"", "Extension=\".abcdefghij_1234-\"", "is no file name extension"},
        {"FrameRate=\"25\"", "FrameRate=\"120\"", ""},
        {"FrameRate=\"25\"", "FrameRate=\"-1\"", ""},
        {"FrameRate=\"25\"", "FrameRate=\"29.97\"", ""},
        {"Width=\"1280\"", "Width=\"5000\"", ""},
        {"Width=\"1280\"", "Width=\"-1\"", ""},
        {"Bitrate=\"2000\"", "Bitrate=\"50000\"", ""},
        {"Extension=\".mp4\"", "Extension=\".m2ts\"", ""},
        {"Extension=\".mp4\"", "Extension=\".abcdefghij_1234\"", ""},
        {"Extension=\".mp4\"", "Extension=\".*\"", ""},
        {"Extension=\".mp4\"", "Extension=\"\"", ""},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // Without this stop, a changed profileXml would make replace throw std::out_of_range
        // instead of naming the attribute that was not found.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        const std::string path = dir.write("changed.xml", text);
        // A file that is taken replaces the contents of p. The good file is loaded again so that
        // later refusals can be compared with before.
        if (*c.refusal == '\0') {
            EXPECT_TRUE(p->Load(path.c_str())) << c.to << ": " << lastErrorMessage();
            ASSERT_TRUE(p->Load(dir.file("good.xml").c_str()));
            continue;
        }
        EXPECT_FALSE(p->Load(path.c_str())) << c.to;
        EXPECT_EQ(lastErrorCode(), ERR_PROFILE_XML_UNREADABLE) << c.to;
        const std::string message = lastErrorMessage();
        // Finding the prefix at position 0 means that the message starts with it. The reason is
        // then looked for anywhere in the message, so a case may give just part of it.
        EXPECT_EQ(message.rfind("Profile file " + path + " is refused: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
        EXPECT_EQ(describeProfile(p.get()), before) << c.to;
    }
}

TEST(ProfileObject, FailedSaveKeepsTheOldFile) {
    TestSupport::TempDir dir;
    ProfilePtr p = loadProfile(dir.write("p.xml", profileXml(5, "Old")));
    ASSERT_TRUE(p);
    // Save does not create missing folders; it fails with a system call error.
    EXPECT_FALSE(p->Save(dir.file("no/such/folder/p.xml").c_str()));
    EXPECT_EQ(lastErrorCode(), ERR_SYSTEM_CALL);

    // A file in a folder the user cannot write to stays as it was.
    const std::string folder = dir.mkdir("locked");
    const std::string path = dir.write("locked/p.xml", profileXml(5, "Old"));
    const std::string original = TestSupport::readFile(path);
    // The other user needs to reach the folder and own the file, so that the locked folder is the
    // one thing in the way of the save.
    TestSupport::giveToUnprivileged(dir.path());
    TestSupport::giveToUnprivileged(path);
    ::chmod(folder.c_str(), 0555);
    p->GetInfo()->SetName("New");
    // The child run passes only if loading and renaming work and the save then fails with the
    // system call code, so a failure at an earlier step is not mistaken for the expected one. Root
    // is not bound by the folder's permission bits, hence the switch to an unprivileged user.
    const TestSupport::Unprivileged outcome = TestSupport::runUnprivileged([&] {
        ProfilePtr mine = loadProfile(path);
        return mine && mine->GetInfo()->SetName("New") && !mine->Save(path.c_str()) &&
               lastErrorCode() == ERR_SYSTEM_CALL;
    });
    // GTEST_SKIP returns from the test, so the file comparison at the end is made only when the
    // save was really tried.
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user to run as";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
    EXPECT_EQ(TestSupport::readFile(path), original);
}
