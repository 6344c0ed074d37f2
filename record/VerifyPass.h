#pragma once
// Checking a written disc: whether a disc object describes the disc a write was planned on,
// and the comparison of an image's verification entries with what is read back from it.
#include <cstdint>

namespace orbx {

class ICDR;
class IFragmentedDiscImage;
class IStatusDevice;

// Whether disc is the disc that the planned working disc describes: the same numbers of
// sessions and tracks, the same disc-type category, and in every session from the first
// planned one on (from the first session on an erasable disc without a plan) the same tracks,
// a Mode 1 track of the plan being one there too. A different disc is reported as -84 to sd
// (origin 30) with the working disc's type; a disc without a disc-type object answers false
// without a message.
bool IsPlannedDisc(ICDR* working, ICDR* disc, IStatusDevice* sd);

// Compares every verification entry of source (queue 1) with the disc read back in the
// entry's read mode, piece by piece: a piece is the disc stream's read granularity, or 16
// write units when it has none. Progress on channel 2 in proportion to the entries' weights,
// the speed on channel 1, the abort polled on channel 2 after each piece. False after a read
// error, -87 at the first block of a differing piece, or -56; false with -121 when the entries
// held no byte to compare.
bool CompareVerificationEntries(IFragmentedDiscImage* source, ICDR* disc, IStatusDevice* sd);

} // namespace orbx
