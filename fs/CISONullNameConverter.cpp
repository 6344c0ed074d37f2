#include "fs/CISONullNameConverter.h"

#include "orbx/IManager.h"

#include <cstring>

namespace orbx {

namespace {
constexpr char kDummy[] = "DUMMY";
}

// The length stays 8 although 5 bytes are written: records sized with it keep the room
// that callers of this converter have always reserved.
std::uint32_t CISONullNameConverter::GetConvertedLength(std::uint32_t, IString*, std::int32_t)
{
    return 8;
}

bool CISONullNameConverter::ConvertName(std::uint32_t, std::uint8_t* out, IString*, std::int32_t)
{
    if (!out)
        return false;
    std::memcpy(out, kDummy, 5);
    return true;
}

IString* CISONullNameConverter::ConvertToString(std::uint32_t, IString*, std::int32_t)
{
    return manager_ ? manager_->CreateString(kDummy, 5) : nullptr;
}

IString* CISONullNameConverter::ConvertToStringWithoutVersion(std::uint32_t key, IString* name, std::int32_t mode)
{
    return ConvertToString(key, name, mode);
}

void CISONullNameConverter::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISONullNameConverter();
}

} // namespace orbx
