/*
 * Fills a directory of the image tree from a host folder or from another directory of a tree. The
 * host walk takes folders from a queue, parents before their subfolders, while the tree copy calls
 * itself for each subdirectory. Both index the target's children by name first, then add each new
 * node and let ResolveDuplicate settle a clash, so two nodes of one name stand side by side for a
 * moment. The index must therefore be built before the first node is added and kept in step with
 * each clash. Imported children are purged again once a directory is done, which keeps the tree
 * small during a long run.
 */
#include "image/CPopulateDirectory_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "core/UrlFunctions.h"
#include "core/UrlEscape.h"
#include "core/Win32.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/INode.h"
#include "image/CStringToInterfaceMap_Impl.h"
#include "orbx/IPopulateDirectoryCallback.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocator.h"
#include "stream/CReadStreamLocator_Impl.h"
#include "orbx/IReadStreamLocatorMap.h"
#include "stream/LocalTime.h"

#include <atomic>
#include <deque>
#include <new>
#include <string>

namespace orbx {

namespace {

// The path fields of the work items hold this many units with their terminator: a folder
// whose path reaches it is not entered.
constexpr std::size_t kMaxPathUnits = 260;

using FindFirstW = HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW);
using FindNextW = BOOL(WINAPI*)(HANDLE, LPWIN32_FIND_DATAW);

// One entry of a host folder as either search gives it.
struct HostEntry {
    // One of the two names is filled, by the search in use; the other is empty. isDotEntry relies
    // on this to pick the form it compares.
    std::wstring wideName;
    std::string narrowName;
    DWORD attributes = 0;
    FILETIME creation{}, lastWrite{}, lastAccess{};

    bool isFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
    // A junction or link: entering it can lead back up the tree.
    bool isReparsePoint() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
    bool isDotEntry() const
    {
        return wideName.empty() ? narrowName == "." || narrowName == ".." : wideName == L"." || wideName == L"..";
    }
};

bool kernelWideSearch(void** first, void** next)
{
    // GetModuleHandleA takes no reference on the module, so there is nothing to free. An export
    // that the system lacks comes back as null, which HostSearch checks.
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (!kernel)
        return false;
    *first = reinterpret_cast<void*>(GetProcAddress(kernel, "FindFirstFileW"));
    *next = reinterpret_cast<void*>(GetProcAddress(kernel, "FindNextFileW"));
    return true;
}

// Read once by each HostSearch as it is built, so a new lookup affects later searches and leaves a
// running one alone.
std::atomic<WideFolderSearchLookup> g_wideSearchLookup{kernelWideSearch};

// The wide search when the system has it, the narrow one in the ANSI code page otherwise.
class HostSearch {
public:
    HostSearch()
    {
        void* first = nullptr;
        void* next = nullptr;
        // Both functions are needed: a handle from one must be continued by its partner. If either
        // is null, both members stay null and the narrow pair is used.
        if (g_wideSearchLookup.load()(&first, &next) && first && next) {
            first_ = reinterpret_cast<FindFirstW>(first);
            next_ = reinterpret_cast<FindNextW>(next);
        }
    }
    // A copy would close the same search handle a second time.
    HostSearch(const HostSearch&) = delete;
    HostSearch& operator=(const HostSearch&) = delete;
    ~HostSearch() { close(); }

    bool wide() const { return first_ != nullptr; }

