// Decodes one stream of a source: pulls its packets from the source's
// PacketReader and hands out decoded frames. Damaged packets are counted,
// logged and skipped; decoding goes on with the next packet.
//
// Used by one thread at a time (the source's lock of that stream side).
#pragma once

#include "AvHandles.h"
#include "PacketReader.h"

namespace stelvor {

class StreamDecoder {
public:
    // Opens FFmpeg's decoder for stream index of reader's file; a picture
    // stream on the GPU device sourceDecodingDevice() names (GpuProbe.h)
    // when there is one, and in software, logged, when that does not open.
    // Throws
    // CBaseException ERR_NOT_FOUND when this FFmpeg build has no decoder for
    // the codec, ERR_BAD_FORMAT when the decoder refuses the stream.
    StreamDecoder(PacketReader& reader, int streamIndex);

    int streamIndex() const { return streamIndex_; }
    const AVCodecContext* context() const { return context_.get(); }

    // The next decoded frame; null at the end of the stream.
    enginecommon::FramePtr next();
    // Forgets everything buffered, after the reader was positioned anew.
    void flush();
    // Pictures that end at or before pts (the stream's time base) are not
    // wanted: those no other picture refers to are not decoded at all,
    // which shortens the way from a keyframe to a seek's target.
    // AV_NOPTS_VALUE decodes everything again.
    void skipBefore(int64_t pts);

private:
    void noteDamage(int error);

    PacketReader& reader_;
    int streamIndex_;
    enginecommon::CodecContextPtr context_;
    bool draining_ = false;
    long damaged_ = 0;
    int64_t skipBefore_;
    int64_t pictureDuration_ = 0;  // the stream's time base; 0 unknown
};

}  // namespace stelvor
