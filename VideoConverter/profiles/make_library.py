#!/usr/bin/env python3
"""Writes the installed profile library from the tables below.

Outputs, beside this script:
  all_profile.xml        the system library (categories and profile links)
  profile/<ID>.xml       one single-profile file per profile
  icons/<key>.svg        one drawing per category (the user's Custom and Recent
                         ones too), per profile and the star mark; the build
                         renders them to ICON/<key>.png

Edit the tables and run the script again; the outputs are committed. Codec
names are the engine's codec names (engine/common/CodecNames.h); every one
must have an encoder in Debian's FFmpeg, which the library test checks.
"""
import os
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- Choice lists ------------------------------------------------------------

FPS_ALL = "original,auto,60,59.94,50,30,29.97,25,24,23.976"
FPS_DEVICE = "auto,60,30,29.97,25,24,23.976"
FPS_DEVICE30 = "auto,30,29.97,25,24,23.976,15"
FPS_MPEG2 = "original,auto,60,59.94,50,30,29.97,25,24,23.976"
SIZES_ALL = "original,auto,3840*2160,2560*1440,1920*1080,1280*720,854*480,640*360"
VBR_ALL = "0,-1,1,2,3,20000,12000,8000,5000,3000,2000,1500,1000,800"
ABR_STD = "64000,96000,128000,160000,192000,256000,320000"
ABR_AC3 = "96000,128000,192000,224000,256000,320000,384000,448000,640000"
SR_STD = "32000,44100,48000"
CH_STEREO = "1,2"
CH_SURROUND = "1,2,6"


def device_vbr(top):
    """Automatic, the quality codes and rates up to top kbit/s."""
    steps = [r for r in (20000, 15000, 10000, 8000, 6000, 5000, 4000, 3000, 2500, 2000,
                         1500, 1200, 1000, 800, 600, 400) if r <= top]
    return "-1,1,2,3," + ",".join(str(r) for r in steps)


def sizes(*items, auto=True, original=False):
    words = (["original"] if original else []) + (["auto"] if auto else [])
    return ",".join(words + list(items))


# ---- Profiles ----------------------------------------------------------------


class P:
    """One profile. Sizes, rates and bitrates use 0 for the source's value
    and -1 for an automatic one."""

    def __init__(self, id, name, comment, ext, kind="", *, vcodec=None, acodec="aac",
                 width=0, height=0, fps=0, vbr=-1, abr=128000, sr=44100, ch=2,
                 stream_kind=None, ptype=0, options=None, choices=None, icon=None, label=None,
                 star=False, skip=False):
        self.id, self.name, self.comment, self.ext, self.kind = id, name, comment, ext, kind
        self.vcodec, self.acodec = vcodec, acodec
        self.width, self.height, self.fps, self.vbr = width, height, fps, vbr
        self.abr, self.sr, self.ch = abr, sr, ch
        self.stream_kind = stream_kind if stream_kind is not None else (0 if vcodec is not None else 1)
        self.ptype, self.options = ptype, options or {}
        self.choices = choices or {}
        self.icon, self.label = icon, label
        self.star, self.skip = star, skip


def video(id, name, comment, ext, vcodec, vcodecs, acodecs, *, kind="", size=(0, 0), fps=0,
          vbr=-1, abr=128000, sr=44100, ch=2, size_list=SIZES_ALL, fps_list=FPS_ALL,
          vbr_list=VBR_ALL, abr_list=ABR_STD, sr_list=SR_STD, ch_list=CH_SURROUND,
          acodec=None, fourcc=None, icon="film", label=None, **kw):
    acodec = acodec or acodecs.split(",")[0]
    choices = {
        "VideoCodec": (vcodecs, vcodecs.split(",").index(vcodec)),
        "AudioCodec": (acodecs, acodecs.split(",").index(acodec)),
        "Size": (size_list, default_index(size_list, size)),
        "FrameRate": (fps_list, default_index(fps_list, fps)),
        "VideoBitrate": (vbr_list, vbr_list.split(",").index(str(vbr))),
        "AudioBitrate": (abr_list, abr_list.split(",").index(str(abr))),
        "SampleRate": (sr_list, sr_list.split(",").index(str(sr))),
        "Channels": (ch_list, ch_list.split(",").index(str(ch))),
    }
    if fourcc:
        choices["FourCC"] = (fourcc, vcodecs.split(",").index(vcodec))
    p = P(id, name, comment, ext, kind, vcodec=vcodec, acodec=acodec, width=size[0],
          height=size[1], fps=fps, vbr=vbr, abr=abr, sr=sr, ch=ch, choices=choices, icon=icon,
          label=label, **kw)
    p.fourcc = fourcc.split(",")[choices["FourCC"][1]] if fourcc else ""
    return p


