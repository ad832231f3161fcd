// A conversion task's edit timeline as the converter gets it: the output
// streams and frame rate the task's profile asks for, and the task's item
// with the facts of its source. The conversion window and the command-line
// converter both build their timelines here, so that a task converts alike
// from either.
//
// Plain functions over the caller's objects; the thread that builds the
// timeline. Failures follow the convention of avbase_types.h.
#pragma once

#include "AVBased/avbase_types.h"
#include "AVBased/timeline.h"

namespace AVBased {

class IProfile;

// The facts of a source's chosen streams that an item keeps
// (ISimpleEditTimeLine::SetItemSourceInfo): the video's length, size and
// rate when there is a video stream, else the sound's length; the sound's
// rate and channels. Either stream may be null.
SEItemFormat DescribeItemSource(const StreamInfo* audio, const StreamInfo* video);

// Starts the timeline of a task converted with profile: the stream mode
// (sound only for a source without pictures, which also narrows the
// profile's format to sound only; pictures only when the sound is removed,
// also narrowing the format; else what the format's stream kind says), the
// profile's frame rate for an output with pictures, and record as its item.
// The item's index, -1 on failure (a null argument or a refused item; the
// error object says why). The timeline should be empty.
int StartTaskTimeline(ISimpleEditTimeLine* timeline, IProfile* profile, const SEItemInfo& record,
                      bool hasVideo, bool removeAudio);

}  // namespace AVBased
