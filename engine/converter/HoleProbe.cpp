#include "HoleProbe.h"

#include <algorithm>

#include "ConvertFailure.h"
#include "Decoder.h"
#include "Reader.h"
#include "StreamTime.h"
#include "TaskContext.h"

namespace kovrane {

namespace {

// The decoding begins at the key picture at or before this long before the
// hole (a picture the damage took may lie just before it) and goes on this
// long after it, so that the pictures decoded from those before the hole
// are met too.
constexpr double kBeforeHole = 0.5;
constexpr double kAfterHole = 1.0;

}  // namespace

double damageAcross(const ConvertJob& job, int video, double from, double to,
                    const RunControl* control) {
    std::unique_ptr<Reader> reader;
    try {
        reader = Reader::open(job.inputPath, job.inputClips, control, job.inputTitle);
        reader->keepOnly({video});
        reader->seek(std::max(0.0, from - kBeforeHole));
    } catch (const StageError&) {
        return -1;
    }
    const AVStream* st = reader->stream(video);
    std::unique_ptr<Decoder> made;
    try {
        made = std::make_unique<Decoder>(
            st, 1, "stream #" + std::to_string(video) + " of \"" + job.inputPath + "\"");
    } catch (const StageError&) {
        return -1;
    }
    Decoder& decoder = *made;
    const double offset = reader->startOffset();
    const auto ignore = [](enginecommon::FramePtr) {};
    const int readDamage = reader->readErrors() + reader->corruptPackets();
    // Pictures shown before the key picture the decoding begins with (an
    // open group of pictures) lack what they are decoded from: no damage.
    double keyTime = -1;
    double damagedAt = -1;
    for (;;) {
        if (control != nullptr && control->stopped()) {
            throw StopRequested();
        }
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        if (!reader->read(packet.get())) {
            decoder.decode(nullptr, ignore);
            break;
        }
        if (packet->stream_index != video) {
            continue;
        }
        const int64_t order = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : order;
        if (order != AV_NOPTS_VALUE && seconds(order, st->time_base) - offset > to + kAfterHole) {
            break;
        }
        const double shown =
            stamp != AV_NOPTS_VALUE ? seconds(stamp, st->time_base) - offset : keyTime;
        keyTime = keyTime < 0 ? shown : keyTime;
        const long before = decoder.damage();
        decoder.decode(packet.get(), ignore);
        const bool damaged = decoder.damage() > before ||
                             reader->readErrors() + reader->corruptPackets() > readDamage;
        if (damaged && shown >= keyTime && damagedAt < 0) {
            damagedAt = std::max(0.0, shown);
        }
    }
    return damagedAt;
}

}  // namespace kovrane