def audio(id, name, comment, ext, acodec, acodecs, *, abr=128000, sr=44100, ch=2,
          abr_list=ABR_STD, sr_list=SR_STD, ch_list=CH_STEREO, label=None, **kw):
    choices = {
        "AudioCodec": (acodecs, acodecs.split(",").index(acodec)),
        "AudioBitrate": (abr_list, abr_list.split(",").index(str(abr)) if abr_list else -1),
        "SampleRate": (sr_list, sr_list.split(",").index(str(sr))),
        "Channels": (ch_list, ch_list.split(",").index(str(ch))),
    }
    return P(id, name, comment, ext, acodec=acodec, abr=abr, sr=sr, ch=ch, choices=choices,
             icon="note", label=label, **kw)


def default_index(values, value):
    items = values.split(",")
    if isinstance(value, tuple):
        if value == (0, 0):
            return items.index("original")
        if value == (-1, -1):
            return items.index("auto")
        return items.index("%d*%d" % value)
    if value == 0:
        return items.index("original")
    if value == -1:
        return items.index("auto")
    return items.index(("%g" % value))


def device(id, name, comment, kind, max_size, sizes_list, top_kbps, *, plays, vcodec="h264",
           vcodecs=None, acodecs="aac", fps_list=FPS_DEVICE, icon="phone", label=None,
           ext=".mp4", abr=128000, sr=44100, ch=2, ch_list=CH_STEREO, abr_list=ABR_STD,
           sr_list=SR_STD, size=(-1, -1), **kw):
    """A device profile. plays: (profile, level) of the H.264 (or, for an
    HEVC profile, the HEVC) videos the device plays, e.g. ("baseline", "3.0");
    the video is made with them and its bit rate, also the peak of a video
    made at a quality, stays at most top_kbps. Every size of sizes_list at
    every rate of fps_list must lie within that level."""
    p = video(id, name, comment, ext, vcodec, vcodecs or vcodec, acodecs, kind=kind, size=size,
              fps=-1, vbr=-1, abr=abr, sr=sr, ch=ch, size_list=sizes_list, fps_list=fps_list,
              vbr_list=device_vbr(top_kbps), abr_list=abr_list, sr_list=sr_list,
              ch_list=ch_list, icon=icon, label=label or kind, **kw)
    family = "hevc" if vcodec == "hevc" else "h264"
    p.options.update({family + "_profile": plays[0], family + "_level": plays[1],
                      "max_video_bitrate": str(top_kbps)})
    return p


def remux(id, name, comment, ext, *, stream_kind=0, label, lossless=1, icon="copy"):
    return P(id, name, comment, ext, vcodec="", acodec="", width=0, height=0, fps=0, vbr=0,
             abr=0, sr=0, ch=0, stream_kind=stream_kind, ptype=1,
             options={"lossless": str(lossless)}, icon=icon, label=label)


def three_d(id, name, comment, ext, mode, vcodec="h264", vcodecs="h264,mpeg4", acodecs="aac,mp3",
            label="3D", fourcc=None, full=0):
    p = video(id, name, comment, ext, vcodec, vcodecs, acodecs, fourcc=fourcc, ptype=8,
              icon="glasses", label=label,
              options={"render_3d_mode": str(mode), "render_3d_depth": "50",
                       "render_3d_swtich": "0", "render_3d_full": str(full)})
    p.choices["3DMode"] = ("1,2,3,4", mode - 1)
    p.choices["3DDepth"] = ("20,30,40,50,60,70,80,90,100", 3)
    return p


CATEGORIES = []


def category(id, name, icon, label, profiles):
    CATEGORIES.append((id, name, icon, label, profiles))


