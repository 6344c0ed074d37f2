#pragma once
// The host's analyser of MPEG sources for the video-disc targets: each Analyze describes the
// source anew and, when the full pass and the target name are good, keeps that target's
// verdict. A plain count, no lock.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/ISimpleVideoSourceInfo.h"
#include "orbx/IVideoCDSourceAnalyzer.h"

namespace orbx {

class CVideoCDSourceAnalyzer final : public CInterface_Impl<IVideoCDSourceAnalyzer, iid::VideoCDSourceAnalyzer> {
public:
    CVideoCDSourceAnalyzer() = default;

    bool Analyze(IString* uri, IString* target, IStatusDevice* status) override;  // slot 3
    std::uint64_t GetProblems() override { return problems_; }              // slot 4
    std::int32_t GetSeverity() override { return severity_; }               // slot 5
    ISimpleVideoSourceInfo* GetSourceInfo() override { return Ref<ISimpleVideoSourceInfo>(info_.get()).detach(); }  // slot 6
    void SetPacketLimit(std::uint32_t low, std::uint32_t high) override;     // slot 7
    bool IsComplete() override { return complete_ != 0; }                    // slot 8

    // The analyser's index of a target name ("video.supervcd" and the others, case
    // ignored), or -1.
    static int TargetIndex(const char* name);

private:
    ~CVideoCDSourceAnalyzer() override = default;

    Ref<ISimpleVideoSourceInfo> info_;
    std::uint64_t problems_ = 0;
    std::int32_t severity_ = 0;
    std::int64_t packetLimit_ = -1;
    std::uint8_t complete_ = 0;
};

} // namespace orbx
