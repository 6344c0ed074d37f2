/*
 * Makes the folder's value objects behind their interfaces, so that other folders need not include
 * the implementation classes. The status filter is also stepped here, since that needs the
 * concrete class.
 */
#include "format/FormatObjects.h"

#include "format/CFileFormat_Impl.h"
#include "format/CMediaSourceInfo_Impl.h"
#include "core/CStatusDeviceFilter.h"

#include <new>

namespace orbx {

IFileFormat* CreateFileFormat(IString* name, IString* id, const std::vector<IString*>& extensions)
{
    return new CFileFormat_Impl(name, id, extensions);
}

IMediaSourceInfo* CreateMediaSourceInfo(IString* url, std::uint8_t flag, double length, double secondValue,
                                        IFileFormat* format, std::uint64_t thirdValue,
                                        const MediaSourceRange& range)
{
    return new CMediaSourceInfo_Impl(url, flag, length, secondValue, format, thirdValue, range);
}

IStatusDevice* CreateStatusDeviceFilter(IStatusDevice* inner, std::int32_t progressPhase, std::int32_t stepCount,
                                        std::int32_t mirrorPhase)
{
    // Memory running out gives null here, whereas the two functions above throw std::bad_alloc.
    return new (std::nothrow) CStatusDeviceFilter(inner, progressPhase, stepCount, mirrorPhase);
}

void NextStatusFilterStep(IStatusDevice* filter)
{
    // Null is accepted, so the result of a failed creation can be passed on unchecked.
    if (filter)
        static_cast<CStatusDeviceFilter*>(filter)->NextStep();
}

} // namespace orbx