category(101, "Common Video", "film", "VIDEO", [
    video(10001001, "MP4 H.264 Video", "MPEG-4 video with H.264 and AAC, plays almost everywhere",
          ".mp4", "h264", "h264,mpeg4", "aac,mp3,ac3", label="MP4", star=True),
    video(10001002, "MP4 HEVC Video", "MPEG-4 video with H.265/HEVC: the same picture in half the size",
          ".mp4", "hevc", "hevc,h264", "aac,ac3", label="HEVC"),
    video(10001003, "MKV Video", "Matroska video with H.264, many audio formats",
          ".mkv", "h264", "h264,hevc,mpeg4,vp9", "aac,ac3,mp3,flac,vorbis", label="MKV"),
    video(10001004, "AVI Video", "AVI with MPEG-4 Part 2 video and MP3 audio",
          ".avi", "mpeg4", "mpeg4,h264,mjpeg", "mp3,ac3,pcm_s16le", fourcc="FMP4,H264,MJPG",
          label="AVI", ch_list=CH_STEREO, abr_list=ABR_STD),
    video(10001005, "MOV QuickTime Video", "QuickTime movie with H.264 and AAC",
          ".mov", "h264", "h264,mpeg4,mjpeg", "aac,pcm_s16le", kind="QuickTime Movie Format",
          label="MOV"),
    video(10001006, "WMV Video", "Windows Media video (WMV 8) with WMA audio",
          ".wmv", "wmv2", "wmv2", "wmav2", size=(-1, -1), label="WMV", ch_list=CH_STEREO,
          size_list=sizes("1920*1080", "1280*720", "854*480", "640*480", original=True)),
    video(10001007, "MPEG-2 Video", "MPEG-2 program stream, as used by DVD players",
          ".mpg", "mpeg2video", "mpeg2video,mpeg1video", "mp2,ac3", abr=192000, sr=48000,
          fps_list=FPS_MPEG2, vbr=8000, abr_list="128000,160000,192000,224000,256000,320000,384000",
          ch_list=CH_STEREO, label="MPG"),
    video(10001008, "WebM VP9 Video", "WebM with VP9 video and Opus audio, for the web",
          ".webm", "vp9", "vp9,vp8", "opus,vorbis", sr=48000, sr_list="48000", ch_list=CH_STEREO,
          label="WEBM"),
    video(10001009, "FLV Video", "Flash video with H.264 or Sorenson Spark",
          ".flv", "h264", "h264,flv1", "aac,mp3", sr=44100, sr_list="22050,44100",
          ch_list=CH_STEREO, size=(-1, -1), abr_list="64000,96000,128000,160000",
          size_list=sizes("1280*720", "854*480", "640*360", "480*270"), label="FLV"),
    video(10001010, "3GP Video", "3GPP video for older mobile phones",
          ".3gp", "h263", "h263,h264", "aac", size=(176, 144), fps=15, vbr=200, abr=64000,
          sr=22050, ch=1, size_list="176*144,352*288,128*96", fps_list="15,12.5,10,25,30",
          vbr_list="400,300,200,128,64", abr_list="32000,48000,64000", sr_list="8000,16000,22050",
          ch_list=CH_STEREO, label="3GP"),
    video(10001011, "WebM VP8 Video", "WebM with VP8 video and Vorbis audio",
          ".webm", "vp8", "vp8", "vorbis", sr=48000, sr_list="44100,48000", ch_list=CH_STEREO,
          label="VP8"),
])

category(102, "Common Audio", "note", "AUDIO", [
    audio(10001101, "MP3 Audio", "MPEG Layer-3 audio, for every player", ".mp3", "mp3", "mp3",
          abr=192000, abr_list="32000,64000,96000,128000,160000,192000,256000,320000",
          sr_list="8000,11025,16000,22050,32000,44100,48000", label="MP3", star=True),
    audio(10001102, "AAC Audio (M4A)", "AAC in an MPEG-4 audio file", ".m4a", "aac", "aac,alac",
          abr_list="64000,96000,128000,160000,192000,256000,320000",
          sr_list="22050,32000,44100,48000", ch_list=CH_SURROUND, label="M4A"),
    audio(10001103, "FLAC Lossless Audio", "Free Lossless Audio Codec", ".flac", "flac", "flac",
          abr=0, abr_list="", sr_list="44100,48000,88200,96000", ch_list=CH_SURROUND,
          label="FLAC"),
    audio(10001104, "WAV Audio", "Uncompressed 16-bit PCM in a WAV file", ".wav", "pcm_s16le",
          "pcm_s16le", abr=0, abr_list="", sr_list="8000,11025,22050,32000,44100,48000",
          ch_list=CH_SURROUND, label="WAV"),
    audio(10001105, "OGG Vorbis Audio", "Ogg Vorbis audio", ".ogg", "vorbis", "vorbis",
          abr_list="64000,96000,128000,160000,192000,256000,320000",
          sr_list="22050,32000,44100,48000", label="OGG"),
    audio(10001106, "AC3 Dolby Digital Audio", "AC-3 audio, stereo or 5.1", ".ac3", "ac3", "ac3",
          abr=192000, sr=48000, abr_list=ABR_AC3, sr_list=SR_STD, ch_list=CH_SURROUND,
          label="AC3"),
    audio(10001107, "WMA Audio", "Windows Media Audio 2", ".wma", "wmav2", "wmav2",
          abr_list="64000,96000,128000,160000,192000,256000,320000", sr_list="22050,32000,44100,48000",
          label="WMA"),
])

