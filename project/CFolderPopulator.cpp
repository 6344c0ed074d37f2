/*
 * Adds file-system objects to a folder of a data tree, one at a time or as a whole walk. The
 * adding operations wrap their input as an object or cursor and end in addObject, which settles
 * the name and any clash through resolveClash and findExistingNode, creates or reuses the node,
 * copies the times and reports to the callback. The lookups use findExistingNode alone and leave
 * the tree as it is. Public entry points run their work inside guarded, so an exception below them
 * becomes null or false.
 */
#include "project/CFolderPopulator.h"

#include "core/ErrorBoundary.h"
#include "orbx/IEnum.h"
#include "orbx/IFilesystemEnumerator.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "stream/CBaseDiscURLParser.h"
#include "project/CFolderPopulatorObject.h"
#include "project/CRenamingFilesystemObject.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentLink.h"
#include "orbx/IFilesystemObjectCreator.h"
#include "core/ProjectManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orbx {

namespace {

bool isFolderKind(std::int32_t kind)
{
    return kind == static_cast<std::int32_t>(NodeKind::Folder);
}

// Gives the reference held by the Ref to the caller, so the node outlives this call.
IDataComponentNode* handOut(Ref<IDataComponentNode> node)
{
    return node.detach();
}

// The name string of a lookup goes to the caller's out pointer, or is let go.
void giveName(Ref<IString> name, IString** outName)
{
    if (outName)
        *outName = name.detach();
}

// The same flag that makes the plain name lookup exact also makes this one exact, so both searches
// follow one case rule.
Ref<IDataComponentNode> findConverted(IDataComponentFolder* folder, IString* name, std::uint32_t flags)
{
    return Ref<IDataComponentNode>::adopt((flags & PopulateExactCase) ? folder->FindNodeByConvertedNameExact(name)
                                                                      : folder->FindNodeByConvertedName(name));
}

// A folder that yields no enumerator counts as empty.
std::int32_t childCount(IDataComponentFolder* folder)
{
    auto children = Ref<IEnum>::adopt(folder->EnumChildren(7));
    return children ? children->GetCount() : 0;
}

} // namespace

// Pass true to use the cursor as a single object, since it must stand on an entry first; pass
// false for a walk, whose loop calls Next itself. The result of Next is not checked here:
// addObject turns down an object that reports IsEnd.
Ref<IFilesystemCursor> OpenPopulatorCursor(IString* uri, bool advance)
{
    IManager* manager = ProjectManager();
    if (!manager || !uri)
        return {};
    Ref<IFilesystemCursor> cursor;
    {
        auto enumerator = queryAs<IFilesystemEnumerator>(manager, iid::FilesystemEnumerator);
        if (!enumerator)
            return {};
        cursor = Ref<IFilesystemCursor>::adopt(enumerator->OpenCursor(uri));
    }
    if (cursor && advance)
        cursor->Next();
    return cursor;
}

// ---- name lookup and clashes

