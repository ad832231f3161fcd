// The snapshot writer: a picture of 32-bit pixels (bytes blue, green, red,
// alpha; QImage::Format_ARGB32 on this platform) saved as an image file.
// Any thread; nothing is kept.
#pragma once

// Saves width x height pixels into the file at pathUTF8 with Qt's writer of
// format ("TIFF", "PNG", "JPG", "BMP"; any case) at the default quality.
// lineBytes is the distance in bytes from one row to the next in pixels;
// a value below width x 4 (0, say) means rows without padding. topDown
// false means the first row in memory is the bottom row: the file is
// written upright either way. The pixels stay the caller's and are only
// read. The file is made new: one already at pathUTF8 is never replaced.
// True when the file was written; false for a null buffer, an empty picture
// or path, an unknown format, a file already there or a file that cannot be
// written (a partial file is not left behind).
bool saveFrameImage(const unsigned char* pixels, bool topDown, int width, int height, int lineBytes,
                    const char* pathUTF8, const char* format);
