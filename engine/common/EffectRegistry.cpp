#include "EffectRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "AVBased/avproc.h"
#include "EngineError.h"
#include "FileUrl.h"
#include "NumberText.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

using namespace AVBased;

// Edit values of the editor: brightness, contrast and saturation move by
// percent of libavfilter's eq range.
const EffectParameterRule kBrightness = {AVPROC_PROP_BRIGHTNESS, -100.0, 100.0, 0.0, false};
const EffectParameterRule kContrast = {AVPROC_PROP_CONTRAST, -100.0, 100.0, 0.0, false};
const EffectParameterRule kSaturation = {AVPROC_PROP_SATURATION, -100.0, 100.0, 0.0, false};
const EffectParameterRule kMirror = {AVPROC_PROP_MIRROR, 0.0, 1.0, 0.0, true};
const EffectParameterRule kVertical = {AVPROC_PROP_VERTICAL, 0.0, 1.0, 0.0, true};
// "1" turns left (counter-clockwise), "2" right (clockwise).
const EffectParameterRule kRotateDirection = {AVPROC_PROP_ROTATE_DIRECTION, 1.0, 2.0, 2.0, true};
const EffectParameterRule k2d3dDepth = {AVPROC_PROP_2D_3D_DEPTH, 0.0, 100.0, 20.0, true};
const EffectParameterRule k2d3dType = {AVPROC_PROP_2D_3D_TYPE, 1.0, 4.0, 1.0, true};
const EffectParameterRule kRender3dDepth = {AVPROC_PROP_RENDER_3D_DEPTH, 0.0, 100.0, 20.0, true};
const EffectParameterRule kRender3dMode = {AVPROC_PROP_RENDER_3D_MODE, 0.0, 4.0, 0.0, true};
const EffectParameterRule kRender3dSwitch = {AVPROC_PROP_RENDER_3D_SWITCH, 0.0, 1.0, 0.0, true};
const EffectParameterRule kRender3dFull = {AVPROC_PROP_RENDER_3D_FULL, 0.0, 1.0, 0.0, true};

// The 3D renderings: anaglyphs, side by side, top and bottom.
enum StereoKind { kStereoNone = 0, kRedBlue = 1, kRedGreen = 2, kSideBySide = 3, kTopBottom = 4 };
// Parallax between the two views per unit of depth, as a share of the
// picture's height: depth 100 separates the views by 5 % of the height.
constexpr double kParallaxPerDepth = 0.0005;

const std::vector<EffectRule>& rules() {
    static const std::vector<EffectRule> table = {
        {AVPROC_BRIGHTNESS_CONTRAST, true, false, {kBrightness, kContrast, kSaturation}},
        {AVPROC_GAUSS_BLUR, true, false, {}},
        {AVPROC_LAPLACIAN_SHARPEN, true, false, {}},
        {AVPROC_GRAY, true, false, {}},
        {AVPROC_FLIP_COLOR, true, false, {}},
        {AVPROC_INVERT, true, false, {}},
        {AVPROC_AGED_FILM, true, false, {}},
        {AVPROC_REVERSE, true, false, {kMirror, kVertical}},
        {AVPROC_ROTATE90, true, true, {kRotateDirection}},
        {AVPROC_3D_RENDER,
         true,
         false,
         {kRender3dDepth, kRender3dMode, kRender3dSwitch, kRender3dFull}},
        {AVPROC_2D_TO_3D, true, false, {k2d3dDepth, k2d3dType}},
    };
    return table;
}

[[noreturn]] void badParam(const std::string& reason) {
    throw EngineError(ERR_BAD_PARAM, reason);
}

double parseValue(const std::string& effect, const EffectParameterRule& rule,
                  const std::string& text) {
    double value = 0.0;
    const std::string where = "The effect \"" + effect + "\" parameter \"" + rule.name + "\"";
    if (!ParseNumber(text.c_str(), &value) || !std::isfinite(value)) {
        badParam(where + " is not a number: \"" + text + "\"");
    }
    if (rule.wholeNumber && value != std::floor(value)) {
        badParam(where + " must be a whole number: \"" + text + "\"");
    }
    if (value < rule.minimum || value > rule.maximum) {
        badParam(where + " is out of range " + NumberText(rule.minimum) + ".." +
                 NumberText(rule.maximum) + ": \"" + text + "\"");
    }
    return value;
}

const EffectRule& requireRule(const std::string& name) {
    const EffectRule* rule = FindEffect(name);
    if (rule == nullptr) {
        throw EngineError(ERR_NOT_FOUND, "Unknown effect \"" + name + "\"");
    }
    return *rule;
}