    // Starts a new search, closing any earlier one, so one object serves all folders of a run. On
    // true the first entry is already in entry(), and next() moves to the second. The caller
    // passes both forms of the path and only the one that fits the search is used.
    bool open(const std::wstring& wideText, const std::string& narrowText)
    {
        close();
        if (wide()) {
            WIN32_FIND_DATAW data{};
            handle_ = first_(wideText.c_str(), &data);
            if (handle_ != INVALID_HANDLE_VALUE)
                take(data);
        } else {
            WIN32_FIND_DATAA data{};
            handle_ = FindFirstFileA(narrowText.c_str(), &data);
            if (handle_ != INVALID_HANDLE_VALUE)
                take(data);
        }
        return handle_ != INVALID_HANDLE_VALUE;
    }
    // Needs an open search. False leaves entry() at the last entry read.
    bool next()
    {
        if (wide()) {
            WIN32_FIND_DATAW data{};
            if (!next_(handle_, &data))
                return false;
            take(data);
        } else {
            WIN32_FIND_DATAA data{};
            if (!FindNextFileA(handle_, &data))
                return false;
            take(data);
        }
        return true;
    }
    void close()
    {
        // The handle is reset below, so closing again from open() or the destructor does nothing.
        if (handle_ != INVALID_HANDLE_VALUE)
            FindClose(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    // The reference stays bound to the same object, whose content the next open() or next()
    // overwrites. A value needed longer must be copied out first.
    const HostEntry& entry() const { return entry_; }

private:
    // A template because the wide and narrow find data are unrelated types that share these field
    // names.
    template <class Data> void takeTimes(const Data& data)
    {
        entry_.attributes = data.dwFileAttributes;
        entry_.creation = data.ftCreationTime;
        entry_.lastWrite = data.ftLastWriteTime;
        entry_.lastAccess = data.ftLastAccessTime;
    }
    void take(const WIN32_FIND_DATAW& data)
    {
        entry_.wideName = data.cFileName;
        entry_.narrowName.clear();
        takeTimes(data);
    }
    void take(const WIN32_FIND_DATAA& data)
    {
        entry_.narrowName = data.cFileName;
        entry_.wideName.clear();
        takeTimes(data);
    }

    FindFirstW first_ = nullptr;
    FindNextW next_ = nullptr;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HostEntry entry_;
};

// Converts in two calls, the first for the size and the second for the bytes. In UTF-8 an unpaired
// surrogate makes the conversion fail; in the ANSI code page an unmappable character is replaced
// instead. The failed flag is only ever set to true, so the caller must start it at false. Empty
// text gives empty text and is no failure.
std::string convert(const std::wstring& text, UINT codePage, bool* failed = nullptr)
{
    if (text.empty())
        return {};
    // Windows accepts this flag for UTF-8 but rejects it for ordinary ANSI code pages, hence the
    // 0.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
    const int n = WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        if (failed)
            *failed = true;
        return {};
    }
    // The length was passed explicitly, so n counts no terminator and the string has exactly the
    // converted bytes.
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A file time as the tree's zoned time: 100-nanosecond ticks times 100, with the zone's
// offset at that moment.
ZonedTime zonedTimeOf(const FILETIME& ft)
{
    const FileTimeValue t = FileTimeValueOf(ft);
    return {t.localOffset, t.utc};
}

// The node numbers its times 0 for last write, 1 for creation and 2 for last access. Without mark
// the lock flag is left as it was, not cleared.
void setTimesAndFlag(INode* node, const HostEntry& e, bool mark)
{
    const ZonedTime creation = zonedTimeOf(e.creation), lastWrite = zonedTimeOf(e.lastWrite),
                    lastAccess = zonedTimeOf(e.lastAccess);
    node->SetTime(1, &creation);
    node->SetTime(0, &lastWrite);
    node->SetTime(2, &lastAccess);
    if (mark)
        node->SetLocked(true);
}

// Carries over the three times by number and the lock flag in either state, so an unlocked source
// also unlocks the copy.
void copyTimesAndFlag(INode* from, INode* to)
{
    for (std::int32_t i = 0; i < 3; ++i) {
        ZonedTime t;
        from->GetTime(&t, i);
        to->SetTime(i, &t);
    }
    to->SetLocked(from->IsLocked());
}

bool isDirectory(INode* node)
{
    return static_cast<bool>(queryAs<IDirectory>(node, iid::Directory));
}

bool endsWithSeparator(const std::wstring& s) { return !s.empty() && (s.back() == L'\\' || s.back() == L'/'); }

} // namespace

// Null brings back the kernel's own lookup. The previous lookup is returned, so a caller can put
// it back afterwards.
WideFolderSearchLookup SetWideFolderSearchLookup(WideFolderSearchLookup lookup)
{
    return g_wideSearchLookup.exchange(lookup ? lookup : kernelWideSearch);
}

// One queued host folder: the directory that receives its entries, the locator that names
// it, and its path in both forms, ending with a backslash.
struct CPopulateDirectory_Impl::Run {
    struct Item {
        Ref<IDirectory> directory;
        Ref<IReadStreamLocator> locator;
        // With the narrow search only narrowPath grows from folder to subfolder; this one then
        // stays at the starting folder and is not searched with.
        std::wstring widePath;
        std::string narrowPath;
    };
    std::deque<Item> queue;

