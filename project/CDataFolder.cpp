/*
 * Keeps a folder's children in sorted sets and builds creation, removal, path lookup and cursors
 * on them. byName_ holds every child in list order; the other sets serve converted names and, in
 * insertion-ordered folders, lookups by name. The sets hold plain pointers, and the folder owns
 * one reference per child however many sets it is in. A child's names and sequence are its sort
 * keys, so it must leave the sets before one of them changes. Listeners can run inside creation
 * and removal and may alter the tree.
 */
#include "project/CDataFolder.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "project/CChildEnum.h"
#include "project/CDataComponentCursor.h"
#include "project/CDataComponent_Impl.h"
#include "project/CDataFile.h"
#include "project/CDataLink.h"
#include "project/DataNameOrder.h"
#include "core/ProjectManager.h"

#include <cwchar>
#include <new>
#include <utility>

namespace orbx {

// ---- order of the child sets

namespace {

// Points into the node's own string without copying, so it is good only while the node keeps that
// name.
struct KeyText {
    const wchar_t* text;
    std::uint32_t length;
};

// A missing converted name (insertion-ordered folders only) sorts as the empty key.
inline KeyText keyOf(const CDataNode* n, DataChildOrder::Key key)
{
    if (key == DataChildOrder::Key::Name)
        return {n->nameText(), n->nameLength()};
    return {n->convertedText() ? n->convertedText() : L"", n->convertedLength()};
}

// Separates children whose names are equal when folded; without it a set would take the second one
// for a duplicate and drop it.
inline std::uint64_t tieOf(const CDataNode* n, bool byInsertion)
{
    return byInsertion ? n->sequence() : n->identity();
}

// Whether the node's converted name sorts and matches as its name does.
inline bool convertedIsName(const CDataNode* n)
{
    // A missing converted name counts as different, and so does one that differs only in letter
    // case.
    if (!n->hasConvertedName() || n->convertedLength() != n->nameLength())
        return false;
    return n->convertedText() == n->nameText()
           || std::wmemcmp(n->convertedText(), n->nameText(), n->nameLength()) == 0;
}

} // namespace

// Compares folded names first and the tie value second. With ties by insertion, "a" with sequence
// 5 and "A" with sequence 2 compare equal as names, so "A" comes first.
bool DataChildOrder::operator()(const CDataNode* a, const CDataNode* b) const
{
    if (key != Key::Insertion) {
        KeyText x = keyOf(a, key), y = keyOf(b, key);
        int c = compareFoldedNames(x.text, x.length, y.text, y.length);
        if (c != 0)
            return c < 0;
    }
    return tieOf(a, tieByInsertion) < tieOf(b, tieByInsertion);
}

// Probes suit sets keyed by name or converted name. Among "a", "B" and "b", the probe "b" is above
// "a" but not above "B", so lower_bound stops at "B", the start of the equal run.
bool DataChildOrder::operator()(const CDataNode* a, const Probe& b) const
{
    KeyText x = keyOf(a, key);
    return compareFoldedNames(x.text, x.length, b.text, b.length) < 0;
}

// The <= puts a probe before all keys equal to it, so a probe and a child never count as
// equivalent.
bool DataChildOrder::operator()(const Probe& a, const CDataNode* b) const
{
    KeyText y = keyOf(b, key);
    return compareFoldedNames(a.text, a.length, y.text, y.length) <= 0;
}

// ---- construction

namespace {

using Key = DataChildOrder::Key;

// In an insertion-ordered folder the key is ignored and the sequence alone decides.
DataChildOrder listOrder(bool nameOrdered, Key key)
{
    return nameOrdered ? DataChildOrder{key, false} : DataChildOrder{Key::Insertion, true};
}

} // namespace

// The two index sets sort by name in either mode, but are filled only in insertion-ordered
// folders, where the lists themselves can't be searched by name.
CDataFolder::CDataFolder(DataComponentLink* link, IString* name, IString* convertedName, IString* sourceUrl,
                         bool nameOrdered)
    : TDataNode(link, name, convertedName, sourceUrl, 0),
      nameOrdered_(nameOrdered),
      byName_(listOrder(nameOrdered, Key::Name)),
      byConverted_(listOrder(nameOrdered, Key::ConvertedName)),
      nameIndex_(DataChildOrder{Key::Name, true}),
      convertedIndex_(DataChildOrder{Key::ConvertedName, true})
{
}

CDataFolder* CDataFolder::createRoot(DataComponentLink* link, IString* name, IString* convertedName,
                                     IString* sourceUrl, bool nameOrdered)
{
    auto* root = new CDataFolder(link, name, convertedName, sourceUrl, nameOrdered);
    root->markRoot();
    return root;
}

CDataFolder::~CDataFolder()
{
    // Each child is released once; the ones that somebody else holds stay, without a parent.
    DataChildSet children(std::move(byName_));
    // These sets hold the same pointers, so they are emptied before any child can be destroyed.
    byConverted_.clear();
    nameIndex_.clear();
    convertedIndex_.clear();
    for (CDataNode* child : children) {
        // A child that outlives the folder must not keep a pointer to it.
        child->setParent(nullptr);
        child->Release();
    }
}

// ---- the lists

void CDataFolder::setConvertedApart()
{
    // Every child so far has its name as its converted name: the name set's order is the
    // converted set's.
    DataChildSet& converted = nameOrdered_ ? byConverted_ : convertedIndex_;
    // The source is already in the target's order, so each child goes in at the end.
    try {
        for (CDataNode* child : nameOrdered_ ? byName_ : nameIndex_)
            converted.insert(converted.end(), child);
    } catch (...) {
        converted.clear();
        throw;
    }
    // Set only after the copy is complete; after a failure, lookups go on using the name set.
    convertedApart_ = true;
}

void CDataFolder::insertIntoSets(CDataNode* node)
{
    // Until the first child with a differing converted name, one set serves both kinds of lookup.
    // Adding "Long name.txt" with "LONGNAME.TXT" first copies the earlier children into the
    // converted set, and then the new child joins both.
    if (!convertedApart_ && !convertedIsName(node))
        setConvertedApart();
    DataChildSet* sets[3];
    int count = 0;
    sets[count++] = &byName_;
    if (nameOrdered_) {
        if (convertedApart_)
            sets[count++] = &byConverted_;
    } else {
        sets[count++] = &nameIndex_;
        // Children without a converted name stay out of this index. eraseFromSets tests the same
        // conditions and must be kept in step.
        if (convertedApart_ && node->hasConvertedName())
            sets[count++] = &convertedIndex_;
    }
    int done = 0;
    try {
        for (; done < count; ++done)
            sets[done]->insert(node);
    } catch (...) {
        // done is the number of sets that took the node. If the third insert throws, done is 2,
        // and the loop erases from sets 1 and 0, leaving the folder as it was.
        while (done-- > 0)
            sets[done]->erase(node);
        throw;
    }
    ++generation_;
}

// The sets find the node by its keys, so this must run while its names and sequence are the ones
// it was inserted with.
void CDataFolder::eraseFromSets(CDataNode* node)
{
    byName_.erase(node);
    if (nameOrdered_) {
        if (convertedApart_)
            byConverted_.erase(node);
    } else {
        nameIndex_.erase(node);
        if (convertedApart_ && node->hasConvertedName())
            convertedIndex_.erase(node);
    }
    ++generation_;
}

void CDataFolder::addChild(CDataNode* node)
{
    std::uint64_t previous = node->sequence();
    // The sequence is part of the sort key and has to be set before the insertion. A failed
    // insertion uses up a number, which leaves a gap but never a repeat.
    node->setSequence(++nextSequence_);
    try {
        insertIntoSets(node);
    } catch (...) {
        node->setSequence(previous);
        throw;
    }
    // Parent and reference follow once nothing can throw any more, so a failure needs no undoing
    // of them.
    node->setParent(this);
    node->AddRef();
}

// Takes the child out of the sets but leaves its parent and the folder's reference, so that its
// keys can be changed. relinkChild or dropUnlinkedChild has to follow.
void CDataFolder::unlinkChild(CDataNode* node)
{
    eraseFromSets(node);
}

// The child gets a new sequence and so moves to the end of an insertion-ordered folder. On false
// it is in no set while the folder still owns its reference, which dropUnlinkedChild gives up.
bool CDataFolder::relinkChild(CDataNode* node)
{
    try {
        addChild(node);
    } catch (...) {
        return false;
    }
    node->Release();  // the reference that addChild added: the folder holds one already
    return true;
}

void CDataFolder::dropUnlinkedChild(CDataNode* node)
{
    node->setParent(nullptr);
    // This may destroy the node, so the caller needs its own reference to use it afterwards.
    node->Release();
}

void CDataFolder::eraseChild(CDataNode* node)
{
    // Keeps the node alive while listeners run and until the function ends, even if the folder
    // held the last reference.
    Ref<CDataNode> keep(node);
    // Told before the removal, so a listener still finds the child in its folder.
    if (CDataComponent_Impl* c = component())
        c->NotifyNodeRemoved(this, node->nodeFace());
    if (node->parent() != this)
        return;  // a listener removed it already
    eraseFromSets(node);
    node->setParent(nullptr);
    node->Release();
}

// ---- children

bool CDataFolder::childNamesAcceptable(IString* name, IString* convertedName, IString* sourceUrl) const
{
    // A name-ordered folder insists on a converted name because it sorts by it; an
    // insertion-ordered one accepts null.
    if (name && sourceUrl && (convertedName || !nameOrdered_))
        return true;
    ORBX_SetLastError(MessageId::Unknown, nullptr);
    return false;
}

IDataComponentFolder* CDataFolder::CreateFolder(IString* name, IString* convertedName, IString* sourceUrl)
{
    if (!childNamesAcceptable(name, convertedName, sourceUrl))
        return nullptr;
    return guarded<IDataComponentFolder*>(nullptr, [&]() -> IDataComponentFolder* {
        Ref<CDataFolder> folder = Ref<CDataFolder>::adopt(
            new CDataFolder(link(), name, convertedName, sourceUrl, nameOrdered_));
        // From here there are two references: the folder's, added by addChild, and the first one,
        // which detach passes to the caller. If addChild throws, the Ref destroys the new folder.
        addChild(folder.get());
        if (CDataComponent_Impl* c = component())
            c->NotifyFolderAdded(folder.get());
        return folder.detach();
    });
}

IDataComponentFile* CDataFolder::CreateFile(IString* name, IString* convertedName, IString* sourceUrl,
                                            std::int64_t size, IInterface* attachedObject)
{
    if (!childNamesAcceptable(name, convertedName, sourceUrl))
        return nullptr;
    return guarded<IDataComponentFile*>(nullptr, [&]() -> IDataComponentFile* {
        Ref<CDataFile> file = Ref<CDataFile>::adopt(
            new CDataFile(link(), name, convertedName, sourceUrl, size, attachedObject));
        CDataComponent_Impl* c = component();
        // Asked before the file joins the folder, so a refusal just destroys the file and leaves
        // the sets untouched.
        if (c && !c->QueryAddFile(file.get()))
            return nullptr;
        addChild(file.get());
        // Read again because listeners have run since the first read and the component may be
        // gone.
        if ((c = component()))
            c->NotifyFileAdded(file.get());
        return file.detach();
    });
}

IDataComponentLink* CDataFolder::CreateLink(IString* name, IString* convertedName, IString* sourceUrl,
                                            std::int64_t size)
{
    if (!childNamesAcceptable(name, convertedName, sourceUrl))
        return nullptr;
    return guarded<IDataComponentLink*>(nullptr, [&]() -> IDataComponentLink* {
        Ref<CDataLink> node = Ref<CDataLink>::adopt(new CDataLink(link(), name, convertedName, sourceUrl, size));
        addChild(node.get());
        // The link is already in the sets, so a listener can look it up.
        if (CDataComponent_Impl* c = component())
            c->NotifyLinkAdded(node.get());
        return node.detach();
    });
}

void CDataFolder::RemoveChild(IDataComponentNode* node)
{
    if (!node)
        return;
    Ref<CDataNode> own;
    // Gets the implementation object behind the interface; a node that doesn't offer it is
    // ignored.
    if (!node->QueryInterface(kDataNodeSelf, own.out()) || !own)
        return;
    auto at = byName_.find(own.get());
    // find compares keys, not pointers. Each folder numbers its children itself, so a child of
    // another folder can have the same sequence as one here; the pointer test keeps that one from
    // being removed.
    if (at == byName_.end() || *at != own.get())
        return;
    eraseChild(own.get());
}

void CDataFolder::SetSource(IString* sourceUrl, std::uint32_t flags)
{
    if (!sourceUrl) {
        ORBX_SetLastError(MessageId::Unknown, nullptr);
        return;
    }
    guardedVoid([&] {
        // The old values are read before replaceSource, as the notification needs them.
        Ref<IString> oldUrl = Ref<IString>::adopt(getSource());
        std::int64_t oldSize = getSize();
        replaceSource(sourceUrl);
        // Without bit 0 the URL is replaced but the size is not determined anew and listeners are
        // not told.
        if (flags & 1) {
            determineSize();
            if (CDataComponent_Impl* c = component())
                c->NotifySourceChanged(this, flags, oldUrl.get(), oldSize);
        }
    });
}

IEnum* CDataFolder::EnumChildren(std::int32_t mask)
{
    return guarded<IEnum*>(nullptr, [&]() -> IEnum* { return new CChildEnum(this, mask); });
}

// ---- lookups

const DataChildSet& CDataFolder::lookupSet(bool byConvertedName) const
{
    // While converted names equal names, the name set answers both kinds of lookup.
    const bool converted = byConvertedName && convertedApart_;
    if (nameOrdered_)
        return converted ? byConverted_ : byName_;
    return converted ? convertedIndex_ : nameIndex_;
}

CDataNode* CDataFolder::findChild(const wchar_t* segment, std::uint32_t length, bool byConvertedName,
                                  Match match) const
{
    const DataChildSet& set = lookupSet(byConvertedName);
    // The run of keys equal ignoring case, in list order; the first exact one when asked.
    for (auto at = set.lower_bound(DataChildOrder::Probe{segment, length}); at != set.end(); ++at) {
        const CDataNode* n = *at;
        const wchar_t* key = byConvertedName ? n->convertedText() : n->nameText();
        std::uint32_t keyLength = byConvertedName ? n->convertedLength() : n->nameLength();
        // Equal keys stand together, so the first different one ends the search.
        if (!key || compareFoldedNames(key, keyLength, segment, length) != 0)
            break;
        // With "Readme" before "README" in the set, an exact search for "README" passes over the
        // first and returns the second; a search ignoring case returns the first.
        if (match == Match::IgnoringCase || equalNamesExactly(key, keyLength, segment, length))
            return *at;
    }
    return nullptr;
}

IDataComponentNode* CDataFolder::lookup(IString* path, bool byConvertedName, Match match)
{
    if (!path)
        return nullptr;
    const wchar_t* p = path->GetW();
    std::uint32_t length = path->GetLength();
    std::uint32_t i = 0;
    CDataNode* current = this;
    // An empty path or a leading '/' starts at the component's root and fails once the component
    // has ended. Other paths start at this folder.
    if (length == 0 || p[0] == L'/') {
        CDataComponent_Impl* c = component();
        if (!c)
            return nullptr;
        current = c->root();
        i = length == 0 ? 0 : 1;
    }
    while (i < length) {
        // The kind is tested before the cast. In "a.txt/x" the file is found first, and the next
        // round returns null because a file has no children.
        CDataFolder* folder = current->kind() == NodeKind::Folder ? static_cast<CDataFolder*>(current) : nullptr;
        if (!folder)
            return nullptr;
        std::uint32_t end = i;
        while (end < length && p[end] != L'/')
            ++end;
        const wchar_t* segment = p + i;
        std::uint32_t segmentLength = end - i;
        if (segmentLength == 1 && segment[0] == L'.') {
            current = folder;
        } else if (segmentLength == 2 && segment[0] == L'.' && segment[1] == L'.') {
            // Null where there is no parent, which ends the search below. From a folder with a
            // child "docs", "docs/../a.txt" goes down, back up and then to "a.txt".
            current = folder->parent();
        } else {
            current = folder->findChild(segment, segmentLength, byConvertedName, match);
        }
        if (!current)
            return nullptr;
        // A '/' that ends the path gives the node whatever its kind.
        i = end + 1;
    }
    // The tree's own pointer carries no reference for the caller, so one is added.
    IDataComponentNode* face = current->nodeFace();
    face->AddRef();
    return face;
}

IDataComponentNode* CDataFolder::FindNode(IString* path)
{
    return lookup(path, false, Match::IgnoringCase);
}

IDataComponentNode* CDataFolder::FindNodeExact(IString* path)
{
    return lookup(path, false, Match::Exactly);
}

IDataComponentNode* CDataFolder::FindNodeByConvertedName(IString* path)
{
    return lookup(path, true, Match::IgnoringCase);
}

IDataComponentNode* CDataFolder::FindNodeByConvertedNameExact(IString* path)
{
    return lookup(path, true, Match::Exactly);
}

// ---- cursors

bool CDataFolder::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // Answered here because the cursor creator is a separate base that only the folder adds; other
    // numbers go to the common node code.
    if (interfaceNumber == iid::FilesystemCursorCreator) {
        *out = static_cast<IFilesystemCursorCreator*>(this);
        AddRef();
        return true;
    }
    return TDataNode::QueryInterface(interfaceNumber, out);
}