std::string eqFilter(const std::string& name, const EffectParameters& parameters) {
    const double brightness = EffectValue(name, parameters, AVPROC_PROP_BRIGHTNESS);
    const double contrast = EffectValue(name, parameters, AVPROC_PROP_CONTRAST);
    const double saturation = EffectValue(name, parameters, AVPROC_PROP_SATURATION);
    if (brightness == 0.0 && contrast == 0.0 && saturation == 0.0) {
        return "null";
    }
    return "eq=brightness=" + NumberText(brightness / 100.0) +
           ":contrast=" + NumberText(1.0 + contrast / 100.0) +
           ":saturation=" + NumberText(1.0 + saturation / 100.0);
}

std::string reverseFilter(const std::string& name, const EffectParameters& parameters) {
    const bool mirror = EffectValue(name, parameters, AVPROC_PROP_MIRROR) != 0.0;
    const bool vertical = EffectValue(name, parameters, AVPROC_PROP_VERTICAL) != 0.0;
    if (mirror && vertical) {
        return "hflip,vflip";
    }
    return mirror ? "hflip" : vertical ? "vflip" : "null";
}

// The right eye's view is the picture moved right by the parallax (the
// scene lies behind the screen), its left edge black; the left eye's is the
// picture itself. Both go side by side into stereo3d, which arranges them
// as asked. The parallax is an even number of pixels taken from the height,
// which neither the padding nor the cut changes.
std::string stereoFilter(double depth, int kind, bool swapEyes, bool fullViews) {
    if (kind == kStereoNone) {
        return "null";
    }
    const std::string parallax = "2*trunc(ih*" + NumberText(depth * kParallaxPerDepth / 2.0) + ")";
    // Halved views keep the picture's size, each view squeezed, with
    // square pixels (a 3D display stretches them back).
    const char* arrangement = kind == kRedBlue    ? "arbg"
                              : kind == kRedGreen ? "argg"
                              : kind == kSideBySide
                                  ? (fullViews ? "sbsl" : "sbsl,scale=w=iw/2:h=ih,setsar=1")
                                  : (fullViews ? "abl" : "abl,scale=w=iw:h=ih/2,setsar=1");
    return "split=2[stereoleft][stereoright];[stereoright]pad=w=iw+" + parallax +
           ":h=ih:x=" + parallax + ":y=0,crop=w=iw-" + parallax +
           ":h=ih:x=0:y=0[stereomoved];[stereoleft][stereomoved]hstack=inputs=2,stereo3d=in=" +
           (swapEyes ? "sbsr" : "sbsl") + ":out=" + arrangement;
}

}  // namespace

const std::vector<EffectRule>& AllEffects() {
    return rules();
}

const EffectRule* FindEffect(const std::string& name) {
    for (const EffectRule& rule : rules()) {
        if (name == rule.name) {
            return &rule;
        }
    }
    return nullptr;
}

const EffectParameterRule* FindEffectParameter(const EffectRule& rule, const std::string& name) {
    for (const EffectParameterRule& parameter : rule.parameters) {
        if (name == parameter.name) {
            return &parameter;
        }
    }
    return nullptr;
}

void CheckEffect(const std::string& name, const EffectParameters& parameters) {
    const EffectRule& rule = requireRule(name);
    for (size_t i = 0; i < parameters.size(); ++i) {
        const std::string& parameter = parameters[i].first;
        const EffectParameterRule* parameterRule = FindEffectParameter(rule, parameter);
        if (parameterRule == nullptr) {
            badParam("The effect \"" + name + "\" takes no parameter \"" + parameter + "\"");
        }
        for (size_t j = 0; j < i; ++j) {
            if (parameters[j].first == parameter) {
                badParam("The effect \"" + name + "\" parameter \"" + parameter +
                         "\" is given twice");
            }
        }
        parseValue(name, *parameterRule, parameters[i].second);
    }
}

double EffectValue(const std::string& name, const EffectParameters& parameters,
                   const std::string& parameter) {
    const EffectRule& rule = requireRule(name);
    const EffectParameterRule* parameterRule = FindEffectParameter(rule, parameter);
    if (parameterRule == nullptr) {
        badParam("The effect \"" + name + "\" takes no parameter \"" + parameter + "\"");
    }
    for (const auto& [given, text] : parameters) {
        if (given == parameter) {
            return parseValue(name, *parameterRule, text);
        }
    }
    return parameterRule->fallback;
}

bool IsStereoEffect(const std::string& name) {
    return name == AVPROC_2D_TO_3D || name == AVPROC_3D_RENDER;
}

std::string NotRenderableReason(const std::string& name) {
    const EffectRule* rule = FindEffect(name);
    if (rule == nullptr) {
        return "Unknown effect \"" + name + "\"";
    }
    if (!rule->renderable) {
        return "The effect \"" + name + "\" cannot be rendered by this build yet";
    }
    return "";
}

