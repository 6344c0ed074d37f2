#include "disc/CDiscType_Impl.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/ICDInfo.h"
#include "orbx/ICDR.h"

namespace orbx {

namespace {

constexpr std::int32_t kCategoryBD = 2;
constexpr std::int32_t kDiscStatusEmpty = 0;
constexpr std::int32_t kDiscStatusAppendable = 1;

IString* nameOf(IManager* manager, const char* text)
{
    return manager ? manager->CreateString(text ? text : "UNKNOWN", -1) : nullptr;
}

template <class T> T* withReference(T* p)
{
    if (p)
        p->AddRef();
    return p;
}

} // namespace

CDiscType_Impl::CDiscType_Impl(IManager* manager, ICDR* disc, const DiscTypeFacts& facts)
    : disc_(withReference(disc)),
      categoryName_(nameOf(manager, facts.categoryName)),
      typeName_(nameOf(manager, facts.typeName)),
      category_(facts.category),
      discType_(facts.discType),
      blank_(facts.blank),
      writable_(facts.writable),
      erasable_(facts.erasable),
      capacityParameter_(facts.capacityParameter)
{
}

CDiscType_Impl::~CDiscType_Impl()
{
    if (disc_)
        disc_->Release();
    if (typeName_)
        typeName_->Release();
    if (categoryName_)
        categoryName_->Release();
}

DiscTypeFacts CDiscType_Impl::FactsOf(ICDInfo* info, std::int32_t discStatus)
{
    DiscTypeFacts f;
    f.erasable = info->IsErasable();
    f.writable = discStatus == kDiscStatusAppendable || discStatus == kDiscStatusEmpty || f.erasable;
    f.blank = discStatus == kDiscStatusEmpty;
    f.categoryName = info->GetFamilyName();
    f.typeName = info->GetDiscTypeName();
    f.category = info->GetCategory();
    f.discType = info->GetDiscTypeIndex();
    f.capacityParameter = static_cast<std::int64_t>(info->GetCapacity64());
    return f;
}

IString* CDiscType_Impl::GetCategoryName() { return withReference(categoryName_); }

IString* CDiscType_Impl::GetTypeName() { return withReference(typeName_); }

// Only BD models list capacities by a parameter; the others take -1, no parameter.
std::int64_t CDiscType_Impl::GetCapacity()
{
    if (!IsWritable())
        return 0;
    return ORBX_GetMaximumDiscCapacity(discType_, category_ == kCategoryBD ? capacityParameter_ : -1);
}

void CDiscType_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDiscType_Impl();
}

ICDR* CDiscType_Impl::GetDisc() { return withReference(disc_); }

} // namespace orbx
