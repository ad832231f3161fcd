/*
 * Tells pictures lost to damage from pauses and shorter streams by setting the timing of decoded
 * or copied frames against the sound. StreamGaps::frame turns frames, passed in order, into a list
 * of gaps, and the judging functions read that list once the frames are in. Two of them go by the
 * gaps inside the range or the stretch after the last picture, with the sound as witness, while
 * the two for declared lengths compare an end with the one owed. Each returns quietly or throws
 * what sourceDamaged makes. copiedHoles throws no verdict and merely picks stretches for its
 * caller to decode across.
 */
#include "LostPictures.h"

#include <algorithm>
#include <cmath>

#include "ConvertFailure.h"
#include "OutputVerifier.h"
#include "StreamLengths.h"
#include "StreamTime.h"

namespace kovrane {

namespace {

// A hole of this many pictures or more in a copy is decoded across, however
// the sound goes on: a container may place the sound of a time far from
// its pictures (a program stream), so damage takes the two apart.
constexpr double kMissedPictures = 2;

// How much of from..to the sound's gaps cover.
double gapSeconds(const StreamGaps& sound, double from, double to) {
    // Sums the overlap of each gap with the stretch, a gap outside it giving a negative overlap
    // that is cut to 0. For 10..14 with gaps 9..11 and 13..20 the sum is 1 + 1 = 2 s, just the
    // half that soundLacks asks for.
    double missing = 0;
    for (const StreamGaps::Gap& gap : sound.gaps()) {
        missing += std::max(0.0, std::min(to, gap.to) - std::max(from, gap.from));
    }
    return missing;
}

// Whether the sound lacks most of the stretch from..to as well.
bool soundLacks(const StreamGaps* sound, double from, double to) {
    return sound != nullptr && gapSeconds(*sound, from, to) >= (to - from) / 2;
}

// Whether the sound lacks most of the stretch from..to, the time after its
// last frame counted.
bool soundLacksFrom(const StreamGaps& sound, double from, double to) {
    // A sound with no frame at all lacks the whole stretch. Otherwise nothing is counted twice,
    // since every noted gap ends at or before sound.end(). With 60..70 and sound ending at 63, the
    // 7 s after it pass the half.
    const double after =
        sound.started() ? std::max(0.0, to - std::max(from, sound.end())) : to - from;
    return after + gapSeconds(sound, from, to) >= (to - from) / 2;
}

}  // namespace

// Measures the frame against end_, which begins as the range's start, so a late first frame gives
// a leading gap. The damage count is cumulative: a rise since the frame before marks the gap as
// damaged.
void StreamGaps::frame(double start, double duration, long damage) {
    // The frame before sets the step; this frame's own duration stands in while none is known.
    // With neither known no gap is noted, which keeps the later division by step away from zero.
    const double step = duration_ > 0 ? duration_ : duration;
    const double least = least_ > 0 ? least_ : step / 2;
    if (step > 0 && start - end_ > least) {
        gaps_.push_back(Gap{end_, start, step, damage > damage_, !started_});
    }
    first_ = started_ ? first_ : start;
    started_ = true;
    // The maximum keeps a short frame that lies inside an earlier one from moving the end back and
    // opening a false gap.
    end_ = std::max(end_, start + duration);
    duration_ = duration > 0 ? duration : duration_;
    damage_ = damage;
}

void judgeLostPictures(const std::string& source, long given, const StreamGaps& pictures,
                       const StreamGaps* sound) {
    long lost = 0;
    int stretches = 0;
    const StreamGaps::Gap* first = nullptr;
    for (const StreamGaps::Gap& gap : pictures.gaps()) {
        // Silence in the sound is no evidence before the first picture, so a leading gap needs
        // damage of its own.
        if (gap.damaged || (!gap.leading && soundLacks(sound, gap.from, gap.to))) {
            // A gap of 2 s at a step of 0.04 s counts as 50 pictures, and one that rounds to none
            // still counts as 1.
            lost += std::max(1L, std::lround((gap.to - gap.from) / gap.step));
            first = first != nullptr ? first : &gap;
            ++stretches;
        }
    }
    const long due = given + lost;
    // The test for zero also protects the code below: first is null until some gap has counted.
    if (lost == 0 || given >= leastPictures(due)) {
        return;
    }
    const std::string others =
        stretches > 1 ? " and in " + std::to_string(stretches - 1) + " more stretches" : "";
    throw sourceDamaged(source, first->from,
                        "its pictures from " + clockTenthsText(first->from) + " to " +
                            clockTenthsText(first->to, true) + others + " are lost: " +
                            std::to_string(lost) + " of the " + std::to_string(due) +
                            " pictures of the converted range are missing, and the output "
                            "would show the picture before them frozen in their place");
}

namespace {

// The failure of pictures that stop at their end while owedEnd is due,
// counted at the rate they came.
StageError picturesStopped(const std::string& source, const PictureSpan& pictures, double owedEnd,
                           const std::string& grounds) {
    const double end = pictures.end;
    // Callers must have checked that end lies after first, or this divides by zero. 1500 pictures
    // over 60 s give 25 a second, so an end owed 10 s later means 250 missing of 1750.
    const double rate = pictures.given / (end - pictures.first);
    const long missing = std::max(1L, std::lround((owedEnd - end) * rate));
    const long due = pictures.given + missing;
    return sourceDamaged(
        source, end,
        "its pictures stop at " + clockTenthsText(end) + " while the converted range goes on to " +
            clockTenthsText(owedEnd, true) + ": the " + std::to_string(missing) +
            " pictures of that stretch are missing, of the " + std::to_string(due) +
            " the range holds" + (grounds.empty() ? "" : " (declared by " + grounds + ")"));
}

}  // namespace

void judgeDeclaredPicturesEnd(const std::string& source, const PictureSpan& pictures,
                              const DeclaredLength& owed, double from) {
    const double end = pictures.end;
    // Fewer than two pictures, or a span without length, give no usable rate.
    if (pictures.given < 2 || end <= pictures.first) {
        return;
    }
    const double displayTime = (end - pictures.first) / pictures.given;
    if (owed.end - end > endAllowance(owed, displayTime, from)) {
        throw picturesStopped(source, pictures, owed.end, groundsText(owed.grounds));
    }
}

void judgeDeclaredSoundEnd(const std::string& source, double soundEnd, const DeclaredLength& owed,
                           double frameSeconds, double from) {
    if (owed.end - soundEnd <= endAllowance(owed, frameSeconds, from)) {
        return;
    }
    throw sourceDamaged(source, soundEnd,
                        "its sound stops at " + clockTenthsText(soundEnd) +
                            " while the converted range goes on to " +
                            clockTenthsText(owed.end, true) + ": the " +
                            secondsText(owed.end - soundEnd) +
                            " s of sound of that stretch are missing (declared by " +
                            groundsText(owed.grounds) + ")");
}

void judgePicturesEnd(const std::string& source, const PictureSpan& pictures, double owedEnd,
                      const StreamGaps& sound, double tolerance) {
    const double end = pictures.end;
    // The sound is asked last, once the shortfall exceeds the tolerance; sound that goes on
    // through most of the stretch clears the pictures.
    if (pictures.given < 2 || end <= pictures.first || owedEnd - end <= tolerance ||
        !soundLacksFrom(sound, end, owedEnd)) {
        return;
    }
    const double rate = pictures.given / (end - pictures.first);
    const long due = pictures.given + std::lround((owedEnd - end) * rate);
    if (pictures.given < leastPictures(due)) {
        throw picturesStopped(source, pictures, owedEnd, "");
    }
}

std::vector<PictureHole> copiedHoles(std::vector<std::pair<double, double>> pictures,
                                     const StreamGaps* sound, std::size_t most) {
    std::vector<PictureHole> holes;
    if (pictures.size() < 2) {
        return holes;
    }
    std::sort(pictures.begin(), pictures.end());
    std::vector<double> steps;
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        steps.push_back(pictures[i].first - pictures[i - 1].first);
    }
    // The median step stays at the usual spacing however long a few holes are. Starts 0, 0.04,
    // 0.08 and 0.24 give steps 0.04, 0.04 and 0.16, so usual is 0.04 and the hole runs from 0.12
    // to 0.24.
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const double usual = steps[steps.size() / 2];
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        const double length = pictures[i - 1].second > 0 ? pictures[i - 1].second : usual;
        const double from = pictures[i - 1].first + length;
        const double to = pictures[i].first;
        // A usual step of 0, when most starts coincide, yields no holes.
        if (usual > 0 && to - from > usual / 2 &&
            (sound == nullptr || to - from >= kMissedPictures * usual ||
             soundLacks(sound, from, to))) {
            holes.push_back(PictureHole{from, to});
        }
    }
    // Longest first, so that the cut to `most` drops the shortest; the result is therefore not in
    // time order.
    std::sort(holes.begin(), holes.end(), [](const PictureHole& a, const PictureHole& b) {
        return a.to - a.from > b.to - b.from;
    });
    holes.resize(std::min(most, holes.size()));
    return holes;
}

}  // namespace kovrane