CFolderPopulator::Lookup CFolderPopulator::findExistingNode(IDataComponentFolder* folder, IFilesystemObject* object,
                                                            std::uint32_t flags, IDataComponentNamespace* space)
{
    // The search goes by plain name first, then by converted name if the flags ask for it, and
    // otherwise looks for an unused converted name. With no node found, the name returned is the
    // one a new node should take.
    Lookup found;
    auto name = Ref<IString>::adopt(object->GetName());
    if (!name)
        return found;
    found.node = Ref<IDataComponentNode>::adopt((flags & PopulateExactCase) ? folder->FindNodeExact(name.get())
                                                                           : folder->FindNode(name.get()));
    // The existing node's converted name is passed on, so a node that replaces it goes in under
    // the same converted name.
    if (found.node) {
        found.name = Ref<IString>::adopt(found.node->GetConvertedName());
        return found;
    }
    bool isFile = !object->IsFolder();
    // Here an equal converted name counts as a clash with that node, so no alternative name is
    // tried and no namespace is needed.
    if ((flags & PopulateMatchConverted) && converter_) {
        found.name = Ref<IString>::adopt(converter_->ConvertName(name.get(), isFile));
        if (found.name)
            found.node = findConverted(folder, found.name.get(), flags);
        return found;
    }
    if (!converter_) {
        found.name = name;
        return found;
    }
    // Keeps a namespace made here alive until the function returns, because space is only a raw
    // pointer to it.
    Ref<IDataComponentNamespace> own;
    if (!space) {
        own = Ref<IDataComponentNamespace>::adopt(converter_->CreateNamespace());
        space = own.get();
    }
    if (!space) {
        // A converter without namespaces gives one name only; taken, it leaves none.
        Ref<IString> converted = Ref<IString>::adopt(converter_->ConvertName(name.get(), isFile));
        if (converted && findConverted(folder, converted.get(), flags))
            found.freeName = false;
        else
            found.name = std::move(converted);
        return found;
    }
    // Each child can take at most one of the namespace's distinct names, so a name is free
    // within one more attempt than the folder has children; a namespace that repeats itself
    // or runs dry must not hold the run up.
    std::int32_t limit = 0;
    // The children are counted only after the first candidate turns out to be taken, which spares
    // the enumeration in the usual case. With 3 children the limit is 4, so attempts 0 to 3 run
    // and the loop ends after the fourth taken name.
    for (std::int32_t attempt = 0;; ++attempt) {
        Ref<IString> candidate = Ref<IString>::adopt(space->MakeName(name.get(), isFile));
        if (!candidate)
            break;
        if (!findConverted(folder, candidate.get(), flags)) {
            found.name = std::move(candidate);
            return found;
        }
        if (attempt == 0)
            limit = childCount(folder) + 1;
        if (attempt + 1 >= limit)
            break;
    }
    // Reached when the namespace returns null or the limit is used up. The node stays null here,
    // so freeName is what tells this result apart from a name without a clash.
    found.freeName = false;
    return found;
}

CFolderPopulator::Resolution CFolderPopulator::resolveClash(IFilesystemObject* object, IDataComponentFolder* folder,
                                                            IFolderPopulatorCallback* callback, std::uint32_t flags,
                                                            IDataComponentNamespace* space)
{
    Resolution r;
    // Leaves before any lookup, so a report-only run neither searches the folder nor asks the
    // callback.
    if (flags & PopulateReportOnly) {
        r.clash = Clash::ReportOnly;
        return r;
    }
    r.lookup = findExistingNode(folder, object, flags, space);
    if (!r.lookup.freeName) {
        r.clash = Clash::NoFreeName;
        return r;
    }
    // Without a clash the outcome stays None, and the lookup carries the converted name for the
    // new node.
    IDataComponentNode* clashing = r.lookup.node.get();
    if (!clashing)
        return r;
    std::int32_t kind = clashing->GetKind();
    bool existingIsFolder = isFolderKind(kind);
    // Replacing is the default and the keep flags can only switch it off. For example, a file
    // meeting a folder under PopulateKeepOtherKind compares false with true, so the folder is
    // kept.
    bool replace = !(flags & PopulateKeepExisting);
    if (replace && !existingIsFolder && (flags & PopulateKeepFiles))
        replace = false;
    if (replace && existingIsFolder && (flags & PopulateKeepFolders))
        replace = false;
    if (replace && (flags & PopulateKeepOtherKind) && object->IsFolder() != existingIsFolder)
        replace = false;
    // The existing object is made for the callback's benefit and before any removal, while the
    // node is still in the tree. It stays null when the node offers no creator.
    if (callback) {
        if (auto creator = queryAs<IFilesystemObjectCreator>(clashing, iid::FilesystemObjectCreator))
            r.existing = Ref<IFilesystemObject>::adopt(creator->CreateObject());
        // The callback has the last word whenever it is asked. Normally that is only before a
        // replacement, so it can veto one; with PopulateAskAlways it can also turn a keep into a
        // replacement. Without a callback the flags alone decide.
        if (replace || (flags & PopulateAskAlways))
            replace = callback->ShouldReplace(object, r.existing.get());
    }
    if (!replace) {
        r.clash = Clash::Keep;
        return r;
    }
    // A folder meeting a folder is not removed: its children stay, and the new object's contents
    // go in beside them. The outcome is still FolderGone, which addObject reports as replaced.
    if (existingIsFolder && object->IsFolder()) {
        r.mergeInto = queryAs<IDataComponentFolder>(clashing, iid::DataComponentFolder);
        r.clash = Clash::FolderGone;
        return r;
    }
    // The old node leaves before addObject creates the new one, so its names are free again. The
    // lookup's reference keeps the removed node alive until the resolution is gone.
    folder->RemoveChild(clashing);
    r.clash = existingIsFolder ? Clash::FolderGone : Clash::FileRemoved;
    return r;
}