APPLE_SIZES = sizes("1920*1080", "1280*720", "960*540", "640*360")
ABR_IPOD = "64000,96000,128000,160000"
# H.264 levels by what they hold at most (frame size and macroblocks a
# second): 3.0 640x480 at 30; 3.1 1280x720 at 30; 4.0 and 4.1 1920x1080 at
# 30; 4.2 1920x1080 at 60. HEVC 5.1: 3840x2160 at 60.
category(103, "Apple Devices", "phone", "APPLE", [
    # iPod classic and nano: the low-complexity Baseline profile, level 3.0,
    # 640x480 at 30 frames, 2.5 Mbit/s, AAC up to 160 kbit/s.
    device(10001201, "iPod", "iPod classic and nano video, 640x480", "iPod", None,
           "640*480,480*320,320*240", 2500, plays=("baseline", "3.0"), size=(640, 480),
           fps_list=FPS_DEVICE30, abr_list=ABR_IPOD, icon="player"),
    device(10001202, "iPhone", "iPhone, H.264 up to 1080p", "iPhone", None, APPLE_SIZES, 10000,
           plays=("high", "4.2"), label="iPhone"),
    device(10001203, "iPad", "iPad, H.264 up to 1080p", "iPad", None, APPLE_SIZES, 10000,
           plays=("high", "4.2"), icon="tablet", label="iPad"),
    # Apple TV (3rd generation): High profile level 4.0, 1080p at 30 frames.
    device(10001204, "Apple TV", "Apple TV, H.264 up to 1080p with AAC or AC-3 5.1", "Apple TV",
           None, APPLE_SIZES, 15000, plays=("high", "4.0"), fps_list=FPS_DEVICE30,
           acodecs="aac,ac3", ch_list="2,6", sr=48000, icon="tv", label="ATV"),
    device(10001205, "Apple TV 4K (HEVC)", "Apple TV 4K, HEVC up to 2160p", "Apple TV", None,
           sizes("3840*2160", "1920*1080", "1280*720"), 20000, plays=("main", "5.1"),
           vcodec="hevc", acodecs="aac,ac3", ch_list="2,6", sr=48000, icon="tv", label="ATV 4K"),
])

category(104, "Android Phones", "phone", "PHONE", [
    device(10001301, "Samsung Galaxy Phone", "Samsung Galaxy S and A series, up to 1080p",
           "Android Phone", None, APPLE_SIZES, 10000, plays=("high", "4.2"), label="Galaxy"),
    device(10001302, "Google Pixel", "Google Pixel phones, up to 1080p", "Android Phone", None,
           APPLE_SIZES, 10000, plays=("high", "4.2"), label="Pixel"),
    # Any Android phone decodes the Baseline profile; 720p at 30 is level 3.1.
    device(10001303, "Android Phone (HD)", "Any Android phone, 720p", "Android Phone", None,
           sizes("1280*720", "854*480", "640*360"), 4000, plays=("baseline", "3.1"),
           fps_list=FPS_DEVICE30, label="Android"),
    device(10001304, "Android Phone (Small)", "Older or small Android phones, 480p",
           "Android Phone", None, sizes("854*480", "640*360", "480*320"), 1500,
           plays=("baseline", "3.1"), fps_list=FPS_DEVICE30, label="Android"),
])

category(105, "Tablets", "tablet", "TABLET", [
    device(10001401, "Samsung Galaxy Tab", "Samsung Galaxy Tab, up to 1080p", "Tablet", None,
           APPLE_SIZES, 10000, plays=("high", "4.2"), icon="tablet", label="Tab"),
    device(10001402, "Amazon Fire Tablet", "Amazon Fire HD tablets, up to 1080p", "Tablet", None,
           APPLE_SIZES, 8000, plays=("high", "4.1"), fps_list=FPS_DEVICE30, icon="tablet",
           label="Fire"),
    device(10001403, "Android Tablet", "Any Android tablet, 720p", "Tablet", None,
           sizes("1280*720", "854*480"), 5000, plays=("main", "3.1"), fps_list=FPS_DEVICE30,
           icon="tablet", label="Tablet"),
])

category(106, "TV", "tv", "TV", [
    device(10001451, "Smart TV (1080p)", "Full HD smart TVs, H.264 with AAC or AC-3", "TV", None,
           sizes("1920*1080", "1280*720"), 15000, plays=("high", "4.2"), acodecs="aac,ac3",
           ch_list="2,6", sr=48000, icon="tv", label="HD TV"),
    device(10001452, "4K Ultra HD TV", "4K TVs, HEVC up to 2160p", "TV", None,
           sizes("3840*2160", "1920*1080"), 20000, plays=("main", "5.1"), vcodec="hevc",
           acodecs="aac,ac3", ch_list="2,6", sr=48000, icon="tv", label="4K TV"),
    device(10001453, "Samsung TV", "Samsung smart TVs, MKV with H.264", "TV", None,
           sizes("1920*1080", "1280*720"), 15000, plays=("high", "4.2"), ext=".mkv",
           acodecs="aac,ac3", ch_list="2,6", sr=48000, icon="tv", label="Samsung"),
    device(10001454, "LG TV", "LG smart TVs, MP4 with H.264", "TV", None,
           sizes("1920*1080", "1280*720"), 15000, plays=("high", "4.2"), acodecs="aac,ac3",
           ch_list="2,6", sr=48000, icon="tv", label="LG"),
    device(10001455, "Sony Bravia TV", "Sony Bravia TVs, MP4 with H.264", "TV", None,
           sizes("1920*1080", "1280*720"), 15000, plays=("high", "4.2"), acodecs="aac,ac3",
           ch_list="2,6", sr=48000, icon="tv", label="Sony"),
])