std::string EffectFilter(const std::string& name, const EffectParameters& parameters) {
    CheckEffect(name, parameters);
    const std::string reason = NotRenderableReason(name);
    if (!reason.empty()) {
        throw EngineError(ERR_BAD_STATE, reason);
    }
    if (name == AVPROC_BRIGHTNESS_CONTRAST) {
        return eqFilter(name, parameters);
    }
    if (name == AVPROC_GAUSS_BLUR) {
        return "gblur=sigma=1.5";
    }
    if (name == AVPROC_LAPLACIAN_SHARPEN) {
        return "unsharp=luma_msize_x=5:luma_msize_y=5:luma_amount=1.2";
    }
    if (name == AVPROC_GRAY) {
        return "hue=s=0";
    }
    if (name == AVPROC_FLIP_COLOR) {
        // The red and blue components trade places.
        return "colorchannelmixer=rr=0:rb=1:br=1:bb=0";
    }
    if (name == AVPROC_INVERT) {
        return "negate";
    }
    if (name == AVPROC_AGED_FILM) {
        // Sepia toning with darkened corners.
        return "colorchannelmixer=rr=0.393:rg=0.769:rb=0.189:gr=0.349:gg=0.686:gb=0.168:"
               "br=0.272:bg=0.534:bb=0.131,vignette=angle=PI/5";
    }
    if (name == AVPROC_REVERSE) {
        return reverseFilter(name, parameters);
    }
    if (name == AVPROC_ROTATE90) {
        return EffectValue(name, parameters, AVPROC_PROP_ROTATE_DIRECTION) == 1.0
                   ? "transpose=cclock"
                   : "transpose=clock";
    }
    if (name == AVPROC_2D_TO_3D) {
        return stereoFilter(EffectValue(name, parameters, AVPROC_PROP_2D_3D_DEPTH),
                            static_cast<int>(EffectValue(name, parameters, AVPROC_PROP_2D_3D_TYPE)),
                            false, false);
    }
    if (name == AVPROC_3D_RENDER) {
        return stereoFilter(
            EffectValue(name, parameters, AVPROC_PROP_RENDER_3D_DEPTH),
            static_cast<int>(EffectValue(name, parameters, AVPROC_PROP_RENDER_3D_MODE)),
            EffectValue(name, parameters, AVPROC_PROP_RENDER_3D_SWITCH) != 0.0,
            EffectValue(name, parameters, AVPROC_PROP_RENDER_3D_FULL) != 0.0);
    }
    throw EngineError(ERR_BAD_STATE, "The effect \"" + name + "\" has no filter");
}

std::string CropFilter(int left, int top, int right, int bottom) {
    if (left < 0 || top < 0 || right < 0 || bottom < 0) {
        badParam("Crop margins must not be negative");
    }
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        return "";
    }
    const std::string l = std::to_string(left);
    const std::string t = std::to_string(top);
    return "crop=w=iw-" + l + "-" + std::to_string(right) + ":h=ih-" + t + "-" +
           std::to_string(bottom) + ":x=" + l + ":y=" + t;
}

std::string DeinterlaceFilter(bool deinterlace) {
    return deinterlace ? "estdif=mode=frame:parity=auto:deint=all" : "";
}

std::string SubtitleFilter(const std::string& path) {
    if (path.empty()) {
        return "";
    }
    // First the option value: quoted, a quote inside ending the quotes.
    std::string quoted = "'";
    for (char c : FileUrl(path)) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    quoted += "'";
    // Then the graph description: its own special characters escaped.
    std::string escaped;
    for (char c : quoted) {
        if (std::strchr("\\'[],;", c) != nullptr) {
            escaped += '\\';
        }
        escaped += c;
    }
    return "subtitles=filename=" + escaped;
}

std::string VolumeFilter(double volume) {
    if (!std::isfinite(volume) || volume < 0.0 || volume > MaxVolume) {
        badParam("Volume " + NumberText(volume) + " is out of range 0.." + NumberText(MaxVolume));
    }
    if (volume == 1.0) {
        return "";
    }
    return "volume=volume=" + NumberText(volume);
}

std::string AudioFadeFilter(int fadeInMs, int fadeOutMs, int64_t itemLengthMs) {
    if (fadeInMs < 0 || fadeOutMs < 0 || itemLengthMs < 0) {
        badParam("Fade times and the item length must not be negative");
    }
    std::string chain;
    const int64_t in = std::min<int64_t>(fadeInMs, itemLengthMs);
    const int64_t out = std::min<int64_t>(fadeOutMs, itemLengthMs);
    if (in > 0) {
        chain = "afade=type=in:start_time=0:duration=" + NumberText(in / 1000.0);
    }
    if (out > 0) {
        if (!chain.empty()) {
            chain += ",";
        }
        chain += "afade=type=out:start_time=" + NumberText((itemLengthMs - out) / 1000.0) +
                 ":duration=" + NumberText(out / 1000.0);
    }
    return chain;
}

}  // namespace enginecommon
