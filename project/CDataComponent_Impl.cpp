/*
 * Holds the root folder, the label, the file-system names and the listeners, and passes changes of
 * the tree on to the listeners. Nodes find the component through the shared link_, whose component
 * pointer goes null when the component ends, so a node must check it before use. The Notify
 * functions only report: the change itself is made by the caller, before or after the call
 * depending on the operation. Functions that can run out of memory go through guarded, which turns
 * the exception into a null or false result.
 */
#include "project/CDataComponent_Impl.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "project/CDataFolder.h"
#include "project/DataComponentLink.h"
#include "project/DataNameOrder.h"
#include "orbx/IDataComponentListener.h"

#include <algorithm>
#include <new>
#include <utility>

namespace orbx {

namespace {

// A snapshot of the file-system names that also keeps the component, so that neither a
// change of the list nor the component's end reaches it.
class CFilesystemNameEnum final : public CEnumInterfaceCollHolder<std::vector<IInterface*>> {
public:
    // Takes the pointers as they are; the creator adds the references that the base class releases
    // later.
    CFilesystemNameEnum(std::vector<IInterface*>&& names, IDataComponent* component)
        : CEnumInterfaceCollHolder(std::move(names)), component_(component) {}

private:
    Ref<IDataComponent> component_;
};

// Compares without folding letter case, so "ISO" and "iso" are two different names.
bool sameText(IString* a, IString* b)
{
    return equalNamesExactly(a->GetW(), a->GetLength(), b->GetW(), b->GetLength());
}

// A null result becomes an exception, so the constructor can't go on with half of its parts.
Ref<IString> wide(IManager* manager, const wchar_t* text)
{
    Ref<IString> s = Ref<IString>::adopt(manager->CreateStringWUTF8(text, -1));
    if (!s)
        throw std::bad_alloc();
    return s;
}

} // namespace

// Ends with label_, link_ and root_ all set, or throws. Later code relies on this and uses the
// three without null checks.
CDataComponent_Impl::CDataComponent_Impl(IManager* manager, IInterface* project, bool nameOrdered)
    : TComponent(manager, project, L"Data"), nameOrdered_(nameOrdered)
{
    Ref<IReadStreamLocatorMap> map = Ref<IReadStreamLocatorMap>::adopt(ORBX_GetGlobalLocMap());
    if (!map)
        throw std::bad_alloc();
    label_ = wide(manager, L"Disc Label");
    link_ = new DataComponentLink{this, map};
    try {
        Ref<IString> rootName = wide(manager, L"Root");
        Ref<IString> nullSource = wide(manager, L"null:");
        // The root gets the same string as its name and its converted name, which lets its own
        // converted name need no separate text.
        root_ = CDataFolder::createRoot(link_, rootName.get(), rootName.get(), nullSource.get(), nameOrdered);
    } catch (...) {
        // A constructor that throws gets no destructor call, so link_, a plain pointer, has to be
        // let go by hand here.
        link_->component = nullptr;
        link_->release();
        throw;
    }
}

// Returns null both for a null manager and for any exception of the constructor that guarded
// catches.
CDataComponent_Impl* CDataComponent_Impl::create(IManager* manager, IInterface* project, bool nameOrdered)
{
    if (!manager) {
        ORBX_SetLastError(MessageId::Unknown, nullptr);
        return nullptr;
    }
    return guarded<CDataComponent_Impl*>(nullptr, [&] { return new CDataComponent_Impl(manager, project, nameOrdered); });
}

CDataComponent_Impl::~CDataComponent_Impl()
{
    // Each entry leaves the list before it hears OnDetached, so that a listener that removes
    // itself there is not detached twice.
    while (!listeners_.empty()) {
        IDataComponentListener* listener = listeners_.front();
        listeners_.erase(listeners_.begin());
        listener->OnDetached(static_cast<IDataComponent*>(this));
    }
    attached_.reset();
    filesystems_.clear();
    // Nodes that a host still holds must not reach the component from now on.
    link_->component = nullptr;
    // Releasing the root may destroy the whole tree. The component's own reference to the link
    // goes after it, so the link is still there while the nodes end.
    root_->Release();
    link_->release();
    label_.reset();
}

// The size is read again on each round, so a listener appended during the call is reached in the
// same round.
template <class F> void CDataComponent_Impl::tell(F&& call)
{
    // By index: a listener may add or remove listeners from inside the call.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        call(listeners_[i]);
}

// ---- file systems

IEnum* CDataComponent_Impl::EnumFilesystems()
{
    // Holds plain pointers at first; no reference is counted until the enumerator exists.
    std::vector<IInterface*> names;
    return guarded<IEnum*>(nullptr, [&]() -> IEnum* {
        names.reserve(filesystems_.size());
        for (const Ref<IString>& name : filesystems_)
            names.push_back(name.get());
        // Adding the references comes after the last step that can throw. Were it done earlier, a
        // failed allocation would leave every name with one reference too many.
        auto* snapshot = new CFilesystemNameEnum(std::move(names), this);
        // The snapshot releases each name once when it goes.
        for (const Ref<IString>& name : filesystems_)
            name->AddRef();
        return snapshot;
    });
}

// Adding a name that is already listed succeeds without a second entry and without a notification.
bool CDataComponent_Impl::AddFilesystem(IString* name)
{
    if (!name) {
        ORBX_SetLastError(MessageId::Unknown, nullptr);
        return false;
    }
    for (const Ref<IString>& entry : filesystems_)
        if (sameText(entry.get(), name))
            return true;
    // The name is stored first, so listeners find it in the list; when storing fails, nobody is
    // told.
    if (!guarded(false, [&] { filesystems_.push_back(Ref<IString>(name)); return true; }))
        return false;
    NotifyFilesystemAdded(name);
    return true;
}

bool CDataComponent_Impl::RemoveFilesystem(IString* name)
{
    if (!name)
        return false;
    bool removed = false;
    // The entry leaves the list before it is reported, so that a listener sees the new set.
    for (std::size_t i = filesystems_.size(); i-- > 0;) {
        // Listeners may shrink the list between rounds. With three entries, if the listener told
        // about index 2 empties the list, the next round has i = 1 and size 0, and the test skips
        // it instead of reading past the end.
        if (i >= filesystems_.size() || !sameText(filesystems_[i].get(), name))
            continue;
        // Keeps the string alive through the notification, since name may be this very object with
        // the list as its last owner.
        Ref<IString> entry = std::move(filesystems_[i]);
        filesystems_.erase(filesystems_.begin() + std::ptrdiff_t(i));
        removed = true;
        NotifyFilesystemRemoved(name);
    }
    return removed;
}

// Removes from the back, one name per notification, so each listener call sees the list without
// the reported name. A name added by a listener meanwhile is removed too, as the loop runs until
// the list is empty.
bool CDataComponent_Impl::RemoveAllFilesystems()
{
    while (!filesystems_.empty()) {
        Ref<IString> entry = std::move(filesystems_.back());
        filesystems_.pop_back();
        NotifyFilesystemRemoved(entry.get());
    }
    return true;
}

// ---- tree

IDataComponentFolder* CDataComponent_Impl::GetRootFolder()
{
    root_->AddRef();
    return root_;
}

// The search starts at the root, so "docs/a.txt" and "/docs/a.txt" lead to the same node.
IDataComponentNode* CDataComponent_Impl::FindNode(IString* path)
{
    return root_->FindNode(path);
}

IDataComponentNode* CDataComponent_Impl::FindNodeExact(IString* path)
{
    return root_->FindNodeExact(path);
}

// ---- listeners

bool CDataComponent_Impl::AddListener(IDataComponentListener* listener)
{
    if (!listener)
        return false;
    // The entry is in the list before OnAttached runs, so the listener can remove itself from
    // there. Duplicates are not filtered: a listener added twice hears each event twice.
    if (!guarded(false, [&] { listeners_.push_back(listener); return true; }))
        return false;
    // The result is the listener's own answer; the entry stays whatever it says.
    return listener->OnAttached(static_cast<IDataComponent*>(this));
}

void CDataComponent_Impl::RemoveListener(IDataComponentListener* listener)
{
    // Takes out one entry, the earliest, so a listener added twice needs two removals. An unknown
    // listener hears nothing.
    auto at = std::find(listeners_.begin(), listeners_.end(), listener);
    if (at == listeners_.end())
        return;
    listeners_.erase(at);
    listener->OnDetached(static_cast<IDataComponent*>(this));
}

// ---- label and attached object

void CDataComponent_Impl::SetLabel(IString* label)
{
    // Refusing null keeps label_ set at all times, which GetLabel needs for its unchecked AddRef.
    if (!label) {
        ORBX_SetLastError(MessageId::Unknown, nullptr);
        return;
    }
    // Told before the label is stored: a listener still gets the old label from GetLabel and the
    // new one as the argument.
    tell([&](IDataComponentListener* l) { l->OnLabelChanging(this, label); });
    label_ = Ref<IString>(label);
}

IString* CDataComponent_Impl::GetLabel()
{
    label_->AddRef();
    return label_.get();
}

IReadStreamLocatorMap* CDataComponent_Impl::GetLocatorMap()
{
    // Never null, because the constructor throws when there is no map.
    IReadStreamLocatorMap* map = link_->locatorMap.get();
    map->AddRef();
    return map;
}

void CDataComponent_Impl::SetAttachedObject(IInterface* object)
{
    // Null detaches the present object. Listeners are not told, unlike when a file's attached
    // object changes.
    attached_ = Ref<IInterface>(object);
}

IInterface* CDataComponent_Impl::GetAttachedObject()
{
    if (attached_)
        attached_->AddRef();
    return attached_.get();
}

// ---- notifications

void CDataComponent_Impl::NotifyFolderAdded(IDataComponentFolder* folder)
{
    tell([&](IDataComponentListener* l) { l->OnFolderAdded(this, folder); });
}

bool CDataComponent_Impl::QueryAddFile(IDataComponentFile* file)
{
    // The first refusal ends the round, so later listeners are not asked. Without listeners every
    // file is accepted.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (!listeners_[i]->CanAddFile(this, file))
            return false;
    return true;
}

void CDataComponent_Impl::NotifyFileAdded(IDataComponentFile* file)
{
    tell([&](IDataComponentListener* l) { l->OnFileAdded(this, file); });
}

void CDataComponent_Impl::NotifyLinkAdded(IDataComponentLink* link)
{
    tell([&](IDataComponentListener* l) { l->OnLinkAdded(this, link); });
}

void CDataComponent_Impl::NotifyNodeRemoved(IDataComponentFolder* parent, IDataComponentNode* node)
{
    tell([&](IDataComponentListener* l) { l->OnNodeRemoved(this, parent, node); });
}

void CDataComponent_Impl::NotifyTimeChanging(IDataComponentNode* node, std::int32_t index, FileTimeValue value)
{
    tell([&](IDataComponentListener* l) { l->OnTimeChanging(this, node, index, value); });
}

// CDataFile calls this before it stores the object, so the file still returns its previous one.
void CDataComponent_Impl::NotifyAttachedObjectChanging(IDataComponentFile* file, IInterface* object)
{
    tell([&](IDataComponentListener* l) { l->OnAttachedObjectChanging(this, file, object); });
}

void CDataComponent_Impl::NotifyRenamed(IDataComponentNode* node, IString* oldName, IString* oldConvertedName)
{
    tell([&](IDataComponentListener* l) { l->OnRenamed(this, node, oldName, oldConvertedName); });
}

// Carries the old URL and size because a folder calls this after the new ones are in place.
void CDataComponent_Impl::NotifySourceChanged(IDataComponentNode* node, std::uint32_t flags, IString* oldSourceUrl,
                                              std::int64_t oldSize)
{
    tell([&](IDataComponentListener* l) { l->OnSourceChanged(this, node, flags, oldSourceUrl, oldSize); });
}

void CDataComponent_Impl::NotifySizeChanging(IDataComponentNode* node, std::int64_t size)
{
    tell([&](IDataComponentListener* l) { l->OnSizeChanging(this, node, size); });
}

void CDataComponent_Impl::NotifyFilesystemAdded(IString* name)
{
    tell([&](IDataComponentListener* l) { l->OnFilesystemAdded(this, name); });
}

// AddFilesystem and the two remove functions change the list before they report, so
// EnumFilesystems already gives the new set here.
void CDataComponent_Impl::NotifyFilesystemRemoved(IString* name)
{
    tell([&](IDataComponentListener* l) { l->OnFilesystemRemoved(this, name); });
}

} // namespace orbx
