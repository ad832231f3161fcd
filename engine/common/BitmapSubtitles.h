// Bitmap subtitles (DVD subpictures, Blu-ray PGS) drawn into pictures: the
// packets of one subtitle stream are decoded as they come, and each picture
// gets the subtitles shown at its time, scaled from the subtitle stream's
// canvas (the disc's full picture) to the picture's size.
//
// Used by one thread at a time (the caller serialises push, draw and
// flush). Throws only from the constructor.
#pragma once

#include <memory>
#include <vector>

#include "AvHandles.h"

namespace enginecommon {

class BitmapSubtitles {
public:
    // Whether codecId (AVCodecID) is a bitmap subtitle codec this class
    // decodes.
    static bool isBitmapCodec(int codecId);

    // Opens the decoder for a stream with these parameters (its extradata
    // carries a DVD's palette and canvas) and time base. forcedOnly: only
    // the subtitles the disc marks as forced are drawn. Throws EngineError
    // ERR_NOT_FOUND for a codec without a decoder, ERR_BAD_FORMAT when the
    // decoder refuses the stream.
    BitmapSubtitles(const AVCodecParameters* parameters, AVRational timeBase, bool forcedOnly);
    ~BitmapSubtitles();
    BitmapSubtitles(const BitmapSubtitles&) = delete;
    BitmapSubtitles& operator=(const BitmapSubtitles&) = delete;

    // Decodes a packet of the stream; damaged packets are counted and
    // skipped.
    void push(const AVPacket* packet);
    // Draws what is shown at seconds (the stream's own clock, as a packet's
    // pts times the time base) into picture, an 8-bit planar YUV picture
    // (other formats are left alone), making it writable first. False when
    // the picture could not be made writable or has another format.
    bool draw(AVFrame* picture, double seconds);
    // Forgets every subtitle, after the stream was positioned anew.
    void flush();

    long damage() const { return damage_; }

private:
    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> indexes;  // w * h
        uint32_t colours[256] = {};    // 0xAARRGGBB
        bool forced = false;
    };
    struct Shown {
        double start = 0;
        double end = 0;  // infinity: until the next subtitle
        std::vector<Region> regions;
    };

    void drawRegion(const Region& region, AVFrame* picture) const;

    CodecContextPtr decoder_;
    AVRational timeBase_;
    bool forcedOnly_;
    std::vector<Shown> shown_;
    long damage_ = 0;
};

}  // namespace enginecommon
