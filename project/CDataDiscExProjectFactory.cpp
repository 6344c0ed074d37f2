/*
 * Builds flagged data-disc projects; both creation calls go through createWith and differ only in
 * the flags.
 */
#include "project/CDataDiscExProjectFactory.h"

#include "project/CDataDiscExProject.h"
#include "orbx/IDataProject.h"

namespace orbx {

IInterface* CDataDiscExProjectFactory::Create()
{
    // 3 sets both bits: image mode fixed at 1, children in insertion order.
    return createWith([this] { return new CDataDiscExProject(manager(), this, typeId(), 3); });
}

void CDataDiscExProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free bit the memory stays allocated for the caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDataDiscExProjectFactory();
}

IDataProject* CDataDiscExProjectFactory::CreateWithFlags(std::int32_t flags)
{
    return static_cast<IDataProject*>(
        createWith([this, flags] { return new CDataDiscExProject(manager(), this, typeId(), flags); }));
}

} // namespace orbx
