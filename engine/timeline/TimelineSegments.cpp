/*
 * Flattens an item into the segments a renderer plays. An ordinary source gives one segment; a
 * nested timeline is loaded, its items are resolved by recursion, and the joined list is cut to
 * the outer item's trims. The stack of open timelines catches cycles and excess depth. Lengths are
 * looked up late, only when a cut cannot be placed without them.
 */
#include "TimelineSegments.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "EngineError.h"
#include "TarvoErrors.h"
#include "TimelineFile.h"

namespace enginetimeline {
namespace {

using enginecommon::EngineError;

[[noreturn]] void badParam(const std::string& reason) {
    throw EngineError(ERR_BAD_PARAM, reason);
}

// Trims, importer name and source format do not count as edits, since a Segment can carry them or
// their result. Comparing volume with exactly 1.0 works because that value is the default and has
// an exact binary form.
bool hasEdits(const Item& item) {
    return item.crop.any() || !item.effects.empty() || !item.overlays.empty() ||
           !item.audio.path.empty() || item.fadeInMs != 0 || item.fadeOutMs != 0 ||
           item.deinterlace || item.volume != 1.0 || !item.subtitlePath.empty();
}

// Makes different spellings of a path, and symbolic links, compare equal in the cycle check.
// realpath allocates its result with malloc, hence the free deleter; if it fails, the path is used
// as given.
std::string canonicalPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

// An end trim settles the length without the source's duration. The result -1 means unknown and is
// left for Resolver::lengthOf to settle if a cut needs it.
int64_t knownLength(const Item& item) {
    if (item.trimEndMs >= 0) {
        return item.lengthMs(0);
    }
    if (item.hasSourceFormat && item.sourceFormat.durationMs > 0) {
        return item.lengthMs(item.sourceFormat.durationMs);
    }
    return -1;
}

class Resolver {
public:
    explicit Resolver(const SourceLength& lengthOf) : lengthOf_(lengthOf) {}

    std::vector<Segment> resolve(const Item& item) {
        // End of the recursion. The timeline name stays empty here and is filled in by the
        // enclosing call, if there is one.
        if (!isTimelinePath(item.url)) {
            return {Segment{item.url, item.importerName, item.trimStartMs, item.trimEndMs,
                            knownLength(item), std::string()}};
        }
        const std::string path = canonicalPath(item.url);
        // The stack holds only the timelines now being resolved, so using the same one twice side
        // by side is allowed; only one inside itself is refused.
        for (const std::string& open : stack_) {
            if (open == path) {
                badParam("The timeline " + item.url + " contains itself");
            }
        }
        // The stack counts the timelines already open, so eight may be open at once and a ninth is
        // refused.
        if (static_cast<int>(stack_.size()) >= kMaxTimelineNesting) {
            badParam("Timelines nest deeper than " + std::to_string(kMaxTimelineNesting) + " at " +
                     item.url);
        }
        const Timeline nested = loadTimelineFile(item.url);
        stack_.push_back(path);
        std::vector<Segment> whole;
        for (size_t i = 0; i < nested.items.size(); ++i) {
            const Item& inner = nested.items[i];
            if (hasEdits(inner)) {
                badParam("Item " + std::to_string(i) + " of the timeline " + item.url +
                         " carries edits; a timeline used as a source may only hold stretches "
                         "of sources");
            }
            // Inner calls return first and have already named their segments, so filling only
            // empty names keeps the innermost timeline.
            for (Segment& segment : resolve(inner)) {
                if (segment.timeline.empty()) {
                    segment.timeline = item.url;
                }
                whole.push_back(std::move(segment));
            }
        }
        stack_.pop_back();
        return cut(whole, item.trimStartMs, item.trimEndMs, item.url);
    }

private:
    // Stores the length it finds in the segment, so the source is asked once at most after
    // success. A segment from 2000 to the end of a 10000 ms source gets 8000.
    int64_t lengthOf(Segment& segment, const std::string& timeline) {
        if (segment.lengthMs < 0 && lengthOf_) {
            const int64_t source = lengthOf_(segment.url, segment.importerName);
            if (source >= 0) {
                const int64_t end = segment.trimEndMs >= 0 ? segment.trimEndMs : source;
                segment.lengthMs = end > segment.trimStartMs ? end - segment.trimStartMs : 0;
            }
        }
        if (segment.lengthMs < 0) {
            badParam("The length of " + segment.url + " in the timeline " + timeline +
                     " is unknown");
        }
        return segment.lengthMs;
    }

    // The part [startMs, endMs) of the segments played one after another.
    std::vector<Segment> cut(std::vector<Segment>& whole, int64_t startMs, int64_t endMs,
                             const std::string& timeline) {
        // Drops skip milliseconds from the front, then keeps take. With segments of 5000 and 4000
        // ms, both starting at 0, and trims 6000 to 8000, the first is dropped and skip falls to
        // 1000; the second then starts at 1000, and take 2000 sets its end to 3000.
        std::vector<Segment> part;
        int64_t skip = startMs;
        // INT64_MAX marks an open end: take is then never reduced and no length is asked for on
        // its account.
        int64_t take = endMs >= 0 ? endMs - startMs : INT64_MAX;
        for (Segment& segment : whole) {
            if (take <= 0) {
                break;
            }
            if (skip > 0) {
                const int64_t length = lengthOf(segment, timeline);
                if (length <= skip) {
                    skip -= length;
                    continue;
                }
                // Here skip is smaller than this segment's length. The end trim stays, as it
                // counts from the start of the source and not from trimStartMs.
                segment.trimStartMs += static_cast<int32_t>(skip);
                segment.lengthMs = length - skip;
                skip = 0;
            }
            if (take != INT64_MAX) {
                const int64_t length = lengthOf(segment, timeline);
                if (length > take) {
                    segment.trimEndMs = segment.trimStartMs + static_cast<int32_t>(take);
                    segment.lengthMs = take;
                }
                // lengthOf, or the shortening above, has left the played length in the segment, so
                // take falls by exactly what is kept.
                take -= segment.lengthMs;
            }
            part.push_back(segment);
        }
        return part;
    }

    const SourceLength& lengthOf_;
    std::vector<std::string> stack_;
};

}  // namespace

std::vector<Segment> resolveSegments(const Item& item, const SourceLength& lengthOf) {
    Resolver resolver(lengthOf);
    return resolver.resolve(item);
}

}  // namespace enginetimeline
