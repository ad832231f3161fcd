// Whether a hole in the pictures a stream copy carries is damage: a copy
// decodes nothing, so a stretch the demuxer lost in damaged data (a DVD's
// packs it could not make out, say) leaves a hole that looks like a pause
// the source holds. A re-encode tells them apart by its decoder, which
// meets the damage about the hole; the probe decodes the source's pictures
// across the hole as a re-encode would, from a reader of its own.
#pragma once

#include <string>

#include "ConvertJob.h"
#include "RunControl.h"

namespace kovrane {

// Where the decoder (or the reader) first met damage decoding the picture
// stream `video` of job's source from the key picture before `from` to the
// pictures after `to` (seconds of job time); a negative time where it met
// none. Throws StopRequested once control stops; a source that cannot be
// read again is told as no damage (its reading was judged already).
double damageAcross(const ConvertJob& job, int video, double from, double to,
                    const RunControl* control);

}  // namespace kovrane