    // Items left when a run ends early are let go as read ones are.
    ~Run()
    {
        for (Item& item : queue)
            if (item.directory)
                item.directory->PurgeChildren();
    }
};

// Opens a stream on the locator and adds a file of the given name over it. Null when no stream can
// be opened. The node comes with a reference that populate adopts after ResolveDuplicate; the
// callback is not consulted here.
INode* CPopulateDirectory_Impl::AddFileFromLocator(IReadStreamLocator* locator, IDirectory* directory,
                                                   IPopulateDirectoryCallback*, IString* name)
{
    if (!locator || !directory || !manager_)
        return nullptr;
    return guarded<INode*>(nullptr, [&]() -> INode* {
        Ref<IReadStream> data = Ref<IReadStream>::adopt(manager_->CreateReadStreamFromLocator(locator, nullptr));
        if (!data)
            return nullptr;
        return directory->AddFile(name, data.get());
    });
}

// Indexes the directories and files that the directory holds at this moment; nodes added later
// must be entered by ResolveDuplicate. A null directory gives an empty map, while a null result
// means failure, which both callers turn into bad_alloc. The caller owns the map returned.
IStringToInterfaceMap* CPopulateDirectory_Impl::BuildNameMap(IDirectory* directory)
{
    return guarded<IStringToInterfaceMap*>(nullptr, [&]() -> IStringToInterfaceMap* {
        Ref<IStringToInterfaceMap> map = Ref<IStringToInterfaceMap>::adopt(new CStringToInterfaceMap_Impl);
        if (!directory)
            return map.detach();
        Ref<IEnum> children = Ref<IEnum>::adopt(directory->EnumChildren(3));
        while (children && children->HasMore()) {
            Ref<INode> node = Ref<INode>::adopt(static_cast<INode*>(children->Next(iid::Node)));
            if (!node)
                continue;
            Ref<IString> name = Ref<IString>::adopt(node->GetName());
            map->Set(name.get(), node.get());
        }
        return map.detach();
    });
}

// Settles a clash after the new node has been added. On entry *node carries one reference to the
// new node; on return it carries one to the survivor, which may be another object, so callers must
// drop their old pointer. With "a.txt" already present, a refusal by the callback removes the new
// node and gives 1; consent, or no callback, removes the old one and gives 0. Two directories are
// merged into the existing one, also with 0. A file and a directory of one name are treated as a
// replacement.
std::uint16_t CPopulateDirectory_Impl::ResolveDuplicate(IDirectory* directory, INode** node, IStringToInterfaceMap* map,
                                                        IPopulateDirectoryCallback* callback)
{
    if (!directory || !node || !*node || !map)
        return 0;
    return guarded<std::uint16_t>(0, [&]() -> std::uint16_t {
        INode* added = *node;
        Ref<IString> name = Ref<IString>::adopt(added->GetName());
        // This reference keeps the old node alive after its map entry is cleared on the next line.
        Ref<INode> old = Ref<INode>::adopt(static_cast<INode*>(map->Get(name.get(), iid::Node)));
        map->Set(name.get(), nullptr);
        if (!old) {
            map->Set(name.get(), added);
            return 0;
        }
        const bool bothDirectories = isDirectory(old.get()) && isDirectory(added);
        // The existing node takes the new one's place in the caller's hands.
        auto keepOld = [&] {
            directory->RemoveChild(added);
            // The caller gets a reference of its own, since the one in old ends with this call.
            // The new node's reference is released last, after the node has left the directory.
            old->AddRef();
            *node = old.get();
            added->Release();
        };
        std::uint16_t result = 0;
        // For two directories the callback sees the existing one twice, because a merge puts
        // nothing in its place.
        if (callback && !callback->ShouldReplace(old.get(), bothDirectories ? old.get() : added)) {
            keepOld();
            result = 1;
        } else if (bothDirectories) {
            keepOld();  // merged: what follows goes into the existing directory
        } else {
            directory->RemoveChild(old.get());
        }
        // The map names the survivor again, so a third entry of this name is compared with the
        // right node.
        map->Set(name.get(), *node);
        return result;
    });
}

// Brackets the walk with OnBegin and OnEnd; the end is sent after a failure too, but a null target
// returns before either. A zero useCallback silences OnEnterDirectory and the cancel checks made
// before each folder and entry. SkipFile, ShouldReplace and the cancel check after a refused clash
// still reach the callback.
std::uint16_t CPopulateDirectory_Impl::PopulateFromFolder(IString* hostPath, IDirectory* target, std::uint32_t flags,
                                                          IPopulateDirectoryCallback* callback,
                                                          IReadStreamLocatorMap* map, std::uint8_t useCallback)
{
    if (!target)
        return kPopulateFailed;
    if (callback)
        callback->OnBegin();
    const std::uint16_t result = guarded<std::uint16_t>(kPopulateFailed, [&] {
        return populate(hostPath, target, flags, callback, map, useCallback != 0);
    });
    if (callback)
        callback->OnEnd();
    return result;
}

std::uint16_t CPopulateDirectory_Impl::populate(IString* hostPath, IDirectory* target, std::uint32_t flags,
                                                IPopulateDirectoryCallback* callback, IReadStreamLocatorMap* map,
                                                bool useCallback)
{
    if (!hostPath || !manager_)
        return kPopulateFailed;
    HostSearch search;

    // Folder (drive and directories) and pattern (name and extension).
    const std::wstring path = hostPath->GetW();
    // Splits after the last separator: "C:\data\*.txt" gives the folder "C:\data\" and the pattern
    // "*.txt". Without a separator a leading drive such as "C:" is the folder.
    const std::size_t cut = path.find_last_of(L"\\/");
    std::wstring folder = cut == std::wstring::npos ? (path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L"")
                                                    : path.substr(0, cut + 1);
    const std::wstring pattern = path.substr(folder.size());
    if (folder.size() >= kMaxPathUnits || pattern.size() >= kMaxPathUnits)
        return kPopulateFailed;

    // The folder's URL: a UNC path's host up to its next backslash, the rest its path.
    bool notUtf8 = false;
    std::string text = convert(folder, CP_UTF8, &notUtf8);
    // An unpaired surrogate has no UTF-8 form; the ANSI conversion still yields some text to build
    // the URL from.
    if (notUtf8)
        text = convert(folder, CP_ACP);
    std::string host;
    bool hasHost = false;
    // "\\server\share\dir\" becomes the host "server" and the path "share\dir\".
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        text.erase(0, 2);
        const std::size_t slash = text.find('\\');
        if (slash != std::string::npos) {
            host = text.substr(0, slash);
            text.erase(0, slash + 1);
            hasHost = true;
        }
    }
    // The first call only asks for the size and the second writes the text. The resize then cuts
    // the string at its terminator.
    std::string url(std::size_t(UrlBuild("file", nullptr, nullptr, hasHost ? host.c_str() : nullptr, nullptr,
                                         text.c_str(), nullptr)),
                    '\0');
    UrlBuild("file", nullptr, nullptr, hasHost ? host.c_str() : nullptr, nullptr, text.c_str(), url.data());
    url.resize(std::char_traits<char>::length(url.c_str()));
    Ref<IString> urlText = Ref<IString>::adopt(manager_->CreateString(url.c_str(), -1));

