#include "disc/CMediaManufacturerInfo.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <iterator>

namespace orbx {

namespace {

IString* stringOf(const char* bytes, std::int32_t length)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    return manager ? manager->CreateString(bytes, length) : nullptr;
}

} // namespace

IString* CMediaManufacturerInfo::GetDiscTypeName() { return ORBX_GetStringFromDiscType(record_.discType); }

IString* CMediaManufacturerInfo::GetManufacturerId()
{
    return stringOf(record_.manufacturerId, static_cast<std::int32_t>(sizeof record_.manufacturerId));
}

IString* CMediaManufacturerInfo::GetMediaId()
{
    return stringOf(record_.mediaTypeId, static_cast<std::int32_t>(sizeof record_.mediaTypeId));
}

// The count comes from the medium: an entry past it, or past the record, is not there.
bool CMediaManufacturerInfo::holds(std::uint32_t index) const
{
    return index < record_.speedCount && index < std::size(record_.speeds);
}

double CMediaManufacturerInfo::GetSpeed(std::uint32_t index) { return holds(index) ? record_.speeds[index].speedFactor : 0; }

std::uint32_t CMediaManufacturerInfo::GetSpeedValue(std::uint32_t index)
{
    return holds(index) ? record_.speeds[index].value : 0;
}

void CMediaManufacturerInfo::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CMediaManufacturerInfo();
}

} // namespace orbx
