#include "video/CSimpleVideoSourceInfo_Impl.h"

#include "orbx/IString.h"

namespace orbx {

CSimpleVideoSourceInfo_Impl::CSimpleVideoSourceInfo_Impl(IString* source, double duration, IFileFormat* format,
                                                         std::uint64_t size, const MediaSourceRange& time,
                                                         const SimpleVideoFormat& video)
    : source_(source), duration_(duration), format_(format), size_(size), time_(time), video_(video)
{
}

bool CSimpleVideoSourceInfo_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::MediaSourceInfo ||
        interfaceNumber == iid::SimpleVideoSourceInfo) {
        *out = static_cast<ISimpleVideoSourceInfo*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

MediaSourceRange* CSimpleVideoSourceInfo_Impl::GetRange(MediaSourceRange* out)
{
    if (out)
        *out = time_;
    return out;
}

} // namespace orbx
