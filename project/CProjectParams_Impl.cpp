#include "project/CProjectParams_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "orbx/IProjectParamsListener.h"

#include <algorithm>

namespace orbx {

CProjectParams_Impl::CProjectParams_Impl(std::uint8_t flag, IManager*, IInterface* project)
    : project_(project), imageModeFixed_(flag != 0), imageMode_(flag)
{
}

CProjectParams_Impl::~CProjectParams_Impl()
{
    discId_.reset();
    discTypeName_.reset();
    discCategoryName_.reset();
    // Each entry leaves the list before it hears OnDetached, so that a listener that removes
    // itself there is not detached twice.
    while (!listeners_.empty()) {
        IProjectParamsListener* listener = listeners_.front();
        listeners_.erase(listeners_.begin());
        listener->OnDetached(this);
    }
}

void CProjectParams_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CProjectParams_Impl();
}

void CProjectParams_Impl::AddListener(IProjectParamsListener* listener)
{
    if (!listener)
        return;
    if (!guarded(false, [&] { listeners_.push_back(listener); return true; }))
        return;
    listener->OnAttached(this);
}

void CProjectParams_Impl::RemoveListener(IProjectParamsListener* listener)
{
    auto at = std::find(listeners_.begin(), listeners_.end(), listener);
    if (at == listeners_.end())
        return;
    listeners_.erase(at);
    listener->OnDetached(this);
}

bool CProjectParams_Impl::IsImageModeFixed()
{
    return imageModeFixed_;
}

std::int32_t CProjectParams_Impl::GetImageMode()
{
    return imageMode_;
}

bool CProjectParams_Impl::SetImageMode(std::int32_t mode)
{
    if (imageModeFixed_ && mode != 1)
        return false;
    // By index: a listener may add or remove listeners from inside the call.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->OnImageModeChanging(this, mode);
    imageMode_ = mode;
    return true;
}

void CProjectParams_Impl::setText(Ref<IString>& field, IString* value, Notify notify)
{
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        (listeners_[i]->*notify)(this, value);
    field = Ref<IString>(value);
}

void CProjectParams_Impl::SetDiscId(IString* id)
{
    setText(discId_, id, &IProjectParamsListener::OnDiscIdChanging);
}

void CProjectParams_Impl::SetDiscTypeName(IString* name)
{
    setText(discTypeName_, name, &IProjectParamsListener::OnDiscTypeNameChanging);
}

void CProjectParams_Impl::SetDiscCategoryName(IString* name)
{
    setText(discCategoryName_, name, &IProjectParamsListener::OnDiscCategoryNameChanging);
}

namespace {

IString* handOut(const Ref<IString>& text)
{
    if (text)
        text->AddRef();
    return text.get();
}

} // namespace

IString* CProjectParams_Impl::GetDiscId()
{
    return handOut(discId_);
}

IString* CProjectParams_Impl::GetDiscTypeName()
{
    return handOut(discTypeName_);
}

IString* CProjectParams_Impl::GetDiscCategoryName()
{
    return handOut(discCategoryName_);
}

IInterface* CProjectParams_Impl::GetProject()
{
    if (project_)
        project_->AddRef();
    return project_;
}

void CProjectParams_Impl::CopyFrom(CProjectParams_Impl* other)
{
    if (!other || other == this)
        return;
    imageMode_ = other->imageMode_;
    imageModeFixed_ = other->imageModeFixed_;
    project_ = other->project_;
    discId_ = other->discId_;
    discTypeName_ = other->discTypeName_;
    discCategoryName_ = other->discCategoryName_;
}

} // namespace orbx
