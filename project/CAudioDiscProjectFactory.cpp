/*
 * Makes audio-disc projects, giving each one this factory and its type text; the Free flag decides
 * whether destruction also frees the factory's memory.
 */
#include "project/CAudioDiscProjectFactory.h"

#include "project/CAudioDiscProject.h"

namespace orbx {

IInterface* CAudioDiscProjectFactory::Create()
{
    return createWith([this] { return new CAudioDiscProject(manager(), this, typeId()); });
}

void CAudioDiscProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CAudioDiscProjectFactory();
}

} // namespace orbx
