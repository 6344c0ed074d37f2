#include "project/CDiscImageComponent_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IFileFormat.h"
#include "orbx/IDiscImageComponentListener.h"

#include <algorithm>
#include <new>

namespace orbx {

CDiscImageComponent_Impl* CDiscImageComponent_Impl::create(IManager* manager, IInterface* project)
{
    try {
        return new CDiscImageComponent_Impl(manager, project);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CDiscImageComponent_Impl::CDiscImageComponent_Impl(IManager* manager, IInterface* project)
    : TComponent(manager, project, L"DiscImage")
{
}

CDiscImageComponent_Impl::~CDiscImageComponent_Impl()
{
    std::vector<IDiscImageComponentListener*> listeners;
    listeners.swap(listeners_);
    for (IDiscImageComponentListener* listener : listeners)
        listener->OnDetached(static_cast<IDiscImageComponent*>(this));
}

void CDiscImageComponent_Impl::AddListener(IDiscImageComponentListener* listener)
{
    if (!listener)
        return;
    if (!guarded(false, [&] { listeners_.push_back(listener); return true; }))
        return;
    listener->OnAttached(static_cast<IDiscImageComponent*>(this));
}

void CDiscImageComponent_Impl::RemoveListener(IDiscImageComponentListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    std::size_t index = static_cast<std::size_t>(it - listeners_.begin());
    listener->OnDetached(static_cast<IDiscImageComponent*>(this));
    if (index < listeners_.size() && listeners_[index] == listener)
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CDiscImageComponent_Impl::SetImageURL(IString* url)
{
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->OnImageURLChanging(this, url);
    url_ = Ref<IString>(url);
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->OnImageURLChanged(this);
}

void CDiscImageComponent_Impl::SetImageFormat(IFileFormat* format)
{
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->OnImageFormatChanging(this, format);
    format_ = Ref<IFileFormat>(format);
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->OnImageFormatChanged(this);
}

IString* CDiscImageComponent_Impl::GetImageURL()
{
    if (url_)
        url_->AddRef();
    return url_.get();
}

IFileFormat* CDiscImageComponent_Impl::GetImageFormat()
{
    if (format_)
        format_->AddRef();
    return format_.get();
}

void CDiscImageComponent_Impl::CopyFrom(CDiscImageComponent_Impl* other)
{
    if (!other || other == this)
        return;
    Ref<IBLOBProperties> mine = Ref<IBLOBProperties>::adopt(properties());
    Ref<IBLOBProperties> theirs = Ref<IBLOBProperties>::adopt(other->properties());
    mine->Clear();
    mine->PutAll(theirs.get());
    url_ = other->url_;
    format_ = other->format_;
}

} // namespace orbx
