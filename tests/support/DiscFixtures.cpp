/*
 * Builds small DVD-Video discs for tests by running ffmpeg, spumux, dvdauthor, convert and
 * genisoimage, and alters disc files byte by byte for the damaged cases. The clip builders return
 * shell command lines and the description builders return XML; an author step writes the XML into
 * a work folder and runs the commands there. Products pass through madeOnce, which names a folder
 * after a hash of the recipe text, so a later call or process finds it ready. The image builders
 * start from dvdFolder's disc, apart from the one without video. Builders return "" on failure.
 * The functions that lengthen, truncate or mark files change them in place, so they belong on a
 * copy.
 */
#include "DiscFixtures.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "CountedPictures.h"
#include "TestSupport.h"

namespace DiscFixtures {
namespace {

namespace fs = std::filesystem;

// The spumux description of one subpicture stream showing image (until
// `end`, "hh:mm:ss.cc").
std::string spumuxXml(const std::string& image, const std::string& end = "00:00:08.50") {
    // The image is a bare file name: spumux finds it because it is started after a cd into the
    // work folder.
    return "<subpictures format=\"NTSC\"><stream><spu start=\"00:00:00.50\" "
           "end=\"" +
           end + "\" image=\"" + image + "\"/></stream></subpictures>\n";
}

// Titles 1 and 2 share the first title set and so its two audio and two subpicture languages, and
// title 3 sits alone in the second with German audio. The vob names must be those author writes,
// and dest "disc" is the folder that dvdFolder appends to the work path.
const char* const kDvdauthorXml =
    "<dvdauthor dest=\"disc\">\n"
    " <vmgm/>\n"
    " <titleset><titles>\n"
    "  <video format=\"ntsc\" aspect=\"4:3\"/>\n"
    "  <audio lang=\"en\"/><audio lang=\"fr\"/>\n"
    "  <subpicture lang=\"en\"/><subpicture lang=\"fr\"/>\n"
    "  <pgc><vob file=\"title1.mpg\" chapters=\"0,3,6\"/></pgc>\n"
    "  <pgc><vob file=\"title2.mpg\"/></pgc>\n"
    " </titles></titleset>\n"
    " <titleset><titles>\n"
    "  <video format=\"ntsc\" aspect=\"4:3\"/>\n"
    "  <audio lang=\"de\"/>\n"
    "  <pgc><vob file=\"title3.mpg\"/></pgc>\n"
    " </titles></titleset>\n"
    "</dvdauthor>\n";

// Keeps spaces and shell characters in a path literal. The path itself must hold no single quote,
// which would end the quoting early.
std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// Always the first input of the command, so its video is stream 0:v in the maps. The space at the
// end separates it from the option appended next.
const char* const kBackground = "-f lavfi -i color=c=0x203050:s=352x240:r=30000/1001 ";
const char* const kVideoCodec =
    "-c:v mpeg2video -b:v 800k -maxrate 2000k -bufsize 1835k -g 15 -bf 2 -aspect 4:3 "
    "-pix_fmt yuv420p ";

// Input 0 is the picture, inputs 1 and 2 the tones. The maps fix the order of the audio streams:
// 440 Hz in stereo first, 1000 Hz in mono second, matching the order of the languages in the XML.
// The lavfi sources have no end of their own, so -t sets the length.
std::string twoToneClip(double seconds, const std::string& out) {
    return std::string("ffmpeg -nostdin -v error -y ") + kBackground +
           "-f lavfi -i sine=frequency=440:sample_rate=48000 "
           "-f lavfi -i sine=frequency=1000:sample_rate=48000 -t " +
           std::to_string(seconds) + " -map 0:v -map 1:a -map 2:a " + kVideoCodec +
           "-c:a ac3 -b:a 448k -ac:a:0 2 -ac:a:1 1 -f dvd " + quoted(out);
}

// One picture and one tone need no -map: ffmpeg picks one video and one audio stream by itself.
std::string germanClip(const std::string& out) {
    return std::string("ffmpeg -nostdin -v error -y ") + kBackground +
           "-f lavfi -i sine=frequency=660:sample_rate=48000 -t " + std::to_string(kTitle3Length) +
           " " + kVideoCodec + "-c:a ac3 -b:a 128k -ac 1 -f dvd " + quoted(out);
}

// This text is only hashed, not run: it joins the commands and descriptions that author uses, so
// that changing one of them gives the product a new name. The same file names as in author keep
// the two in step.
const std::string& recipe() {
    static const std::string text =
        twoToneClip(kTitle1Length, "plain1.mpg") + twoToneClip(kTitle2Length, "title2.mpg") +
        germanClip("title3.mpg") + kDvdauthorXml + spumuxXml("en.png") + spumuxXml("fr.png");
    return text;
}

fs::path mediaFolder() {
    return TestSupport::sharedMediaFolder();
}

// The stream is a temporary, closed at the end of the statement, so the content is flushed before
// a tool started next reads the file.
void write(const fs::path& path, const std::string& content) {
    std::ofstream(path) << content;
}

// The image of one subpicture: a white box on a transparent 720x480 picture.
std::string boxImage(const fs::path& work, const char* name, const Box& box) {
    // The box in the 720x480 picture of the standard.
    const int x = box.x * 720 / kVideoWidth;
    // Multiplying before dividing keeps the integer division from losing more than a fraction:
    // with a video 240 lines high, y = 50 becomes 50 * 480 / 240 = 100.
    const int y = box.y * 480 / kVideoHeight;
    const int w = box.w * 720 / kVideoWidth;
    const int h = box.h * 480 / kVideoHeight;
    const std::string path = (work / name).string();
    // convert draws both corners inclusively, hence the - 1: a box at x = 100 that is 40 wide ends
    // at 139. PNG8 without dithering keeps the picture to a small palette.
    run("convert -size 720x480 xc:none -fill white -draw 'rectangle " + std::to_string(x) + "," +
        std::to_string(y) + " " + std::to_string(x + w - 1) + "," + std::to_string(y + h - 1) +
        "' +dither PNG8:" + quoted(path));
    return path;
}

// Subpicture 1 is German on stream 1, subpicture 2 Spanish on stream 0.
const char* const kShuffledDvdauthorXml =
    "<dvdauthor dest=\"disc\">\n"
    " <vmgm/>\n"
    " <titleset><titles>\n"
    "  <video format=\"ntsc\" aspect=\"4:3\"/>\n"
    "  <audio lang=\"en\"/><audio lang=\"fr\"/>\n"
    "  <subpicture lang=\"de\"><stream id=\"1\" mode=\"normal\"/></subpicture>\n"
    "  <subpicture lang=\"es\"><stream id=\"0\" mode=\"normal\"/></subpicture>\n"
    "  <pgc><vob file=\"shuffled.mpg\"/></pgc>\n"
    " </titles></titleset>\n"
    "</dvdauthor>\n";

// With the start at 0.5 s that spumuxXml writes, the subtitles show for two seconds.
const char* const kShuffledSubtitleEnd = "00:00:02.50";

// Stream numbers come from the -s options: Spanish goes in as 0 and German as 1, which the stream
// ids in the XML then swap. Each spumux pass adds one stream to the output of the pass before, so
// the order of the runs matters.
bool authorShuffled(const fs::path& work) {
    const std::string in = "cd " + quoted(work.string()) + " && ";
    boxImage(work, "es.png", kSpanishBox);
    boxImage(work, "de.png", kGermanBox);
    write(work / "spu0.xml", spumuxXml("es.png", kShuffledSubtitleEnd));
    write(work / "spu1.xml", spumuxXml("de.png", kShuffledSubtitleEnd));
    write(work / "dvd.xml", kShuffledDvdauthorXml);
    // Each run starts a shell of its own, so the cd has to be repeated in every command. The &&
    // chain stops at the first step that fails.
    return run(in + twoToneClip(kShuffledTitleLength, "plain.mpg")) &&
           run(in + "spumux -m dvd -s 0 spu0.xml < plain.mpg > sub0.mpg") &&
           run(in + "spumux -m dvd -s 1 spu1.xml < sub0.mpg > shuffled.mpg") &&
           run(in + "VIDEO_FORMAT=NTSC dvdauthor -x dvd.xml");
}

// Only title 1 gets subpictures: plain1.mpg goes through two spumux passes, by way of sub1.mpg, to
// become title1.mpg. The other two clips are written straight under the names the XML expects.
bool author(const fs::path& work) {
    const std::string in = "cd " + quoted(work.string()) + " && ";
    boxImage(work, "en.png", kEnglishBox);
    boxImage(work, "fr.png", kFrenchBox);
    write(work / "spu0.xml", spumuxXml("en.png"));
    write(work / "spu1.xml", spumuxXml("fr.png"));
    write(work / "dvd.xml", kDvdauthorXml);
    return run(in + twoToneClip(kTitle1Length, "plain1.mpg")) &&
           run(in + twoToneClip(kTitle2Length, "title2.mpg")) &&
           run(in + germanClip("title3.mpg")) &&
           run(in + "spumux -m dvd -s 0 spu0.xml < plain1.mpg > sub1.mpg") &&
           run(in + "spumux -m dvd -s 1 spu1.xml < sub1.mpg > title1.mpg") &&
           run(in + "VIDEO_FORMAT=NTSC dvdauthor -x dvd.xml");
}

// The path of a product made once per recipe: make(partial folder) fills
// a private folder that is then renamed into place.
std::string madeOnce(const std::string& name, const std::function<bool(const fs::path&)>& make,
                     const std::string& recipeText = recipe()) {
    const fs::path folder = mediaFolder();
    // A changed recipe hashes to another name and misses the old folder, so the product is made
    // anew. The remainder keeps the number to ten digits at most.
    const fs::path done =
        folder / (name + "-" + std::to_string(std::hash<std::string>()(recipeText) % 1000000007));
    std::error_code error;
    // The folder gets this name only by the rename below, after make has succeeded, so finding it
    // means finding a finished product.
    if (fs::exists(done, error)) {
        return done.string();
    }
    // The process id keeps test processes that make the same product at once out of each other's
    // folder. What an earlier process with the same id left there is removed first.
    const fs::path partial = folder / ("partial-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(partial, error);
    fs::create_directories(partial);
    if (!make(partial)) {
        std::fprintf(stderr, "The test disc \"%s\" could not be made in %s\n", name.c_str(),
                     partial.c_str());
        // The partial folder stays on disk, but under a name that is not looked up as finished, so
        // the next call tries again.
        return "";
    }
    fs::rename(partial, done, error);  // another process may have been first
    // A rename onto a folder that already has content fails. This process then drops its own
    // result, and the check below finds the one the other process put there.
    if (error) {
        fs::remove_all(partial, error);
    }
    return fs::exists(done) ? done.string() : "";
}

// The aspect here has to agree with the -aspect 16:9 that wideClip encodes. The vob has no
// chapters attribute, and its audio is a single English stream.
const char* const kWideDvdauthorXml =
    "<dvdauthor dest=\"disc\">\n"
    " <vmgm/>\n"
    " <titleset><titles>\n"
    "  <video format=\"ntsc\" aspect=\"16:9\"/>\n"
    "  <audio lang=\"en\"/>\n"
    "  <pgc><vob file=\"wide.mpg\"/></pgc>\n"
    " </titles></titleset>\n"
    "</dvdauthor>\n";

std::string wideClip() {
    char colour[16];
    // Six digits with leading zeros, as ffmpeg reads a colour: 0x3050 gives "0x003050". A 24-bit
    // colour takes eight characters and the terminator, well within the buffer.
    std::snprintf(colour, sizeof colour, "0x%06X", kWideColour);
    return std::string("ffmpeg -nostdin -v error -y -f lavfi -i color=c=") + colour + ":s=" +
           std::to_string(kWideWidth) + "x" + std::to_string(kWideHeight) +
           ":r=30000/1001 -f lavfi -i sine=frequency=440:sample_rate=48000 -t " +
           std::to_string(kWideTitleLength) +
           " -c:v mpeg2video -b:v 2000k -maxrate 6000k -bufsize 1835k -g 15 -bf 2 -aspect 16:9 "
           "-pix_fmt yuv420p -c:a ac3 -b:a 128k -ac 2 -f dvd wide.mpg";
}

const char* const kRisingDvdauthorXml =
    "<dvdauthor dest=\"disc\">\n"
    " <vmgm/>\n"
    " <titleset><titles>\n"
    "  <video format=\"ntsc\" aspect=\"4:3\"/>\n"
    "  <audio lang=\"en\"/>\n"
    "  <pgc><vob file=\"rising.mpg\" chapters=\"0,3,6\"/></pgc>\n"
    " </titles></titleset>\n"
    "</dvdauthor>\n";

// The green of the whole picture tells the time, while red and blue stay fixed: geq's T is the
// time in seconds, so with a start of 40 and 10 a second the green at 3 s is 70. The single quotes
// keep the shell from expanding the * in the expression.
std::string risingClip() {
    return std::string("ffmpeg -nostdin -v error -y -f lavfi -i nullsrc=s=352x240:r=30000/1001,") +
           "geq=r=128:g='" + std::to_string(kRisingGreenAtStart) + "+" +
           std::to_string(kRisingGreenPerSecond) +
           "*T':b=110 -f lavfi -i sine=frequency=440:sample_rate=48000 -t " +
           std::to_string(kRisingTitleLength) + " " + kVideoCodec +
           "-c:a ac3 -b:a 192k -ac 2 -f dvd rising.mpg";
}

// The times of the pictures (count of them) plus shift pictures at
// 30000/1001 a second (pal: 25 a second), in seconds, separated by commas.
std::string pictureTimes(const int* pictures, int count, double shift, bool pal = false) {
    std::string times;
    for (int i = 0; i < count; ++i) {
        char at[32];
        // Picture 18 without a shift gives 18 * 1.001 / 30 = 0.6006; with a shift of 0.5 it gives
        // 0.6173, or 0.7400 for PAL. The comma goes before each time but the first, so an empty
        // list gives an empty string.
        std::snprintf(at, sizeof at, "%s%.4f", times.empty() ? "" : ",",
                      (pictures[i] + shift) * (pal ? 1.0 / 25 : 1.001 / 30));
        times += at;
    }
    return times;
}

// The counted disc's clip, its key pictures forced where its chapters begin.
std::string countedClip() {
    // -frames:v ends the video at an exact count, and -t ends the endless tone at the same moment:
    // 300 pictures last 10.01 s. The huge -sc_threshold stops the encoder from adding key pictures
    // at scene changes, which the changing counter could set off.
    return "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=" + std::to_string(kVideoWidth) +
           "x" + std::to_string(kVideoHeight) + ":r=30000/1001," +
           CountedPictures::counterFilter(0) +
           "\" -f lavfi -i sine=frequency=" + std::to_string(kToneEnglish) +
           ":sample_rate=48000 -frames:v " + std::to_string(kCountedPictures) + " -t " +
           std::to_string(kCountedPictures * 1.001 / 30) +
           " -c:v mpeg2video -b:v 800k -maxrate 2000k -bufsize 1835k -g 18 -bf 2 -flags +cgop "
           "-sc_threshold 1000000000 -force_key_frames " +
           pictureTimes(kCountedChapterPictures, kCountedChapters, 0) +
           " -aspect 4:3 -pix_fmt yuv420p -c:a ac3 -b:a 192k -ac 2 -f dvd counted.mpg";
}

// The long disc's clip: its counter drawn on a picture two pixels a stripe
// wide and scaled up; a key picture every 15 pictures (its chapters begin
// at such pictures).
std::string longClip() {
    // Scaling with neighbor copies pixels without blending, so the stripes keep hard edges. The
    // limit of -g 1000 lies far above 15, which leaves the forced expression to place the key
    // pictures: 0, 15, 30 and so on.
    return "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=" +
           std::to_string(2 * CountedPictures::kWideBits) + "x2:r=30000/1001," +
           CountedPictures::counterFilter(0, CountedPictures::kWideBits) +
           ",scale=" + std::to_string(kVideoWidth) + ":" + std::to_string(kVideoHeight) +
           ":flags=neighbor\" -f lavfi -i sine=frequency=" + std::to_string(kToneEnglish) +
           ":sample_rate=48000 -frames:v " + std::to_string(kLongPictures) + " -t " +
           std::to_string(kLongPictures * 1.001 / 30) +
           " -c:v mpeg2video -threads 1 -b:v 400k -maxrate 2000k -bufsize 1835k -g 1000 -bf 2 "
           "-flags +cgop -sc_threshold 1000000000 -force_key_frames 'expr:not(mod(n,15))' "
           "-aspect 4:3 -pix_fmt yuv420p -c:a ac3 -b:a 64k -ac 2 -f dvd long.mpg";
}

// The files of the disc of several VOB files, each counting on from the
// last (the second with a key picture where its chapter inside begins), and
// the description of its title: a chapter at each file's start and at that
// key picture.
std::string multiVobClips() {
    std::string lines;
    int first = 0;
    for (int f = 0; f < kMultiVobFiles; ++f) {
        const int count = kMultiVobFilePictures[f];
        std::string keys;
        for (int chapter : kMultiVobChapterPictures) {
            // A chapter at the file's very first picture needs no forcing, since an encoded file
            // begins with a key picture. In a file of 60 pictures that starts at 100, chapter
            // picture 130 is picture 30 of the file and is forced at 1.0010.
            if (chapter > first && chapter < first + count) {
                const int inFile = chapter - first;
                // Assigned, not appended: a file can have one chapter inside it, and of several
                // only the last would get its key picture.
                keys = " -force_key_frames 0," + pictureTimes(&inFile, 1, 0);
            }
        }
        // Joining with && makes one command line of all the files, so a single run makes them in
        // the same folder and stops at the first failure.
        lines +=
            std::string(lines.empty() ? "" : " && ") +
            "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=" + std::to_string(kVideoWidth) +
            "x" + std::to_string(kVideoHeight) + ":r=30000/1001," +
            CountedPictures::counterFilter(first) +
            "\" -f lavfi -i sine=frequency=" + std::to_string(kToneEnglish) +
            ":sample_rate=48000 -frames:v " + std::to_string(count) + " -t " +
            std::to_string(count * 1.001 / 30) +
            " -c:v mpeg2video -b:v 800k -maxrate 2000k -bufsize 1835k -g 18 -bf 2 "
            "-flags +cgop -sc_threshold 1000000000" +
            keys + " -aspect 4:3 -pix_fmt yuv420p -c:a ac3 -b:a 192k -ac 2 -f dvd part" +
            std::to_string(f + 1) + ".mpg";
        // Carries the count into the next file, whose counter then goes on where this one ended.
        first += count;
    }
    return lines;
}

std::string multiVobDescription() {
    std::string vobs;
    int first = 0;
    for (int f = 0; f < kMultiVobFiles; ++f) {
        // dvdauthor begins a chapter with the last unit that begins at or
        // before its time: half a picture after the key picture names it.
        std::string chapters = "0";
        for (int chapter : kMultiVobChapterPictures) {
            // Times in a vob element count from the start of its own file, so the title's picture
            // number is made relative. In a file that starts at 100, chapter picture 130 becomes
            // 30 and is written as 1.0177, half a picture after its key picture.
            const int inFile = chapter - first;
            if (inFile > 0 && inFile < kMultiVobFilePictures[f]) {
                chapters += "," + pictureTimes(&inFile, 1, 0.5);
            }
        }
        vobs +=
            "<vob file=\"part" + std::to_string(f + 1) + ".mpg\" chapters=\"" + chapters + "\"/>";
        first += kMultiVobFilePictures[f];
    }
    return std::string("<dvdauthor dest=\"disc\">\n <vmgm/>\n <titleset><titles>\n") +
           "  <video format=\"ntsc\" aspect=\"4:3\"/>\n  <audio lang=\"en\"/>\n  <pgc>" + vobs +
           "</pgc>\n </titles></titleset>\n</dvdauthor>\n";
}

// The description of a disc of one title from clip (a file in the work
// folder), NTSC or PAL, with chapters beginning at the units of the key
// pictures listed: half a picture after a key picture names its unit.
std::string chaptersDescription(const char* clip, const int* pictures, int count,
                                bool pal = false) {
    // The half picture applies to the first chapter too: picture 0 is written as 0.0167 for NTSC
    // and 0.0200 for PAL.
    return std::string("<dvdauthor dest=\"disc\">\n <vmgm/>\n <titleset><titles>\n") +
           "  <video format=\"" + (pal ? "pal" : "ntsc") +
           "\" aspect=\"4:3\"/>\n  <audio lang=\"en\"/>\n" + "  <pgc><vob file=\"" + clip +
           "\" chapters=\"" + pictureTimes(pictures, count, 0.5, pal) +
           "\"/></pgc>\n </titles></titleset>\n</dvdauthor>\n";
}

// The open-GOP discs' clip: counted pictures in groups of
// openGopGroup(pal), two B pictures between I and P pictures, no group
// closed (ffmpeg closes only its first).
std::string openGopClip(bool pal) {
    // A whole number of groups, with -g equal to the group's length and scene changes switched
    // off, puts the key pictures at multiples of the group. openGopDvdFolder computes its chapters
    // from that. The closed-GOP flag of the other counted clips is left out on purpose of the open
    // groups.
    const int pictures = kOpenGopGroups * openGopGroup(pal);
    return "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=" + std::to_string(kVideoWidth) +
           "x" + (pal ? "288:r=25," : std::to_string(kVideoHeight) + ":r=30000/1001,") +
           CountedPictures::counterFilter(0) +
           "\" -f lavfi -i sine=frequency=" + std::to_string(kToneEnglish) +
           ":sample_rate=48000 -frames:v " + std::to_string(pictures) + " -t " +
           std::to_string(pictures * (pal ? 1.0 / 25 : 1.001 / 30)) +
           " -c:v mpeg2video -b:v 800k -maxrate 2000k -bufsize 1835k -g " +
           std::to_string(openGopGroup(pal)) +
           " -bf 2 -sc_threshold 1000000000 -aspect 4:3 -pix_fmt yuv420p -c:a ac3 -b:a 192k "
           "-ac 2 -f dvd opengop.mpg";
}

// Leaves only UDF's descriptors in the volume recognition area of an image
// (BEA01, NSR02 or NSR03, TEA01 from sector 16 on), as an image written with
// UDF alone has them: the ISO 9660 descriptors ("CD001") are gone. False
// when the image holds no UDF descriptor there.
bool keepOnlyUdfDescriptors(const std::string& imagePath) {
    constexpr std::streamoff kSector = 2048;
    // Sectors 16 to 31, that is bytes 32768 to 65535. The image must be long enough to hold them
    // all, or the read below fails and nothing is written.
    constexpr int kFirst = 16, kArea = 16;
    std::fstream image(imagePath, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<std::string> kept;
    std::string sector(kSector, '\0');
    for (int i = 0; i < kArea; ++i) {
        image.seekg((kFirst + i) * kSector);
        if (!image.read(&sector[0], kSector)) {
            return false;
        }
        // Byte 0 of a descriptor is its type, and the five letters of the identifier follow it.
        const std::string id = sector.substr(1, 5);
        if (id == "BEA01" || id == "NSR02" || id == "NSR03" || id == "TEA01") {
            kept.push_back(sector);
        }
    }
    // A full UDF sequence has three descriptors: the opening one, the NSR one and the closing one.
    // This comes before the first write, so a refused image is left unchanged.
    if (kept.size() < 3) {
        return false;
    }
    // The kept descriptors move to the front in their old order, and zeroed sectors fill the rest.
    // With three kept, thirteen blank sectors follow, so no old descriptor survives behind them.
    kept.resize(kArea, std::string(kSector, '\0'));
    image.seekp(kFirst * kSector);
    for (const std::string& written : kept) {
        image.write(written.data(), kSector);
    }
    // A failed write leaves the stream in a failed state, so this one test after the flush covers
    // the writes above as well.
    return static_cast<bool>(image.flush());
}

// The folder holding VIDEO_TS of a disc authored with description from
// the file clip (an ffmpeg command line) writes, its menus in the standard
// named (its titles' is in the description); "" when it cannot be made.
std::string oneClipDisc(const std::string& name, const std::string& clip,
                        const std::string& description, const std::string& standard = "NTSC") {
    const std::string work = madeOnce(
        name,
        [&](const fs::path& work) {
            const std::string in = "cd " + quoted(work.string()) + " && ";
            write(work / "dvd.xml", description);
            // The clip may itself be several commands joined by &&, which still run after the one
            // cd. VIDEO_FORMAT is set for the dvdauthor command alone.
            return run(in + clip) && run(in + "VIDEO_FORMAT=" + standard + " dvdauthor -x dvd.xml");
        },
        clip + description);
    return work.empty() ? "" : work + "/disc";
}

}  // namespace

std::string udfOnlyDvdImage() {
    const std::string image = dvdImage();
    if (image.empty()) {
        return "";
    }
    // The image from dvdImage is shared by other callers, so the descriptors are removed from a
    // copy in this product's own folder.
    const std::string made = madeOnce("udfimage", [&](const fs::path& work) {
        const fs::path copy = work / "udf.iso";
        std::error_code error;
        fs::copy_file(image, copy, error);
        return !error && keepOnlyUdfDescriptors(copy.string());
    });
    return made.empty() ? "" : made + "/udf.iso";
}

std::string shuffledSubpicturesDvdFolder() {
    // The recipe is passed explicitly because madeOnce's default describes the disc of dvdFolder,
    // and a change to the texts here would not alter that hash.
    const std::string work = madeOnce(
        "shuffled", authorShuffled,
        twoToneClip(kShuffledTitleLength, "plain.mpg") + kShuffledDvdauthorXml +
            spumuxXml("es.png", kShuffledSubtitleEnd) + spumuxXml("de.png", kShuffledSubtitleEnd));
    return work.empty() ? "" : work + "/disc";
}

std::string countedDvdFolder() {
    // One list of pictures feeds both the forced key pictures and the chapter times. The two must
    // match, since a chapter can only begin at a unit with a key picture.
    return oneClipDisc(
        "counted", countedClip(),
        chaptersDescription("counted.mpg", kCountedChapterPictures, kCountedChapters));
}

std::string multiVobDvdFolder() {
    return oneClipDisc("multi-vob", multiVobClips(), multiVobDescription());
}

std::string longNtscDvdFolder() {
    return oneClipDisc("long-ntsc", longClip(),
                       chaptersDescription("long.mpg", kLongChapterPictures, kLongChapters));
}

std::string openGopDvdFolder(bool pal) {
    int keys[kOpenGopChapters];
    for (int i = 0; i < kOpenGopChapters; ++i) {
        // Turns a group's index into the number of its first picture: group 3 in groups of 15
        // begins at picture 45.
        keys[i] = kOpenGopChapterGroups[i] * openGopGroup(pal);
    }
    return oneClipDisc(pal ? "open-gop-pal" : "open-gop-ntsc", openGopClip(pal),
                       chaptersDescription("opengop.mpg", keys, kOpenGopChapters, pal),
                       pal ? "PAL" : "NTSC");
}

std::string wideDvdFolder() {
    return oneClipDisc("wide", wideClip(), kWideDvdauthorXml);
}

std::string risingDvdFolder() {
    return oneClipDisc("rising", risingClip(), kRisingDvdauthorXml);
}

bool run(const std::string& commandLine) {
    // The parentheses make the redirection cover a whole && chain, while a > inside it, as in the
    // spumux steps, still writes its file. Tool messages are discarded, so a failure shows only in
    // the result.
    const std::string quiet = "(" + commandLine + ") > /dev/null 2> /dev/null";
    return std::system(quiet.c_str()) == 0;
}

// command is built into the shell, so the lookup works through run and uses the same PATH as the
// later commands. The first missing tool ends the search.
bool toolsAvailable() {
    for (const char* tool : {"ffmpeg", "spumux", "dvdauthor", "genisoimage", "convert"}) {
        if (!run(std::string("command -v ") + tool)) {
            return false;
        }
    }
    return true;
}

std::string dvdFolder() {
    const std::string work = madeOnce("authoring", author);
    return work.empty() ? "" : work + "/disc";
}

std::string dvdImage() {
    const std::string folder = dvdFolder();
    if (folder.empty()) {
        return "";
    }
    // Uses the default recipe, like the folder it packs, so a changed disc gets a new image as
    // well.
    const std::string image = madeOnce("image", [&](const fs::path& work) {
        return run("genisoimage -quiet -dvd-video -V TARVO_DVD -o " +
                   quoted((work / "disc.iso").string()) + " " + quoted(folder));
    });
    return image.empty() ? "" : image + "/disc.iso";
}

// A readable image with UDF structures and one text file, but no VIDEO_TS folder. It needs
// genisoimage only, not the tools that author a disc.
std::string imageWithoutVideo() {
    const std::string image = madeOnce("novideo", [](const fs::path& work) {
        fs::create_directories(work / "content");
        write(work / "content" / "readme.txt", "not a DVD\n");
        return run("genisoimage -quiet -udf -V NOT_A_DVD -o " +
                   quoted((work / "novideo.iso").string()) + " " +
                   quoted((work / "content").string()));
    });
    return image.empty() ? "" : image + "/novideo.iso";
}

// Gives a test its own disc to damage. Files of the same name in the target are overwritten, while
// others already there remain.
bool copyDvdFolder(const std::string& into) {
    const std::string folder = dvdFolder();
    std::error_code error;
    if (folder.empty()) {
        return false;
    }
    fs::create_directories(into, error);
    fs::copy(folder, into, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    return !error;
}

namespace {

// Reads a big-endian number of up to four bytes: 00 00 01 0A gives 266. The cast to unsigned char
// keeps bytes of 0x80 and more from being sign-extended. The caller checks that the bytes lie
// within data.
uint32_t big(const std::string& data, std::size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | static_cast<unsigned char>(data[at + i]);
    }
    return value;
}

// One decimal digit in each half byte: 0x59 gives 5 * 10 + 9 = 59.
int fromBcd(unsigned char value) {
    return (value >> 4) * 10 + (value & 15);
}

// The reverse of fromBcd, for values from 0 to 99: 59 gives 0x59.
char toBcd(int value) {
    return static_cast<char>((value / 10) << 4 | value % 10);
}

// Adds pictures to the time code at data[at]: hours, minutes, seconds and
// pictures in BCD, the rate in the top bits of the last (3: 30 a second).
bool addPictures(std::string& data, std::size_t at, int pictures) {
    if (at + 4 > data.size()) {
        return false;
    }
    const unsigned char last = static_cast<unsigned char>(data[at + 3]);
    const int rate = (last >> 6) == 3 ? 30 : 25;
    // Everything is turned into pictures, so the carry comes out of the divisions below: 00:00:59
    // and 29 pictures at 30 a second plus 2 is 1801, which is written back as 00:01:00 and 1
    // picture.
    const long total =
        ((fromBcd(data[at]) * 60L + fromBcd(data[at + 1])) * 60 + fromBcd(data[at + 2])) * rate +
        fromBcd(last & 0x3f) + pictures;
    const long seconds = total / rate;
    data[at] = toBcd(static_cast<int>(seconds / 3600));
    data[at + 1] = toBcd(static_cast<int>(seconds / 60 % 60));
    data[at + 2] = toBcd(static_cast<int>(seconds % 60));
    // The rate bits are kept. The remainder is below 30, so its BCD form is at most 0x29 and fits
    // the six bits under them.
    data[at + 3] = static_cast<char>((last & 0xc0) | toBcd(static_cast<int>(total % rate)));
    return true;
}

}  // namespace

// Changes only the playing time the disc states, not the video. The chain's total and its last
// cell grow by the same number of pictures, so their sum still agrees. The information file and
// its backup are patched in turn, so a failure at the second leaves the first already changed.
bool lengthenTitle(const std::string& folder, int pictures) {
    // Where the title set's program chain table begins (in sectors), the
    // first chain's place in it, its playback time, its cells and the
    // table of their playback information (24 bytes each, the time 4 in).
    constexpr std::size_t kChainTable = 0xCC;
    constexpr std::size_t kFirstChain = 12;
    constexpr std::size_t kChainTime = 4;
    constexpr std::size_t kChainCells = 3;
    constexpr std::size_t kCellTable = 0xE8;
    constexpr std::size_t kCellSize = 24;
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        const std::string path = folder + "/VIDEO_TS/" + name;
        std::string data = TestSupport::readFile(path);
        if (data.size() < kChainTable + 4) {
            return false;
        }
        // The pointer counts sectors of 2048 bytes: a value of 2 means byte 4096. The offsets read
        // after it count bytes, the chain's from the table and the cell table's from the chain.
        const std::size_t table = big(data, kChainTable, 4) * 2048;
        if (table + kFirstChain + 4 > data.size()) {
            return false;
        }
        const std::size_t chain = table + big(data, table + kFirstChain, 4);
        if (chain + kCellTable + 2 > data.size()) {
            return false;
        }
        const int cells = static_cast<unsigned char>(data[chain + kChainCells]);
        // The last of three cells begins 2 * 24 = 48 bytes into the cell table.
        const std::size_t lastCell =
            chain + big(data, chain + kCellTable, 2) + (cells - 1) * kCellSize;
        // The cell count is tested first: with no cells, lastCell does not point at an entry and
        // must not be used. addPictures checks that each time lies within the file.
        if (cells < 1 || !addPictures(data, chain + kChainTime, pictures) ||
            !addPictures(data, lastCell + 4, pictures)) {
            return false;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out.flush()) {
            return false;
        }
    }
    return true;
}

bool truncateFile(const std::string& path, long bytes) {
    std::error_code error;
    // resize_file can also lengthen: a size above the present one fills the file up with zeros.
    // bytes must not be negative, as the cast would make it a huge size.
    fs::resize_file(path, static_cast<uintmax_t>(bytes), error);
    return !error;
}

// Sets the scrambling flag in packet headers while the payload stays as it was, and returns how
// many packets were marked. A file that cannot be opened gives 0.
int markScrambled(const std::string& vobPath) {
    std::fstream file(vobPath, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<unsigned char> sector(2048);
    int marked = 0;
    for (std::streamoff at = 0;; at += 2048) {
        file.seekg(at);
        // Ends the loop at the end of the file; a last piece shorter than a sector is not looked
        // at.
        if (!file.read(reinterpret_cast<char*>(sector.data()), 2048)) {
            break;
        }
        // Only sectors that begin with the MPEG pack start code 00 00 01 BA are searched.
        if (sector[0] != 0 || sector[1] != 0 || sector[2] != 1 || sector[3] != 0xBA) {
            continue;
        }
        // An MPEG-2 pack header is 14 bytes long, followed by as many stuffing bytes as the low
        // three bits of its last byte say.
        size_t p = 14 + (sector[13] & 7);
        // The limit of seven bytes keeps the start code, the length and the flag byte at p + 6
        // inside the sector.
        while (p + 7 <= 2048 && sector[p] == 0 && sector[p + 1] == 0 && sector[p + 2] == 1) {
            const unsigned id = sector[p + 3];
            const size_t length = (size_t(sector[p + 4]) << 8) | sector[p + 5];
            // Private stream 1, which carries AC-3 sound and subpictures, or an MPEG audio or
            // video stream. Other packets, such as system headers and padding, are stepped over.
            if (id == 0xBD || (id >= 0xC0 && id <= 0xEF)) {
                // The top bits 10 identify an MPEG-2 packet header, where the two scrambling
                // control bits lie in 0x30. Setting 0x10 turns 0x81 into 0x91.
                if ((sector[p + 6] & 0xC0) == 0x80) {
                    sector[p + 6] |= 0x10;
                    file.seekp(at + std::streamoff(p + 6));
                    file.write(reinterpret_cast<const char*>(&sector[p + 6]), 1);
                    ++marked;
                }
                // The search ends at the first such packet, marked or not, so a sector counts at
                // most once.
                break;
            }
            // The length field counts the bytes after itself, so the six bytes of start code, id
            // and length are added.
            p += 6 + length;
        }
    }
    return marked;
}

}  // namespace DiscFixtures
