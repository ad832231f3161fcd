// The stretches of media an item plays. Most items play one stretch of one
// source; an item whose source is another ".seix" timeline (a Blu-ray
// title or chapter, written as a list of clips) plays that timeline's
// clips one after another, cut to the item's trims. A renderer reads each
// item's segments in order, as one stream, and applies the item's edits
// to the whole.
//
// Thread-safe (no shared state). Failures throw enginecommon::EngineError.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Timeline.h"

namespace enginetimeline {

struct Segment {
    std::string url;           // a source locator, never a ".seix" timeline
    std::string importerName;  // as Item::importerName
    int32_t trimStartMs = 0;   // ms of that source
    int32_t trimEndMs = -1;    // ms of that source, -1 = to its end
    // The stretch's length in ms when known (from the trims or the source
    // facts the timeline carries), else -1.
    int64_t lengthMs = -1;
    // The nested ".seix" timeline the stretch is an item of (the innermost
    // one); "" for an item's own source.
    std::string timeline;
};

// Answers the length in ms of a source (url, importerName), or a negative
// value when it cannot tell. Called only when a nested timeline's trims
// need a length that the timeline itself does not carry.
using SourceLength = std::function<int64_t(const std::string& url, const std::string& importer)>;

// Timelines nest at most this deep.
constexpr int kMaxTimelineNesting = 8;

// The segments of item, in playing order. A nested timeline's items must
// be plain stretches (trims and source facts, no edits: ERR_BAD_PARAM
// otherwise); the item's trims are milliseconds of the nested timeline's
// playing time. Loading failures of a nested file as loadTimelineFile;
// ERR_BAD_PARAM for nesting deeper than kMaxTimelineNesting or a timeline
// that contains itself, and when a length is needed that neither the
// timeline nor lengthOf (may be empty) can tell.
std::vector<Segment> resolveSegments(const Item& item, const SourceLength& lengthOf);

}  // namespace enginetimeline
