// The pipeline job of a task whose source is a ".seix" edit timeline: the
// file is read when the task starts (it may be written after the task was
// added). A single stretch of a single source with its edits becomes a
// plain job over that source; several items and items whose sound is
// replaced become a merged job (MergeRun.h). The clips of a Blu-ray title or
// chapter (a nested timeline of clip files) are read as one source, a chain
// (engine/bluray's ClipChain.h), so that a title of several clips is one
// stretch, also for a stream copy. Every
// edit is rendered through the engine's effect registry, so the output looks
// like the editor's preview.
#pragma once

#include <string>

#include "ConvertJob.h"
#include "JobPlan.h"
#include "ProfileSnapshot.h"
#include "Timeline.h"

namespace kovrane {

// Items of the DVD importer are titles of a disc (locateDiscTitle). Throws
// StageError: SourceUnreadable when the file is missing or unreadable,
// BadJob for what cannot be rendered (items of other importers, time ranges
// over merged items, stream copies with edits), and what planSourceJob
// throws. Watermark files are opened when the task's stages are set up
// (WatermarkStep.h), before its first picture.
ConvertJob planTimelineJob(const std::string& timelinePath, const std::string& destination,
                           const ProfileSnapshot& profile, const TaskRange& range, int threads);

// The picture edits of an item in the order the preview applies them: crop,
// deinterlace and effects as a libavfilter chain, then its overlays as
// watermarks, then burned-in subtitles (after the watermarks when there are
// any, else at the chain's end). Subtitles and watermarks are timed by the
// item's source: sourceStart seconds is the source time of the pictures'
// time zero. Empty when the item changes no picture. With stereoByProfile
// (a 3D profile renders the output in 3D) the item's own 3D effect is left
// out; an item with two 3D effects is refused (BadJob).
struct ItemPictures {
    std::string filters;
    Watermarks watermarks;
};
ItemPictures itemPictures(const enginetimeline::Item& item, double sourceStart,
                          bool stereoByProfile);

}  // namespace kovrane
