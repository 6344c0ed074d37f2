#include "format/FormatObjects.h"

#include "format/CFileFormat_Impl.h"
#include "format/CMediaSourceInfo_Impl.h"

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

} // namespace orbx