    Run run;
    Run::Item root;
    root.directory = Ref<IDirectory>(target);
    root.locator = map ? Ref<IReadStreamLocator>::adopt(map->GetLocator(urlText.get()))
                       : Ref<IReadStreamLocator>::adopt(
                             manager_->CreateReadStreamLocator(urlText.get(), nullptr, 1, nullptr, nullptr));
    root.widePath = folder;
    if (!endsWithSeparator(root.widePath))
        root.widePath += L'\\';
    root.narrowPath = convert(root.widePath, CP_ACP);
    // Measured again because a backslash may have been added, and because the narrow form can be
    // longer than the wide one in a multi-byte code page.
    if (root.widePath.size() >= kMaxPathUnits || root.narrowPath.size() >= kMaxPathUnits)
        return kPopulateFailed;
    const std::string narrowPattern = convert(pattern, CP_ACP);
    run.queue.push_back(std::move(root));

    auto named = [&](const HostEntry& e) {
        if (search.wide())
            return Ref<IString>::adopt(manager_->CreateStringWUTF8(e.wideName.c_str(), -1));
        return Ref<IString>::adopt(manager_->CreateString(e.narrowName.c_str(), -1));
    };
    // A child locator of the item's, through the map's locator of its full name when a map
    // is given. The host name is one path segment: every character the URL grammar gives a
    // meaning ('?', '#', ':', '%', ...) is escaped, or a name like "a?b.txt" would be read
    // back as the file "a" and "x%41" as "xA".
    // Null when there is no parent or the name has no UTF-8 form (a lone surrogate): the
    // entry is then not read, rather than read under a name that differs from its own.
    auto childLocator = [&](IReadStreamLocator* parent, IString* name, bool folder) -> Ref<IReadStreamLocator> {
        bool notUtf8 = false;
        const std::string text = convert(name->GetW(), CP_UTF8, &notUtf8);
        if (!parent || notUtf8 || text.empty())
            return {};
        // The size counts the terminator, and its place is reused: "docs" needs five characters,
        // which become "docs/" for a folder, or "docs" for a file once the last one is dropped.
        std::string segment(std::size_t(UrlEscape(text.c_str(), nullptr)), '\0');
        UrlEscape(text.c_str(), segment.data());
        segment.back() = '/';
        if (!folder)
            segment.pop_back();
        Ref<IString> part = Ref<IString>::adopt(manager_->CreateString(segment.c_str(), -1));
        Ref<IReadStreamLocator> child = Ref<IReadStreamLocator>::adopt(
            manager_->CreateReadStreamLocator(part.get(), parent, kLocatorKeepName, nullptr, nullptr));
        // With a map the child made above only serves to form the full name. A null from the map
        // makes the entry count as failed.
        if (map && child) {
            Ref<IString> full = Ref<IString>::adopt(child->GetFullName());
            child = Ref<IReadStreamLocator>::adopt(map->GetLocator(full.get()));
        }
        return child;
    };