// ---- adding

Ref<IString> CFolderPopulator::linkSource(IString* uri)
{
    // "embobj:<container>#<fragment>", the container running to the last '#'.
    static constexpr wchar_t kScheme[] = L"embobj:";
    // The array size includes the terminator, so one is taken off: 8 characters give a length of
    // 7.
    constexpr std::uint32_t kSchemeLength = sizeof(kScheme) / sizeof(wchar_t) - 1;
    const wchar_t* text = uri->GetW();
    std::uint32_t length = uri->GetLength();
    // The length is tested first, so the view never reaches past the end of a short text. Text
    // without the scheme is its own link source.
    if (length < kSchemeLength || std::wstring_view(text, kSchemeLength) != kScheme)
        return Ref<IString>(uri);
    std::wstring_view whole(text, length);
    std::size_t hash = whole.rfind(L'#');
    if (hash == std::wstring_view::npos || hash < kSchemeLength)
        return Ref<IString>(uri);
    std::string container;
    // Each character is narrowed to one byte, which loses nothing only up to 0x7F; anything above
    // leaves the URI unchanged.
    for (wchar_t c : whole.substr(kSchemeLength, hash - kSchemeLength)) {
        if (c > 0x7F)
            return Ref<IString>(uri);  // no "basedisc:" container
        container += static_cast<char>(c);
    }
    // A container the parser accepts is cut down to its mode name. If container C has mode name M,
    // "embobj:C#f" becomes "embobj:basedisc:M#f"; if the parser refuses C, the URI is returned as
    // it came.
    CBaseDiscURLParser parser;
    if (!parser.Parse(container.c_str()))
        return Ref<IString>(uri);
    IManager* manager = ProjectManager();
    if (!manager)
        return Ref<IString>(uri);
    std::wstring rebuilt = L"embobj:basedisc:";
    for (char c : parser.GetModeName())
        rebuilt += static_cast<wchar_t>(static_cast<unsigned char>(c));
    // The substring starts at the '#' itself, so the separator is copied along with the fragment.
    rebuilt.append(whole.substr(hash));
    auto source = Ref<IString>::adopt(manager->CreateStringWUTF8(rebuilt.c_str(), std::int32_t(rebuilt.size())));
    if (!source)
        throw std::bad_alloc();
    return source;
}

Ref<IDataComponentNode> CFolderPopulator::addObject(IDataComponentFolder* folder, IFilesystemObject* object,
                                                    IFolderPopulatorCallback* callback, std::uint32_t flags,
                                                    IDataComponentNamespace* space)
{
    // Ties each report to the object being added, and makes the callback optional for every path
    // below.
    auto report = [&](IDataComponentNode* node, IFilesystemObject* existing, PopulateResult code) {
        if (callback)
            callback->OnObjectDone(node, object, existing, code);
    };
    auto name = Ref<IString>::adopt(object->GetName());
    auto uri = Ref<IString>::adopt(object->GetURI());
    // An empty name would name the folder itself in the lookups.
    if (object->IsEnd() || !name || name->GetLength() == 0 || !uri) {
        report(nullptr, nullptr, PopulateResultInvalid);
        return {};
    }
    // From here on a clashing node may already have been removed from the folder, which is why the
    // object's name and URI are checked beforehand.
    Resolution r = resolveClash(object, folder, callback, flags, space);
    IString* converted = r.lookup.name.get();
    Ref<IDataComponentNode> node;
    PopulateResult code = PopulateResultInvalid;
    // The first three outcomes report and return null without creating a node; the other three go
    // on to the creation below and differ only in the result code and the handling of times.
    switch (r.clash) {
    case Clash::NoFreeName:
        report(nullptr, r.existing.get(), PopulateResultInvalid);
        return {};
    case Clash::Keep:
        report(r.lookup.node.get(), r.existing.get(), PopulateResultKept);
        return {};
    case Clash::ReportOnly:
        report(nullptr, nullptr, PopulateResultReportOnly);
        return {};
    case Clash::None:
    case Clash::FileRemoved:
    case Clash::FolderGone:
        code = r.clash == Clash::None ? PopulateResultAdded : PopulateResultReplaced;
        break;
    }
    if (object->IsFolder()) {
        // The merged folder is used as the result, so a recursive walk fills the existing folder
        // instead of a new one. Its name and converted name stay as they were.
        if (r.mergeInto)
            node = Ref<IDataComponentNode>(r.mergeInto.get());
        else
            node = Ref<IDataComponentNode>::adopt(folder->CreateFolder(name.get(), converted, uri.get()));
    } else if (flags & PopulateAsLinks) {
        // A link gets the rewritten source, while a file further down is created with the object's
        // URI as it is.
        Ref<IString> source = linkSource(uri.get());
        node = Ref<IDataComponentNode>::adopt(
            folder->CreateLink(name.get(), converted, source.get(), static_cast<std::int64_t>(object->GetSize())));
    } else {
        node = Ref<IDataComponentNode>::adopt(folder->CreateFile(
            name.get(), converted, uri.get(), static_cast<std::int64_t>(object->GetSize()), nullptr));
    }
    if (node) {
        // The creation time of a node that took a folder's place is the node's own.
        for (std::int32_t i = 0; i < 3; ++i) {
            if (i == 1 && r.clash == Clash::FolderGone)
                continue;
            // Zeroed for each index, so a time the object does not fill in goes to the node as
            // zero and not as the value of the previous index.
            FileTimeValue t{};
            object->GetTime(&t, i);
            node->SetTime(t, i);
        }
    }
    report(node.get(), r.existing.get(), code);
    return node;
}

