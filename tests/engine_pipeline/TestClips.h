// Source clips shared by the pipeline tests, made once per test run with the
// ffmpeg command line in a temporary folder. Each function answers "" when
// the clip cannot be made.
#pragma once

#include <string>

namespace TestClips {

// 3 s, 320x240, 25 fps, H.264 (a key frame every second) + AAC stereo, MP4.
const std::string& clip();
// 8 s, 640x360, 25 fps, the same codecs: long enough to pause or cancel.
const std::string& longClip();
// The 3 s clip as MPEG-TS with garbage written into a few video transport
// packets past its first third; its end is intact.
const std::string& damagedClip();
// 4 s of the clip's kind in MP4, its sound packets from 1.4 s to 2.0 s
// overwritten with random bytes (seeded), its pictures whole; the sound
// packet at 2.0 s, where the damage ends, holds a channel configuration
// element declaring 13 channels in an order no layout names, as random
// bytes now and then do. The sound decoder keeps that configuration for
// the intact packets after it.
const std::string& soundFormatDamagedMp4();
// The same 4 s clip with random bytes (seeded) over everything from its
// sound packet at 1.4 s to the one at 2.0 s, pictures and sound: the
// pictures cannot be decoded from there to the key picture after it.
const std::string& damagedMiddleMp4();
// 4 s of the clip's kind in an MPEG transport stream with random bytes
// (seeded) over the transport packets from 35 % to 50 % of its bytes: the
// demuxer finds no packets of either stream there.
const std::string& damagedMiddleTs();
// The same 4 s clip with its first sound packet replaced by that element
// (and zeros): the damage is the first thing the sound decoder meets, and
// the stream's parameters the demuxer reports take on its 13 channels.
const std::string& soundFormatDamagedAtTheStartMp4();
// The same with every second sound packet so replaced, from the first: the
// decoder takes each intact packet for 13 channels, and no sound is left.
const std::string& soundFormatDamagedThroughoutMp4();
// 4 s of the clip's kind in an MPEG transport stream whose sound changes
// at 2 s from a stereo 440 Hz tone to a 5.1 880 Hz tone, as broadcasts
// change: the packets after the change declare the new format.
const std::string& soundFormatChangeTs();
// The same with stereo sound whose sample rate changes at 2 s from 44.1 kHz
// (a 440 Hz tone) to 48 kHz (an 880 Hz tone).
const std::string& sampleRateChangeTs();
// 4 s of the clip's kind in an MPEG transport stream whose AAC sound (a
// stereo 440 Hz tone at 48 kHz) keeps its format, but for six single
// packets scattered over it whose ADTS headers declare another one, as
// damaged headers do: otherChannels (an ADTS channel configuration) at
// otherRate Hz (a rate ADTS names). Their sound data is the tone's as it
// was. "" also for a format ADTS cannot declare.
const std::string& scatteredSoundHeadersTs(int otherChannels, int otherRate);
// 8 s of 320x240 pictures with 1 s of sound in Matroska, which declares
// no length of either stream.
const std::string& shortSoundMkv();
// 4 s of the clip's kind in MP4 with random bytes (seeded) from its sound
// packet at 2.5 s to its end: nothing after the damage can be decoded.
// *damageStart: the time of the first packet the damage reaches.
const std::string& damagedToTheEndMp4(double* damageStart = nullptr);

// The 3 s clip cut to half its bytes: an MP4 with its index at the front, and
// a Matroska file; both still declare the full duration.
const std::string& truncatedMp4();
const std::string& truncatedMkv();
// Files cut short whose demuxers measure the length of the data left, while
// their headers state the whole: a 3 s AVI (MPEG-4 pictures, MP3 sound) cut
// to 80 % of its bytes, its index at the end lost and its stream headers
// counting every frame; a 3 s WAV cut in half, its data chunk's size
// stating all of it; a 3 s WMV (ASF) cut in half, its file properties
// stating the play duration.
const std::string& truncatedAvi();
const std::string& truncatedWav();
const std::string& truncatedWmv();

// The 3 s clip in Matroska with a SubRip subtitle stream of two lines.
const std::string& subtitledClip();

// A WebM of one 8x8 VP8 picture that declares a duration of 1.0 s: its one
// block carries no duration and the track no default frame duration, as
// still-picture WebM files of other muxers are written.
const std::string& stillWebm();

}  // namespace TestClips