IFilesystemCursor* CDataFolder::CreateCursor(IString* text)
{
    if (!text)
        return nullptr;
    return guarded<IFilesystemCursor*>(nullptr, [&]() -> IFilesystemCursor* {
        const wchar_t* p = text->GetW();
        std::uint32_t length = text->GetLength();
        std::uint32_t slash = length;
        while (slash > 0 && p[slash - 1] != L'/')
            --slash;
        // slash is one past the last '/', 0 without one.
        std::uint32_t pathLength = slash > 0 ? slash - 1 : 0;
        // The component's manager is the fallback; with neither there is nothing to make the
        // strings with, and the result is null.
        IManager* manager = ProjectManager();
        if (!manager && component())
            manager = component()->componentManager();
        if (!manager)
            return nullptr;
        auto path = Ref<IString>::adopt(manager->CreateStringWUTF8(p, std::int32_t(pathLength)));
        auto wildcard = Ref<IString>::adopt(manager->CreateStringWUTF8(p + slash, std::int32_t(length - slash)));
        if (!path || !wildcard)
            throw std::bad_alloc();
        auto node = Ref<IDataComponentNode>::adopt(FindNode(path.get()));
        // The path must lead to a folder; without that interface no cursor is made.
        auto folder = queryAs<IDataComponentFolder>(node.get(), iid::DataComponentFolder);
        if (!folder)
            return nullptr;
        return new CDataComponentCursor(folder.get(), wildcard.get());
    });
}

} // namespace orbx