// Turns exceptions into null for a single object, so a walk in populate can go on with the next
// one. It makes no begin or end calls; those belong to the caller.
IDataComponentNode* CFolderPopulator::AddObjectInNamespace(IDataComponentFolder* folder, IFilesystemObject* object,
                                                           IFolderPopulatorCallback* callback, std::uint32_t flags,
                                                           IDataComponentNamespace* space)
{
    if (!folder || !object)
        return nullptr;
    return guarded<IDataComponentNode*>(nullptr, [&] { return handOut(addObject(folder, object, callback, flags, space)); });
}

// Wraps a single object in the same begin, enter and end calls a walk makes, so a callback need
// not tell the two apart. The null namespace has findExistingNode make its own if it needs one.
IDataComponentNode* CFolderPopulator::AddObject(IDataComponentFolder* folder, IFilesystemObject* object,
                                                IFolderPopulatorCallback* callback, std::uint32_t flags)
{
    if (!folder || !object)
        return nullptr;
    if (callback) {
        callback->OnBegin();
        callback->OnEnterFolder(folder);
        if (callback->IsCancelled())
            return nullptr;
    }
    IDataComponentNode* node = AddObjectInNamespace(folder, object, callback, flags, nullptr);
    if (callback)
        callback->OnEnd();
    return node;
}

IDataComponentNode* CFolderPopulator::AddObjectAs(IDataComponentFolder* folder, IString* name,
                                                  IFilesystemObject* object, IFolderPopulatorCallback* callback,
                                                  std::uint32_t flags)
{
    if (!folder || !object)
        return nullptr;
    // The wrapper puts the given name in front of the object, and AddObject then treats it like
    // any other. It is released when the lambda ends, so it lives just for this call.
    return guarded<IDataComponentNode*>(nullptr, [&] {
        auto renamed = Ref<IFilesystemObject>::adopt(new CRenamingFilesystemObject(name, object));
        return AddObject(folder, renamed.get(), callback, flags);
    });
}

IDataComponentNode* CFolderPopulator::AddURI(IDataComponentFolder* folder, IString* uri,
                                             IFolderPopulatorCallback* callback, std::uint32_t flags)
{
    if (!folder)
        return nullptr;
    return guarded<IDataComponentNode*>(nullptr, [&]() -> IDataComponentNode* {
        // Advanced once, the cursor stands on the entry for the URI and serves as the object
        // itself.
        Ref<IFilesystemCursor> cursor = OpenPopulatorCursor(uri, true);
        return cursor ? AddObject(folder, cursor.get(), callback, flags) : nullptr;
    });
}

