/*
 * Builds the shared timeline that the file and model tests start from, change in one place and
 * compare. One item carries nearly every setting; the second has just a source and full trims, so
 * optional parts left at their defaults are covered too. Tests reach into it by position, for
 * instance effects[2] for "reverse" and overlays[1] for the text layer, so reordering entries
 * breaks them. The whole must stay within the bounds of checkTimeline, which the model tests
 * expect to accept it.
 */
#include "TimelineSamples.h"

namespace TimelineSamples {

enginetimeline::Timeline everySetting() {
    using namespace enginetimeline;
    Timeline timeline;
    timeline.streamMode = AVBased::ISimpleEditTimeLine::STREAM_MODE_VIDEO_ONLY;
    timeline.frameRate = 30000.0 / 1001.0;

    Item item;
    // The "&" signs must be escaped in XML and come back as they were.
    item.url = "/media/clip one.mp4?movieid=0&vstreamid=1&astreamid=2";
    item.importerName = "DVDImporter";
    item.trimStartMs = 1500;
    item.trimEndMs = 9250;
    item.crop = {8, 6, 10, 12};
    item.trimStartFeature = 37;
    item.trimEndFeature = 222;
    item.hasSourceFormat = true;
    item.sourceFormat.durationMs = 12345;
    item.sourceFormat.width = 720;
    item.sourceFormat.height = 576;
    item.sourceFormat.reserved = 3;
    item.sourceFormat.frameRate = AVBased::MakeFrameRate(30000, 1001);
    item.sourceFormat.sampleRate = 48000;
    item.sourceFormat.channels = 6;
    item.sourceFormat.videoExtra = 9;
    item.audio = {"/music/song.mp3", 7, true};
    item.fadeInMs = 3000;
    item.fadeOutMs = 5000;
    item.effects.push_back({"brightness_contrast",
                            {{"brightness", "25"}, {"contrast", "-10"}, {"saturation", "12.5"}}});
    item.effects.push_back({"aged_film", {}});
    item.effects.push_back({"reverse", {{"mirror", "1"}, {"vertical", "0"}}});
    item.effects.push_back({"EffectNameRotate90X", {{"Rotate90XDerection", "1"}}});
    item.effects.push_back({"2D_3D_TransForm", {{"2d_3d_depth", "40"}, {"2d_3d_type", "2"}}});
    Overlay picture;
    picture.url = "/pictures/logo.png";
    picture.placement.endTimeMs = -1;
    picture.placement.reserved2 = 1;
    picture.placement.left = 12;
    // A negative offset shows whether the sign survives.
    picture.placement.top = -4;
    picture.placement.width = 64;
    picture.placement.height = 48;
    item.overlays.push_back(picture);
    Overlay text;
    text.url = AVBased::HTML_TEXT_LAYER_URL;
    // The double space in "Hello,  World!" and the space after "bold" would be lost by a reader
    // that collapses or trims white space.
    text.html =
        "<font size=\"32\" color=\"#FFFF0000\" face=\"Times Roman\" fontstyle=\"bold \">"
        "Hello,  World!</font>";
    text.placement.textLayer = 1;
    text.placement.left = 100;
    text.placement.top = 200;
    text.placement.width = AVBased::OverlayItemInfo::NATURAL_SIZE;
    text.placement.height = AVBased::OverlayItemInfo::NATURAL_SIZE;
    text.placement.startTimeMs = 250;
    text.placement.endTimeMs = 4000;
    item.overlays.push_back(text);
    item.deinterlace = true;
    item.volume = 2.75;
    item.subtitlePath = "/subtitles/film.srt";
    timeline.items.push_back(item);

    Item second;
    second.url = "/tmp/title.seix";
    second.trimStartMs = 0;
    second.trimEndMs = -1;
    timeline.items.push_back(second);
    return timeline;
}

}  // namespace TimelineSamples
