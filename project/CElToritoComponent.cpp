/*
 * Keeps two boot texts and tells listeners about each change to them. Both setters run through
 * setText, which calls the listeners, stores the text and calls them again; both getters run
 * through handOut, which adds a reference for the caller. Destruction detaches the remaining
 * listeners first and drops the texts last, so both can still be read from OnDetached.
 */
#include "project/CElToritoComponent.h"

#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "orbx/IElToritoComponentListener.h"

#include <algorithm>

namespace orbx {

CElToritoComponent::CElToritoComponent(IManager* manager, IInterface* project)
    : TComponent(manager, project, L"ElTorito")
{
}

CElToritoComponent* CElToritoComponent::create(IManager* manager, IInterface* project)
{
    if (!manager) {
        ORBX_SetLastError(MessageId::Unknown, nullptr);
        return nullptr;
    }
    return guarded<CElToritoComponent*>(nullptr, [&] { return new CElToritoComponent(manager, project); });
}

CElToritoComponent::~CElToritoComponent()
{
    // Each entry leaves the list before it hears OnDetached, so that a listener that removes
    // itself there is not detached twice.
    while (!listeners_.empty()) {
        IElToritoComponentListener* listener = listeners_.front();
        listeners_.erase(listeners_.begin());
        listener->OnDetached(static_cast<IElToritoComponent*>(this));
    }
    bootImageSource_.reset();
    bootOptions_.reset();
}

// The listener is in the list before OnAttached runs, and its answer becomes the result. Nothing
// checks for duplicates: a listener added twice is called twice per change and needs two removals.
bool CElToritoComponent::AddListener(IElToritoComponentListener* listener)
{
    if (!listener)
        return false;
    if (!guarded(false, [&] { listeners_.push_back(listener); return true; }))
        return false;
    return listener->OnAttached(static_cast<IElToritoComponent*>(this));
}

void CElToritoComponent::RemoveListener(IElToritoComponentListener* listener)
{
    auto at = std::find(listeners_.begin(), listeners_.end(), listener);
    if (at == listeners_.end())
        return;
    listeners_.erase(at);
    listener->OnDetached(static_cast<IElToritoComponent*>(this));
}

// Listeners hear the first call while the getters still return the old text, and the second once
// they return the new one. Old and new are not compared, so storing an equal text notifies as
// well.
void CElToritoComponent::setText(Ref<IString>& field, IString* value, Changing changing, Changed changed)
{
    // By index: a listener may add or remove listeners from inside the call.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        (listeners_[i]->*changing)(this, value);
    field = Ref<IString>(value);
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        (listeners_[i]->*changed)(this);
}

void CElToritoComponent::SetBootImageSource(IString* url)
{
    setText(bootImageSource_, url, &IElToritoComponentListener::OnBootImageSourceChanging,
            &IElToritoComponentListener::OnBootImageSourceChanged);
}

void CElToritoComponent::SetBootOptions(IString* options)
{
    setText(bootOptions_, options, &IElToritoComponentListener::OnBootOptionsChanging,
            &IElToritoComponentListener::OnBootOptionsChanged);
}

namespace {

// The added reference belongs to the caller, who must release it; a null text comes back as null.
IString* handOut(const Ref<IString>& text)
{
    if (text)
        text->AddRef();
    return text.get();
}

} // namespace

IString* CElToritoComponent::GetBootImageSource()
{
    return handOut(bootImageSource_);
}

IString* CElToritoComponent::GetBootOptions()
{
    return handOut(bootOptions_);
}

} // namespace orbx