# Consoles whose memory cards or USB storage use FAT32 hold at most 4 GB per
# file: 10001514, 10001515, 10001517 and 10001518.
category(107, "Game Consoles", "console", "GAME", [
    device(10001514, "PS3", "PlayStation 3, H.264 up to 1080p (4 GB per file)", "Game Console",
           None, sizes("1920*1080", "1280*720"), 15000, plays=("high", "4.2"), icon="console",
           label="PS3"),
    # PSP: the Main profile at level 3.0.
    device(10001515, "PSP", "PlayStation Portable, 480x272 (4 GB per file)", "Game Console", None,
           sizes("480*272", "320*240"), 768, plays=("main", "3.0"), fps_list=FPS_DEVICE30,
           icon="handheld", label="PSP"),
    device(10001516, "PS4", "PlayStation 4, H.264 up to 1080p", "Game Console", None,
           sizes("1920*1080", "1280*720"), 15000, plays=("high", "4.2"), icon="console",
           label="PS4"),
    # Xbox 360: High profile up to level 4.1, 1080p at 30, 10 Mbit/s.
    device(10001517, "Xbox 360", "Xbox 360, H.264 up to 1080p (4 GB per file)", "Game Console",
           None, sizes("1920*1080", "1280*720"), 10000, plays=("high", "4.1"),
           fps_list=FPS_DEVICE30, icon="console", label="X360"),
    device(10001518, "PS Vita", "PlayStation Vita, 960x544 (4 GB per file)", "Game Console",
           None, sizes("960*544", "480*272"), 2500, plays=("high", "3.1"), fps_list=FPS_DEVICE30,
           icon="handheld", label="Vita"),
    device(10001519, "Xbox One", "Xbox One and Series, H.264 up to 1080p", "Game Console", None,
           sizes("1920*1080", "1280*720"), 15000, plays=("high", "4.2"), acodecs="aac,ac3",
           ch_list="2,6", sr=48000, icon="console", label="XB1"),
    device(10001520, "Nintendo Switch", "Nintendo Switch, H.264 720p", "Game Console", None,
           sizes("1280*720", "854*480"), 5000, plays=("high", "4.1"), icon="handheld",
           label="Switch"),
])

category(108, "Web Sharing", "web", "WEB", [
    device(10001601, "YouTube 1080p", "Upload to YouTube, Full HD", "Web", None,
           sizes("1920*1080", "1280*720", "854*480"), 12000, plays=("high", "4.2"),
           fps_list=FPS_DEVICE, sr=48000, icon="web", label="YouTube"),
    device(10001602, "YouTube 720p", "Upload to YouTube, HD", "Web", None,
           sizes("1280*720", "854*480"), 6000, plays=("high", "4.0"), sr=48000, icon="web",
           label="YT 720"),
    device(10001603, "Vimeo", "Upload to Vimeo, up to 1080p", "Web", None,
           sizes("1920*1080", "1280*720"), 10000, plays=("high", "4.2"), sr=48000, icon="web",
           label="Vimeo"),
    device(10001604, "Facebook", "Upload to Facebook, 720p", "Web", None,
           sizes("1280*720", "854*480"), 4000, plays=("high", "4.0"), icon="web",
           label="Facebook"),
    # Twitter takes at most 40 frames a second.
    device(10001605, "Twitter", "Post on Twitter, 720p, at most 140 s", "Web", None,
           sizes("1280*720", "640*360"), 5000, plays=("high", "4.0"), fps_list=FPS_DEVICE30,
           icon="web", label="Twitter"),
])

category(109, "3D Video", "glasses", "3D", [
    three_d(10001801, "3D MP4 Red/Blue Anaglyph", "Watch with red/blue glasses", ".mp4", 1),
    three_d(10001802, "3D MP4 Red/Green Anaglyph", "Watch with red/green glasses", ".mp4", 2),
    three_d(10001803, "3D MP4 Side-by-Side", "For 3D TVs and VR viewers", ".mp4", 3, label="SBS"),
    three_d(10001804, "3D MKV Top-and-Bottom", "For 3D TVs and projectors", ".mkv", 4,
            label="TAB"),
    three_d(10001805, "3D AVI Red/Blue Anaglyph", "Anaglyph 3D in an AVI file", ".avi", 1,
            vcodec="mpeg4", vcodecs="mpeg4,h264", acodecs="mp3,ac3", fourcc="FMP4,H264"),
])

