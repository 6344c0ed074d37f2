#pragma once
// How well an MPEG source suits a video-disc target, and why (interface 120). Targets by name:
// "video.videocd11", "video.videocd20", "video.supervcd", "video.dvd-video", case ignored.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ISimpleVideoSourceInfo;
class IStatusDevice;
class IString;

class IVideoCDSourceAnalyzer : public IInterface {
public:
    // Replaces the source information first (null when the source is no MPEG stream); false
    // for such a source, a pass that fails or an unknown target, which leave the three
    // results of the last successful call.
    virtual bool Analyze(IString* uri, IString* target, IStatusDevice* status) = 0;  // slot 3
    virtual std::uint64_t GetProblems() = 0;                                 // slot 4, the target's problem bits
    virtual std::int32_t GetSeverity() = 0;                                  // slot 5, 0 fits to 4 unusable
    virtual ISimpleVideoSourceInfo* GetSourceInfo() = 0;                     // slot 6, referenced or null
    // A signed 64-bit count of packets for later analyses; negative: all.
    virtual void SetPacketLimit(std::uint32_t low, std::uint32_t high) = 0;  // slot 7
    // The last successful analysis read the whole source.
    virtual bool IsComplete() = 0;                                           // slot 8

protected:
    ~IVideoCDSourceAnalyzer() = default;
};

} // namespace orbx
