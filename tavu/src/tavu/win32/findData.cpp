#include "tavu/win32/findData.h"

#include "tavu/stringConv.h"

namespace tavu::win32 {

FileObjectFlags entryFlags(const WIN32_FIND_DATAW& data)
{
    FileObjectFlags flags = FileObjectFlags::none;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) flags = flags | FileObjectFlags::hidden;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) flags = flags | FileObjectFlags::readOnly;
    return flags;
}

String entryName(const WIN32_FIND_DATAW& data)
{
    std::int32_t length = 0;
    while (length < MAX_PATH && data.cFileName[length] != L'\0') ++length;
    return fromWChar(data.cFileName, length);
}

} // namespace tavu::win32