IDataComponentNode* CFolderPopulator::AddURIAs(IDataComponentFolder* folder, IString* name, IString* uri,
                                               IFolderPopulatorCallback* callback, std::uint32_t flags)
{
    if (!folder)
        return nullptr;
    return guarded<IDataComponentNode*>(nullptr, [&]() -> IDataComponentNode* {
        Ref<IFilesystemCursor> cursor = OpenPopulatorCursor(uri, true);
        return cursor ? AddObjectAs(folder, name, cursor.get(), callback, flags) : nullptr;
    });
}

IDataComponentNode* CFolderPopulator::AddEmptyFolder(IDataComponentFolder* folder, IString* name,
                                                     IFolderPopulatorCallback* callback, std::uint32_t flags)
{
    IManager* manager = ProjectManager();
    if (!folder || !name || !manager)
        return nullptr;
    return guarded<IDataComponentNode*>(nullptr, [&] {
        // An object made up here, with a "null:" URI and size 0, sends the empty folder through
        // the same clash handling and callback calls as one from a file system.
        auto uri = Ref<IString>::adopt(manager->CreateString("null:", -1));
        if (!uri)
            throw std::bad_alloc();
        auto object = Ref<IFilesystemObject>::adopt(new CFolderPopulatorObject(true, name, uri.get(), 0));
        return AddObject(folder, object.get(), callback, flags);
    });
}

// ---- lookups for the caller

IDataComponentNode* CFolderPopulator::FindExisting(IDataComponentFolder* folder, IFilesystemObject* object,
                                                   std::uint32_t flags, IString** outName)
{
    // Cleared first, so a null argument or an exception in the lookup still leaves the caller with
    // a defined value.
    if (outName)
        *outName = nullptr;
    if (!folder || !object)
        return nullptr;
    return guarded<IDataComponentNode*>(nullptr, [&] {
        // Runs the lookup that adding uses, without changing the tree. With no node found, the
        // name handed out is the one a new node would get, or null if none is free.
        Lookup found = findExistingNode(folder, object, flags, nullptr);
        giveName(std::move(found.name), outName);
        return handOut(std::move(found.node));
    });
}

IDataComponentNode* CFolderPopulator::FindExistingAs(IDataComponentFolder* folder, IString* name,
                                                     IFilesystemObject* object, std::uint32_t flags,
                                                     IString** outName)
{
    if (outName)
        *outName = nullptr;
    if (!folder || !object)
        return nullptr;
    return guarded<IDataComponentNode*>(nullptr, [&] {
        auto renamed = Ref<IFilesystemObject>::adopt(new CRenamingFilesystemObject(name, object));
        return FindExisting(folder, renamed.get(), flags, outName);
    });
}

IDataComponentNode* CFolderPopulator::FindExistingForURI(IDataComponentFolder* folder, IString* uri,
                                                         std::uint32_t flags, IString** outName)
{
    if (outName)
        *outName = nullptr;
    // The folder is not checked here because FindExisting does that; a URI that opens nothing
    // gives null.
    return guarded<IDataComponentNode*>(nullptr, [&]() -> IDataComponentNode* {
        Ref<IFilesystemCursor> cursor = OpenPopulatorCursor(uri, true);
        return cursor ? FindExisting(folder, cursor.get(), flags, outName) : nullptr;
    });
}

IDataComponentNode* CFolderPopulator::FindExistingForURIAs(IDataComponentFolder* folder, IString* name,
                                                           IString* uri, std::uint32_t flags, IString** outName)
{
    if (outName)
        *outName = nullptr;
    return guarded<IDataComponentNode*>(nullptr, [&]() -> IDataComponentNode* {
        Ref<IFilesystemCursor> cursor = OpenPopulatorCursor(uri, true);
        return cursor ? FindExistingAs(folder, name, cursor.get(), flags, outName) : nullptr;
    });
}

// ---- whole folders

