#include "options/CBuildOptionsFilter.h"

#include "core/ErrorBoundary.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "options/CIntListOptionFilter.h"
#include "options/CMinMaxOptionFilter.h"
#include "options/COptionsFilter_Impl.h"

#include <utility>

namespace orbx {

CBuildOptionsFilter::~CBuildOptionsFilter()
{
    if (filter_)
        filter_->Release();
}

void CBuildOptionsFilter::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CBuildOptionsFilter();
}

COptionsFilter_Impl* CBuildOptionsFilter::building()
{
    return finished_ ? nullptr : filter_;
}

template <class F> void CBuildOptionsFilter::keep(F&& store)
{
    if (!guarded(false, [&] { store(); return true; }))
        lostRule_ = true;
}

void CBuildOptionsFilter::Begin()
{
    // A filter handed out keeps its own reference; the builder only lets go of its one.
    if (COptionsFilter_Impl* old = std::exchange(filter_, nullptr))
        old->Release();
    finished_ = false;
    lostRule_ = false;
    filter_ = guarded<COptionsFilter_Impl*>(nullptr, [] { return new COptionsFilter_Impl(); });
}

void CBuildOptionsFilter::SetRange(std::int32_t key, std::int32_t min, std::int32_t max, std::int32_t defaultValue)
{
    if (COptionsFilter_Impl* filter = building()) {
        CMinMaxOptionFilter rule(min, max, defaultValue);
        keep([&] { filter->SetFilter(key, &rule); });
    }
}

void CBuildOptionsFilter::SetList(std::int32_t key, const std::int32_t* values, std::int32_t count,
                                  std::int32_t defaultValue)
{
    if (!values && count > 0)
        return;
    if (COptionsFilter_Impl* filter = building()) {
        keep([&] {
            CIntListOptionFilter rule(values, count, defaultValue);
            filter->SetFilter(key, &rule);
        });
    }
}

void CBuildOptionsFilter::Finish()
{
    if (filter_)
        finished_ = true;
}

IOptionsFilter* CBuildOptionsFilter::GetFilter()
{
    if (!filter_ || !finished_)
        return nullptr;
    if (lostRule_) {
        ORBX_SetLastError(MessageId::MemoryAllocationFailed, nullptr);
        return nullptr;
    }
    filter_->AddRef();
    return filter_;
}

} // namespace orbx
