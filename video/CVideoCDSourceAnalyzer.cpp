#include "video/CVideoCDSourceAnalyzer.h"

#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "orbx/VideoExports.h"
#include "video/VideoManager.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include <cctype>

namespace orbx {

int CVideoCDSourceAnalyzer::TargetIndex(const char* name)
{
    static const char* const names[svcdmpeg::TargetCount] = {"video.videocd11", "video.videocd20", "video.supervcd",
                                                              "video.dvd-video"};
    if (!name)
        return -1;
    for (int t = 0; t < svcdmpeg::TargetCount; ++t) {
        const char* a = name;
        const char* b = names[t];
        while (*a && *b && std::tolower(static_cast<unsigned char>(*a)) == *b) {
            ++a;
            ++b;
        }
        if (!*a && !*b)
            return t;
    }
    return -1;
}

void CVideoCDSourceAnalyzer::SetPacketLimit(std::uint32_t low, std::uint32_t high)
{
    packetLimit_ = static_cast<std::int64_t>(std::uint64_t(high) << 32 | low);
}

bool CVideoCDSourceAnalyzer::Analyze(IString* uri, IString* target, IStatusDevice* status)
{
    info_.reset();
    info_ = Ref<ISimpleVideoSourceInfo>::adopt(ORBX_Video_GetSimpleVideoSourceInfo(uri, status));
    if (!info_)
        return false;
    // The full pass holds a record of every pack: a large source can want more memory than
    // there is.
    return guarded(false, [&] {
        svcdmpeg::CMPEGAnalyzer analysis(VideoManager());
        analysis.SetPacketLimit(std::uint32_t(std::uint64_t(packetLimit_)), std::uint32_t(std::uint64_t(packetLimit_) >> 32));
        if (!analysis.Analyze(uri, status))
            return false;
        const int t = TargetIndex(target ? target->GetA() : nullptr);
        if (t < 0)
            return false;
        problems_ = analysis.problems(t);
        severity_ = analysis.severity(t);
        complete_ = analysis.complete() ? 1 : 0;
        return true;
    });
}

} // namespace orbx