bool CFolderPopulator::populate(IDataComponentFolder* folder, IFilesystemCursor* cursor,
                                IFolderPopulatorCallback* callback, std::uint32_t flags)
{
    // The URIs of the folders entered down to a pending one, innermost first, shared by the
    // folders below: a cursor that is not ours may name a folder inside itself, and walking
    // into it again would never end.
    struct Entered {
        std::string uri;
        std::shared_ptr<const Entered> up;
    };
    struct Pending {
        Ref<IFilesystemCursor> cursor;
        Ref<IDataComponentFolder> folder;
        std::shared_ptr<const Entered> path;
    };
    // Follows the chain from the innermost folder outwards. If A holds B and B names A again, the
    // chain at that point is B, then A, so the second A is found and not entered.
    auto enteredBefore = [](const Entered* at, const std::string& uri) {
        for (; at; at = at->up.get())
            if (at->uri == uri)
                return true;
        return false;
    };
    std::vector<Pending> stack;
    // The starting folder has an empty chain, because its own URI is not recorded; the chain
    // begins with the first subfolder entered.
    stack.push_back({Ref<IFilesystemCursor>(cursor), Ref<IDataComponentFolder>(folder), nullptr});
    bool looped = false;
    if (callback)
        callback->OnBegin();
    bool cancelled = false;
    while (!stack.empty() && !cancelled) {
        // Moved out before the pop, because the pushes further down can reallocate the stack and
        // would invalidate a reference into it.
        Pending pair = std::move(stack.back());
        stack.pop_back();
        if (callback) {
            callback->OnEnterFolder(pair.folder.get());
            if (callback->IsCancelled()) {
                cancelled = true;
                break;
            }
        }
        // One namespace per folder, so that the names it makes do not repeat there.
        Ref<IDataComponentNamespace> space;
        // With PopulateMatchConverted, findExistingNode returns before it needs a namespace, so
        // none is made.
        if (!(flags & PopulateMatchConverted) && converter_)
            space = Ref<IDataComponentNamespace>::adopt(converter_->CreateNamespace());
        // Next comes before the first use, so the cursor must arrive not yet advanced; otherwise
        // its first entry would be skipped.
        while (pair.cursor->Next()) {
            if (callback && callback->IsCancelled()) {
                cancelled = true;
                break;
            }
            auto node = Ref<IDataComponentNode>::adopt(
                AddObjectInNamespace(pair.folder.get(), pair.cursor.get(), callback, flags, space.get()));
            // A folder that was kept, refused or only reported gives a null node, so nothing
            // beneath it is visited either. A merged folder does give a node and is walked.
            if (!node || !(flags & PopulateRecursive))
                continue;
            auto subFolder = queryAs<IDataComponentFolder>(node.get(), iid::DataComponentFolder);
            if (!subFolder)
                continue;
            // The URI and the children are taken while the cursor still stands on this folder,
            // since the next round moves it on. An entry without a URI cannot be checked for a
            // loop and is entered.
            auto uri = Ref<IString>::adopt(pair.cursor->GetURI());
            std::string text = uri && uri->GetA() ? uri->GetA() : "";
            if (!text.empty() && enteredBefore(pair.path.get(), text)) {
                looped = true;
                continue;
            }
            auto children = Ref<IFilesystemCursor>::adopt(pair.cursor->OpenChildren());
            // Children wait on the stack until the current folder is finished, so each folder is
            // entered once and its namespace serves one unbroken run. The last subfolder pushed is
            // walked first.
            if (children)
                stack.push_back({std::move(children), std::move(subFolder),
                                 std::make_shared<const Entered>(Entered{std::move(text), pair.path})});
        }
    }
    // After a cancel, pending folders may be left; their cursors and references are released
    // before the callback hears OnEnd.
    stack.clear();
    if (callback)
        callback->OnEnd();
    // Objects that could not be added do not make the result false; the callback learns of the
    // refused ones through their result codes.
    return !cancelled && !looped;
}

bool CFolderPopulator::Populate(IDataComponentFolder* folder, IFilesystemCursor* cursor,
                                IFolderPopulatorCallback* callback, std::uint32_t flags)
{
    if (!folder || !cursor)
        return false;
    return guarded<bool>(false, [&] { return populate(folder, cursor, callback, flags); });
}

bool CFolderPopulator::PopulateFromURI(IDataComponentFolder* folder, IString* uri,
                                       IFolderPopulatorCallback* callback, std::uint32_t flags)
{
    if (!folder)
        return false;
    return guarded<bool>(false, [&] {
        // Opened without advancing, because populate calls Next before it reads the first entry.
        Ref<IFilesystemCursor> cursor = OpenPopulatorCursor(uri, false);
        return cursor && Populate(folder, cursor.get(), callback, flags);
    });
}

// With the Free bit set the memory goes too; without it only the destructor runs, and the storage
// remains the caller's to deal with.
void CFolderPopulator::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CFolderPopulator();
}

} // namespace orbx
