// How long a disc image says it is: the volume size its file system records
// (the ISO 9660 primary volume descriptor, the UDF partition), against which
// an image cut short (a copy or download that stopped) is told from a whole
// one.
#pragma once

#include <cstdint>
#include <string>

namespace enginecommon {

// The bytes the image's volume declares: the larger of the ISO 9660 volume
// and the end of the UDF partition; 0 when the image records neither (or
// cannot be read).
int64_t declaredVolumeBytes(const std::string& imagePath);

// "" when the image holds every byte its volume declares, else a sentence
// saying how much of it is there.
std::string incompleteImageReason(const std::string& imagePath);

}  // namespace enginecommon
