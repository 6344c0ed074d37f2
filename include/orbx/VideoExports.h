#pragma once
// The video side's exports: undecorated, C calling convention. Each creator returns the new
// object itself with one reference for the caller (no interface number, no out pointer), or
// null. None sets a last error or sends a message of its own.
#include <cstdint>

namespace orbx {
class IDiscImageCreatorFactory;
class IEnum;
class IManager;
class ISimpleVideoSourceInfo;
class IStatusDevice;
class IString;
class IVideoCDSourceAnalyzer;
}

extern "C" {

// Replaces the video side's manager (null allowed), which the source information, the
// analyser and the creators use.
void ORBX_Video_SetManager(orbx::IManager* manager);
orbx::IDiscImageCreatorFactory* ORBX_Video_CreateVideoCDDiscImageCreatorFactory();
orbx::IVideoCDSourceAnalyzer* ORBX_Video_CreateVideoCDSourceAnalyzer();
// One file format: "MPEG", "fileformat.video.mpeg", ".mpg".
orbx::IEnum* ORBX_Video_EnumSupportedVideoCDFileFormats();
// Null without a manager, for a source that cannot be read or holds no MPEG picture or
// sound. Size and time of a file the file systems know; else size -1 and time 0.
orbx::ISimpleVideoSourceInfo* ORBX_Video_GetSimpleVideoSourceInfo(orbx::IString* uri, orbx::IStatusDevice* status);

} // extern "C"
