#include "image/SessionImages.h"

#include "core/Ref.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"

#include <new>

namespace orbx {

ISessionDescriptor* CreateSessionDescriptor(const SessionLayout& layout)
{
    try {
        return new CSessionDesc_Impl(&layout);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ISessionedDiscImage* CreateSingleSessionImage(ISessionData* session, IInterface* categoryName)
{
    try {
        auto image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        image->AddSession(session, nullptr);
        image->SetDiscCategoryName(categoryName);
        return image.detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace orbx