# Lossless copies take the streams over unchanged ("lossless" bit 1: streams
# may be copied; bit 2 as well: subtitles are taken along).
category(110, "Lossless Copy", "copy", "COPY", [
    remux(10001702, "Copy Streams (Same Format)", "All video and audio streams in the source's format, no re-encoding",
          ".*", label="COPY"),
    remux(10001703, "MKV Lossless Copy", "All video, audio and subtitle streams into Matroska",
          ".mkv", stream_kind=3, lossless=3, label="MKV"),
    remux(10001704, "MP4 Lossless Copy", "All video and audio streams into MPEG-4, no re-encoding",
          ".mp4", label="MP4"),
    remux(10001705, "MOV Lossless Copy", "All video and audio streams into QuickTime", ".mov",
          label="MOV"),
])

category(111, "Multi-track", "tracks", "TRACKS", [
    video(10001901, "MKV Multi-track (H.264)", "Several audio and subtitle tracks in Matroska",
          ".mkv", "h264", "h264,hevc", "aac,ac3,mp3", ptype=4, stream_kind=3, icon="tracks",
          label="MKV"),
    video(10001902, "MP4 Multi-track (H.264)", "Several audio tracks in MPEG-4", ".mp4", "h264",
          "h264,hevc", "aac,ac3", ptype=4, icon="tracks", label="MP4"),
    video(10001903, "MKV Multi-track (HEVC)", "Several audio and subtitle tracks, HEVC video",
          ".mkv", "hevc", "hevc,h264", "ac3,aac", ptype=4, stream_kind=3, sr=48000, abr=192000,
          icon="tracks", label="HEVC"),
])

category(112, "Editing Software", "clapper", "EDIT", [
    video(10002001, "Final Cut Pro", "Apple ProRes 422 in QuickTime, for editing",
          ".mov", "prores", "prores,h264", "pcm_s16le,aac", kind="Final Cut Pro", sr=48000,
          vbr=0, abr=0, abr_list="0,128000,192000,256000,320000", icon="clapper", label="FCP"),
    video(10002002, "iMovie", "H.264 QuickTime movie for iMovie", ".mov", "h264", "h264,prores",
          "aac,pcm_s16le", kind="QuickTime Movie Format", sr=48000, icon="clapper",
          label="iMovie"),
    video(10002003, "Adobe Premiere", "H.264 MP4 for Premiere Pro and Premiere Elements", ".mp4",
          "h264", "h264,mpeg2video", "aac,ac3", sr=48000, kind="Editing", icon="clapper",
          label="Premiere"),
    video(10002004, "Windows Movie Maker", "WMV for Windows Movie Maker", ".wmv", "wmv2", "wmv2",
          "wmav2", size=(-1, -1), kind="Editing", icon="clapper", label="WMM",
          ch_list=CH_STEREO, size_list=sizes("1280*720", "854*480", "640*480", original=True)),
])

# Not linked in the library: the main window opens it for full disc copies.
FULL_DISC_COPY = remux(10001701, "Full Disc Copy", "The whole disc, copied as it is", "",
                       stream_kind=3, lossless=3, label="DISC")

# ---- Writers ------------------------------------------------------------------


def attrs(pairs):
    return " ".join("%s=%s" % (k, quoteattr(str(v))) for k, v in pairs)


def number(value):
    if isinstance(value, float):
        return ("%r" % value).rstrip("0").rstrip(".") if value != int(value) else str(int(value))
    return str(value)


def profile_xml(p):
    lines = ['<?xml version="1.0" encoding="UTF-8" ?>', '<Profile Version="1">']
    lines.append("    <Info %s />" % attrs([("ID", p.id), ("BaseID", 0), ("Name", p.name),
                                             ("Comment", p.comment), ("Kind", p.kind)]))
    lines.append("    <Format %s />" % attrs([("Extension", p.ext), ("StreamKind", p.stream_kind),
                                               ("ProfileType", p.ptype), ("Exporter", ""),
                                               ("Mode", 0)]))
    lines.append("    <Audio %s />" % attrs([("Codec", p.acodec), ("Bitrate", p.abr),
                                              ("SampleRate", p.sr), ("Channels", p.ch)]))
    if p.stream_kind not in (1, 4):
        lines.append("    <Video %s />" % attrs([("Codec", p.vcodec or ""),
                                                  ("FourCC", getattr(p, "fourcc", "")),
                                                  ("Width", p.width), ("Height", p.height),
                                                  ("FrameRate", number(p.fps)),
                                                  ("Bitrate", p.vbr)]))
    if p.options:
        lines.append("    <Options>")
        for key in sorted(p.options):
            lines.append("        <Option %s />" % attrs([("Key", key), ("Value", p.options[key])]))
        lines.append("    </Options>")
    lines.append("    <Choices>")
    for key in sorted(p.choices):
        values, default = p.choices[key]
        lines.append("        <Choice %s />" % attrs([("Key", key), ("Values", values),
                                                       ("Default", default)]))
    lines.append("    </Choices>")
    lines.append("</Profile>")
    return "\n".join(lines) + "\n"


