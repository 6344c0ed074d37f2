#pragma once
// Factory functions of the format folder's value objects, for other folders.
#include "orbx/IFileFormat.h"
#include "orbx/IMediaSourceInfo.h"

#include <cstdint>
#include <vector>

namespace orbx {

class IStatusDevice;

// A file format over the given strings (each referenced), with one reference.
IFileFormat* CreateFileFormat(IString* name, IString* id, const std::vector<IString*>& extensions);
// Media source information, with one reference; url and format (either may be null) are
// referenced.
IMediaSourceInfo* CreateMediaSourceInfo(IString* url, std::uint8_t flag, double length, double secondValue,
                                        IFileFormat* format, std::uint64_t thirdValue,
                                        const MediaSourceRange& range);

// A status device in front of inner (null: the default one) that spreads the progress of
// progressPhase over stepCount steps, mirrored under mirrorPhase (-1: none); one reference.
IStatusDevice* CreateStatusDeviceFilter(IStatusDevice* inner, std::int32_t progressPhase, std::int32_t stepCount,
                                        std::int32_t mirrorPhase);
// One more step finished on a filter made by CreateStatusDeviceFilter (and only such one).
void NextStatusFilterStep(IStatusDevice* filter);

} // namespace orbx
