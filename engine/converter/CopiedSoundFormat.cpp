/*
 * Watches a copied AAC track for a lasting change of sample rate or channel count and throws when
 * one is met. needed() tells whether stream and container call for the watch; check() then takes
 * the packets in order, reads each header through headerFormat() and compares it with the first
 * format found. The run of differing packets is kept between calls, so one object serves one
 * stream.
 */
#include "CopiedSoundFormat.h"

#include "ConvertFailure.h"
#include "StreamTime.h"
#include "Writer.h"

namespace kovrane {

namespace {

// Packets in a row that must declare one other format before it counts as
// the sound's (about 70 ms of AAC at 44.1 kHz): the headers random bytes
// of damage happen to hold differ from each other.
constexpr int kChangeConfirmed = 3;
constexpr int kAdtsHeaderBytes = 7;
// The sample rates an ADTS header's index names.
constexpr int kAdtsRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                              22050, 16000, 12000, 11025, 8000,  7350};

}  // namespace

bool CopiedSoundFormat::needed(const AVStream* stream, const AVOutputFormat* format) {
    return stream->codecpar->codec_id == AV_CODEC_ID_AAC && Writer::wantsGlobalHeader(format);
}

CopiedSoundFormat::CopiedSoundFormat(const AVStream* stream, const AVOutputFormat* format,
                                     std::string source)
    : streamIndex_(stream->index),
      codec_(avcodec_get_name(stream->codecpar->codec_id)),
      container_(format->name),
      source_(std::move(source)) {}

bool CopiedSoundFormat::headerFormat(const AVPacket& packet, Format* format) {
    const uint8_t* b = packet.data;
    // The mask leaves out the MPEG version and checksum bits, so second bytes 0xF1 and 0xF9 both
    // pass; the layer bits must be zero.
    if (packet.size < kAdtsHeaderBytes || b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) {
        return false;
    }
    const int rateIndex = (b[2] >> 2) & 0x0F;
    // The field straddles two bytes: a low bit of 1 and top bits of 10 give 4 | 2 = 6 channels.
    const int configuration = ((b[2] & 0x01) << 2) | (b[3] >> 6);
    // Indexes 13 to 15 would read past the table.
    if (rateIndex >= static_cast<int>(sizeof kAdtsRates / sizeof kAdtsRates[0])) {
        return false;
    }
    format->sampleRate = kAdtsRates[rateIndex];
    format->channels = configuration == 7 ? 8 : configuration;
    return true;
}

std::string CopiedSoundFormat::describe(const Format& format) {
    const std::string channels = format.channels == 0 ? "channels its packets name"
                                 : format.channels == 1
                                     ? "1 channel"
                                     : std::to_string(format.channels) + " channels";
    return channels + " at " + std::to_string(format.sampleRate) + " Hz";
}

void CopiedSoundFormat::check(const AVPacket& packet, double seconds) {
    Format format;
    // A packet without a header neither counts towards a run nor breaks it.
    if (!headerFormat(packet, &format)) {
        return;
    }
    if (!known_) {
        known_ = true;
        first_ = format;
        return;
    }
    if (format == first_) {
        differing_ = 0;
        return;
    }
    // A third format starts the run anew, so changedAt_ is the time of the run's first packet, not
    // of the one that confirms it.
    if (differing_ == 0 || !(format == next_)) {
        next_ = format;
        differing_ = 0;
        changedAt_ = seconds;
    }
    if (++differing_ < kChangeConfirmed) {
        return;
    }
    throw StageError(FailureKind::BadJob,
                     "The sound of \"" + source_ + "\" (stream #" + std::to_string(streamIndex_) +
                         ", " + codec_ + ") changes at " + clockText(changedAt_) + " from " +
                         describe(first_) + " to " + describe(format) + ": the container \"" +
                         container_ +
                         "\" keeps one sound format for a track, so a copy would not play past "
                         "the change. Choose a profile that converts the sound, or a copy into "
                         "a transport stream");
}

}  // namespace kovrane