    const bool mark = flags & PopulateMarkNodes;
    // Once set to failed this is never set back: an entry that cannot be read is passed over, the
    // walk goes on, and the failure is reported at the end.
    std::uint16_t result = kPopulateDone;
    bool firstItem = true;
    while (!run.queue.empty()) {
        // Folders still queued are purged by the destructor of Run.
        if (useCallback && callback && callback->IsCancelled())
            return kPopulateFailed;
        Run::Item item = std::move(run.queue.front());
        run.queue.pop_front();
        // Including the folder itself takes an extra first round. A search for "C:\data\." finds
        // the entry of "data", which is added to the target and queued with the same path; the
        // second round then reads its contents with the pattern.
        const bool self = firstItem && (flags & PopulateIncludeFolder);
        firstItem = false;
        if (useCallback && callback)
            callback->OnEnterDirectory(item.directory.get());
        // The import comes before the map, or existing children would not be in it and their
        // namesakes would pass as new.
        item.directory->ImportChildren(3);
        Ref<IStringToInterfaceMap> names = Ref<IStringToInterfaceMap>::adopt(BuildNameMap(item.directory.get()));
        if (!names)
            throw std::bad_alloc();

        bool stopAfterFolder = false;
        // Folders come from the same search as files, so the pattern applies to them too: with
        // "*.txt" a subfolder "docs" is neither added nor entered.
        const bool found = self ? search.open(item.widePath + L".", item.narrowPath + ".")
                                : search.open(item.widePath + pattern, item.narrowPath + narrowPattern);
        for (bool more = found; more; more = search.next()) {
            const HostEntry& e = search.entry();
            if (e.isDotEntry())
                continue;
            // Leaves the loop and not the method, so the search is closed and this folder purged
            // below.
            if (useCallback && callback && callback->IsCancelled()) {
                result = kPopulateFailed;
                break;
            }
            Ref<IString> name = named(e);
            if (e.isFolder()) {
                if (flags & PopulateNoSubfolders)
                    continue;
                // The item's locator already names the folder itself; a child locator would repeat
                // the name, as in "data/data".
                Ref<IReadStreamLocator> locator =
                    self ? item.locator : childLocator(item.locator.get(), name.get(), true);
                INode* node = item.directory->AddDirectory(name.get());
                if (!node)
                    throw std::bad_alloc();
                // Set before the clash is settled: when an existing directory survives, it keeps
                // its own times and flag.
                setTimesAndFlag(node, e, mark);
                const std::uint16_t kept = ResolveDuplicate(item.directory.get(), &node, names.get(), callback);
                Ref<INode> survivor = Ref<INode>::adopt(node);
                // A folder that the callback refused is not read, and a junction or link stays in
                // the tree as an empty directory.
                if (kept == 1 || e.isReparsePoint())
                    continue;
                Run::Item sub{queryAs<IDirectory>(survivor.get(), iid::Directory), locator, item.widePath,
                              item.narrowPath};
                if (!self) {
                    if (search.wide()) {
                        sub.widePath += e.wideName + L"\\";
                        sub.narrowPath += convert(e.wideName, CP_ACP) + "\\";
                    } else {
                        sub.narrowPath += e.narrowName + "\\";
                    }
                }
                // The path already ends with its backslash here: 259 units are still entered, 260
                // are not. The directory node stays in the tree without its contents.
                const bool tooLong = search.wide() ? sub.widePath.size() >= kMaxPathUnits
                                                   : sub.narrowPath.size() >= kMaxPathUnits;
                if (tooLong || !sub.locator) {
                    result = kPopulateFailed;
                    continue;
                }
                if (sub.directory)
                    run.queue.push_back(std::move(sub));
                continue;
            }
            // Asked for files alone. A skipped file does not count as a failure.
            if (callback && callback->SkipFile(name.get()))
                continue;
            Ref<IReadStreamLocator> locator = childLocator(item.locator.get(), name.get(), false);
            INode* node = locator ? AddFileFromLocator(locator.get(), item.directory.get(), callback, name.get())
                                  : nullptr;
            if (!node) {
                result = kPopulateFailed;
                continue;
            }
            setTimesAndFlag(node, e, mark);
            const std::uint16_t kept = ResolveDuplicate(item.directory.get(), &node, names.get(), callback);
            Ref<INode> survivor = Ref<INode>::adopt(node);
            // A refusal combined with a cancel ends the run with a code of its own, which replaces
            // any failure noted so far. When useCallback is zero, the rest of this folder is still
            // read first.
            if (kept == 1 && callback && callback->IsCancelled())
                stopAfterFolder = true;
        }
        search.close();
        // The queued subfolders hold references to their directories, so they outlast this purge.
        item.directory->PurgeChildren();
        if (stopAfterFolder)
            return kPopulateCancelledAfterClash;
    }
    return result;
}

// The recursion comes back through this method, so an exception in a subtree reaches the parent as
// a failed result. Each level also sends its own OnBegin and OnEnd.
std::uint16_t CPopulateDirectory_Impl::CopyDirectory(IDirectory* source, IDirectory* target, std::uint32_t flags,
                                                     IPopulateDirectoryCallback* callback)
{
    if (!source || !target)
        return kPopulateFailed;
    return guarded<std::uint16_t>(kPopulateFailed, [&] { return copy(source, target, flags, callback); });
}

std::uint16_t CPopulateDirectory_Impl::copy(IDirectory* source, IDirectory* target, std::uint32_t flags,
                                            IPopulateDirectoryCallback* callback)
{
    if (callback)
        callback->OnBegin();
    // Sends OnEnd on every way out of the method, exceptions included.
    struct End {
        IPopulateDirectoryCallback* callback;
        ~End()
        {
            if (callback)
                callback->OnEnd();
        }
    } end{callback};
    if (!source->ImportChildren(3))
        return kPopulateFailed;
    Ref<IStringToInterfaceMap> names = Ref<IStringToInterfaceMap>::adopt(BuildNameMap(target));
    if (!names)
        throw std::bad_alloc();
    if (callback) {
        callback->OnEnterDirectory(target);
        if (callback->IsCancelled()) {
            source->PurgeChildren();
            return kPopulateFailed;
        }
    }

    std::uint16_t result = kPopulateDone;
    Ref<IEnum> directories = Ref<IEnum>::adopt(source->EnumChildren(1));
    while (directories && directories->HasMore()) {
        Ref<IDirectory> sub = Ref<IDirectory>::adopt(static_cast<IDirectory*>(directories->Next(iid::Directory)));
        if (!sub)
            continue;
        // Leaves the loop and not the method, so that the source is still purged at the end.
        if (callback && callback->IsCancelled()) {
            result = kPopulateCancelledAfterClash;
            break;
        }
        Ref<IString> name = Ref<IString>::adopt(sub->GetName());
        INode* node = target->AddDirectory(name.get());
        if (!node)
            throw std::bad_alloc();
        copyTimesAndFlag(sub.get(), node);
        result = ResolveDuplicate(target, &node, names.get(), callback);
        Ref<INode> survivor = Ref<INode>::adopt(node);
        // A merged directory also gives 0, so the contents go into the survivor and not into the
        // node first added. With CopyNoRecursion the subdirectories are created but not filled.
        if (result == 0 && !(flags & CopyNoRecursion)) {
            Ref<IDirectory> into = queryAs<IDirectory>(survivor.get(), iid::Directory);
            if (into)
                result = CopyDirectory(sub.get(), into.get(), flags, callback);
        }
        if (result != 0)
            break;
    }

    Ref<IEnum> files = Ref<IEnum>::adopt(source->EnumChildren(2));
    while (files && files->HasMore()) {
        Ref<IFile> file = Ref<IFile>::adopt(static_cast<IFile*>(files->Next(iid::File)));
        if (!file)
            continue;
        if (callback && callback->IsCancelled()) {
            result = kPopulateCancelledAfterClash;
            break;
        }
        INode* node = nullptr;
        // A file built from name and stream lacks the times and the lock flag, so they are copied
        // by hand; AddFileCopy is given the whole file instead.
        if (flags & CopyFileData) {
            Ref<IString> name = Ref<IString>::adopt(file->GetName());
            Ref<IReadStream> data = Ref<IReadStream>::adopt(file->GetSource());
            node = target->AddFile(name.get(), data.get());
            if (node)
                copyTimesAndFlag(file.get(), node);
        } else {
            node = target->AddFileCopy(file.get());
        }
        if (!node) {
            result = kPopulateFailed;
            continue;
        }
        result = ResolveDuplicate(target, &node, names.get(), callback);
        // Adopted only to release the reference that ResolveDuplicate leaves in node.
        Ref<INode> survivor = Ref<INode>::adopt(node);
    }
    // Counterpart of the import at the start; the loops above leave with break so that they reach
    // it.
    source->PurgeChildren();
    return result;
}

} // namespace orbx