def library_xml():
    lines = ['<?xml version="1.0" encoding="UTF-8" ?>',
             '<ProfileLib DefaultID="10001001" RecentLimited="9">']
    for cid, name, _icon, _label, profiles in CATEGORIES:
        lines.append("    <Category %s>" % attrs([("ID", cid), ("Name", name), ("Platform", 0),
                                                   ("Brand", 0), ("Skip", 0)]))
        for p in profiles:
            pairs = [("ID", p.id), ("Name", p.name), ("Comment", p.comment),
                     ("Skip", 1 if p.skip else 0), ("Flag", 4 if p.star else 0),
                     ("Platform", 0), ("Brand", 0)]
            lines.append("        <ProfileLnk %s />" % attrs(pairs))
        lines.append("    </Category>")
    lines.append("</ProfileLib>")
    return "\n".join(lines) + "\n"


# ---- Icons ----------------------------------------------------------------------

COLOURS = {
    "film": "#3b7dd8", "note": "#8e44ad", "phone": "#2c3e50", "tablet": "#34495e",
    "tv": "#1f618d", "console": "#27ae60", "handheld": "#16a085", "web": "#e67e22",
    "glasses": "#c0392b", "copy": "#7f8c8d", "tracks": "#d35400", "clapper": "#b03a2e",
    "player": "#566573", "custom": "#2f7fc8", "recent": "#7d8a99",
}

SHAPES = {
    # Each drawing fills a 48x48 box; the label sits on the lower band.
    "film": '<rect x="4" y="6" width="40" height="30" rx="4" fill="{c}"/>'
            '<g fill="#ffffff" opacity="0.85">'
            '<rect x="7" y="9" width="4" height="4"/><rect x="7" y="17" width="4" height="4"/>'
            '<rect x="7" y="25" width="4" height="4"/><rect x="37" y="9" width="4" height="4"/>'
            '<rect x="37" y="17" width="4" height="4"/><rect x="37" y="25" width="4" height="4"/>'
            '</g><path d="M20 14 L30 21 L20 28 Z" fill="#ffffff"/>',
    "note": '<circle cx="24" cy="21" r="17" fill="{c}"/>'
            '<path d="M21 10 L31 8 L31 25 A4 4 0 1 1 28 21.5 L28 12.5 L24 13.4 L24 27 '
            'A4 4 0 1 1 21 23.5 Z" fill="#ffffff"/>',
    "phone": '<rect x="15" y="3" width="18" height="34" rx="3" fill="{c}"/>'
             '<rect x="17" y="7" width="14" height="24" fill="#aed6f1"/>'
             '<circle cx="24" cy="34" r="1.5" fill="#ffffff"/>',
    "tablet": '<rect x="8" y="4" width="32" height="33" rx="3" fill="{c}"/>'
              '<rect x="11" y="7" width="26" height="25" fill="#aed6f1"/>'
              '<circle cx="24" cy="34.5" r="1.5" fill="#ffffff"/>',
    "tv": '<rect x="3" y="5" width="42" height="26" rx="2" fill="{c}"/>'
          '<rect x="6" y="8" width="36" height="20" fill="#aed6f1"/>'
          '<rect x="18" y="32" width="12" height="3" fill="{c}"/>',
    "console": '<path d="M10 14 H38 A8 8 0 0 1 44 28 L40 35 A4 4 0 0 1 34 34 L30 29 H18 L14 34 '
               'A4 4 0 0 1 8 35 L4 28 A8 8 0 0 1 10 14 Z" fill="{c}"/>'
               '<rect x="11" y="19" width="8" height="2.5" fill="#ffffff"/>'
               '<rect x="13.75" y="16.25" width="2.5" height="8" fill="#ffffff"/>'
               '<circle cx="33" cy="18.5" r="2" fill="#ffffff"/>'
               '<circle cx="37" cy="22.5" r="2" fill="#ffffff"/>',
    "handheld": '<rect x="3" y="11" width="42" height="22" rx="10" fill="{c}"/>'
                '<rect x="13" y="14" width="22" height="16" fill="#aed6f1"/>'
                '<circle cx="8.5" cy="22" r="2.5" fill="#ffffff"/>'
                '<circle cx="39.5" cy="22" r="2.5" fill="#ffffff"/>',
    "web": '<circle cx="24" cy="20" r="16" fill="{c}"/>'
           '<ellipse cx="24" cy="20" rx="7" ry="16" fill="none" stroke="#ffffff" stroke-width="2"/>'
           '<path d="M8 20 H40 M11 12 H37 M11 28 H37" stroke="#ffffff" stroke-width="2"/>',
    "glasses": '<path d="M3 14 H45 V20 L42 31 H28 L24 23 L20 31 H6 L3 20 Z" fill="#2c3e50"/>'
               '<path d="M6 17 H21 L19 28 H8 Z" fill="#e74c3c"/>'
               '<path d="M27 17 H42 L40 28 H29 Z" fill="#3498db"/>',
    "copy": '<rect x="6" y="4" width="24" height="28" rx="2" fill="{c}"/>'
            '<rect x="16" y="10" width="24" height="28" rx="2" fill="#ffffff" stroke="{c}" '
            'stroke-width="3"/>'
            '<path d="M22 20 H34 M22 26 H34" stroke="{c}" stroke-width="2.5"/>',
    "tracks": '<rect x="5" y="6" width="38" height="7" rx="2" fill="{c}"/>'
              '<rect x="5" y="16" width="30" height="7" rx="2" fill="{c}" opacity="0.8"/>'
              '<rect x="5" y="26" width="22" height="7" rx="2" fill="{c}" opacity="0.6"/>',
    "clapper": '<rect x="5" y="15" width="38" height="22" rx="2" fill="{c}"/>'
               '<path d="M5 8 L42 4 L43 11 L6 15 Z" fill="#2c3e50"/>'
               '<path d="M12 7 L16 13 M21 6 L25 12 M30 5 L34 11" stroke="#ffffff" '
               'stroke-width="2"/>',
    "player": '<rect x="12" y="3" width="24" height="36" rx="4" fill="{c}"/>'
              '<rect x="15" y="6" width="18" height="14" fill="#aed6f1"/>'
              '<circle cx="24" cy="30" r="6" fill="none" stroke="#ffffff" stroke-width="2.5"/>',
}

# The user's own categories (Custom 10000, Recent 20000) have icons too.
SHAPES["custom"] = ('<rect x="8" y="4" width="28" height="34" rx="2" fill="{c}"/>'
                    '<path d="M13 12 H31 M13 18 H31 M13 24 H24" stroke="#ffffff" stroke-width="2.5"/>'
                    '<path d="M26 34 L40 20 L44 24 L30 38 L25 39 Z" fill="#f5b041" stroke="#ffffff" '
                    'stroke-width="1.5"/>')
SHAPES["recent"] = ('<circle cx="24" cy="20" r="17" fill="{c}"/>'
                    '<circle cx="24" cy="20" r="13" fill="#ffffff"/>'
                    '<path d="M24 11 V20 L31 24" fill="none" stroke="{c}" stroke-width="3" '
                    'stroke-linecap="round"/>')
USER_CATEGORIES = ((10000, "custom"), (20000, "recent"))

STAR = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
        '<path d="M8 0.8 L10.1 5.5 L15.2 6 L11.3 9.4 L12.5 14.5 L8 11.8 L3.5 14.5 L4.7 9.4 '
        'L0.8 6 L5.9 5.5 Z" fill="#f5b041" stroke="#b9770e" stroke-width="0.8"/></svg>\n')


def icon_svg(shape, label):
    colour = COLOURS[shape]
    size = 9 if len(label) <= 5 else (7.5 if len(label) <= 7 else 6.5)
    text = label.replace("&", "&amp;").replace("<", "&lt;")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
            + SHAPES[shape].format(c=colour)
            + '<rect x="1" y="38" width="46" height="10" rx="2" fill="%s"/>' % colour
            + '<text x="24" y="46" font-family="DejaVu Sans, sans-serif" font-weight="bold" '
              'font-size="%s" text-anchor="middle" fill="#ffffff">%s</text></svg>\n'
            % (size, text))


def category_icon_svg(shape):
    # Category rows are a third as tall as profile rows: the drawing alone,
    # without the label band, at 20 pixels.
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 1 48 38">'
            + SHAPES[shape].format(c=COLOURS[shape]) + '</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    seen = set()
    for folder in ("profile", "icons"):
        target = os.path.join(HERE, folder)
        if os.path.isdir(target):
            for name in os.listdir(target):
                os.remove(os.path.join(target, name))
    write(os.path.join(HERE, "all_profile.xml"), library_xml())
    for cid, _name, icon, label, profiles in CATEGORIES:
        write(os.path.join(HERE, "icons", "%d.svg" % cid), category_icon_svg(icon))
        for p in profiles:
            assert p.id not in seen, p.id
            seen.add(p.id)
            write(os.path.join(HERE, "profile", "%d.xml" % p.id), profile_xml(p))
            write(os.path.join(HERE, "icons", "%d.svg" % p.id), icon_svg(p.icon, p.label or ""))
    p = FULL_DISC_COPY
    write(os.path.join(HERE, "profile", "%d.xml" % p.id), profile_xml(p))
    write(os.path.join(HERE, "icons", "%d.svg" % p.id), icon_svg(p.icon, p.label))
    for cid, shape in USER_CATEGORIES:
        write(os.path.join(HERE, "icons", "%d.svg" % cid), category_icon_svg(shape))
    write(os.path.join(HERE, "icons", "star.svg"), STAR)


if __name__ == "__main__":
    main()
