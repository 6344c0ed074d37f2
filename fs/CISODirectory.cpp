/*
 * Maintains one directory of a volume's tree: it adds, copies, imports, enumerates and removes
 * children. Each way of adding ends in append and raises the directory's own counters together
 * with the volume's node counts. Removal marks the whole subtree, which takes those counts back,
 * and leaves an empty place in the child list until a purge. Metadata sizes travel the other way,
 * from a directory up to the root.
 */
#include "fs/CISODirectory.h"

#include "fs/CDirEnum.h"
#include "fs/CISOFile.h"
#include "fs/CISOVolume.h"
#include "fs/ISORecords.h"

#include <new>

namespace orbx {

namespace {

constexpr std::uint32_t kImportDirectories = 1, kImportFiles = 2;
constexpr std::uint8_t kDirectoryFlag = 0x02;

// Rounds up to whole blocks; with 2048-byte blocks, 0 stays 0, 1 becomes 2048 and 2049 becomes
// 4096.
std::int64_t roundUp(std::int64_t bytes)
{
    return (bytes + kIsoBlockSize - 1) / std::int64_t(kIsoBlockSize) * std::int64_t(kIsoBlockSize);
}

} // namespace

CISODirectory::CISODirectory(CISOVolume* volume, CISODirectory* parent) : CNodeFace(volume, parent)
{
    // A root is its own parent: IsRoot tests exactly this, and PropagateSizeChange needs it to
    // know where to stop.
    if (!parent)
        setParent(this);
    UpdateRecordSize();
}

CISODirectory::CISODirectory(CISOVolume* volume, CISODirectory* parent, IReadStream* content,
                             const std::uint8_t* record, bool locked)
    : CNodeFace(volume, parent, content, record, locked), content_(content)
{
    if (!parent)
        setParent(this);
    UpdateRecordSize();
}

// The object has two base faces at different addresses, and a void pointer carries no adjustment,
// so each number must be answered with the face its callers cast back to. Success adds a reference
// that the caller releases.
bool CISODirectory::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case kCISODirectoryIdentity:
    case kCISONodeIdentity:
    case iid::UDFNode:
        *out = static_cast<CISONode*>(this);
        break;
    case iid::Main:
    case iid::Directory:
    case iid::Node:
        *out = directoryFace();
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

std::int32_t CISODirectory::GetCounter(int which) const
{
    return which == 0 ? fileCount_ : which == 1 ? directoryCount_ : childCount_;
}

void CISODirectory::append(CISONode* child) { children_.push_back(Ref<CISONode>::adopt(child)); }

IFile* CISODirectory::fileFace(CISOFile* file)
{
    IFile* face = file->fileFace();
    face->AddRef();
    return face;
}

CISODirectory* CISODirectory::makeDirectory() { return new CISODirectory(volume(), this); }

IDirectory* CISODirectory::AddDirectory(IString* name)
{
    CISODirectory* directory = makeDirectory();
    directory->SetName(name);
    append(directory);
    ++directoryCount_, ++childCount_;
    volume()->AddNodeCounts(0, 1);
    IDirectory* face = directory->directoryFace();
    // The creation reference went to the child list through append; this one belongs to the
    // caller.
    face->AddRef();
    return face;
}

IFile* CISODirectory::AddFile(IString* name, IReadStream* data)
{
    // A null stream counts as 0 bytes; otherwise the file takes up whole blocks.
    volume()->AddFileBytes(roundUp(std::int64_t(data ? data->GetSize() : 0)));
    return addFile(new CISOFile(volume(), this, CISOFile::FromStream(volume(), data)), name);
}

IFile* CISODirectory::addFile(CISOFile* file, IString* name)
{
    // From here on the child list owns the file, so the raw pointer stays valid for the steps
    // below.
    append(file);
    ++fileCount_, ++childCount_;
    volume()->AddNodeCounts(1, 0);
    file->SetName(name);
    return fileFace(file);
}

IFile* CISODirectory::AddFileWithSize(IString* name, std::int32_t presetSector, std::uint64_t size)
{
    return addFile(new CISOFile(volume(), this, CISOFile::SizeOnly(volume(), presetSector, size)), name);
}

CISOFile* CISODirectory::makeCopy(CISONode* node)
{
    CISOFile* original = FileOf(node);
    return original ? new CISOFile(volume(), this, CISOFile::CopyOf(original)) : nullptr;
}

IFile* CISODirectory::AddFileCopy(INode* node)
{
    CISONode* original = NodeOf(node);
    CISOFile* file = original ? makeCopy(original) : nullptr;
    if (!file)
        return nullptr;
    // GetName hands over a reference; adopting it in a temporary releases it once addFile has
    // returned.
    IFile* face = addFile(file, Ref<IString>::adopt(original->GetName()).get());
    for (std::int32_t index : {1, 0, 2}) {
        ZonedTime t;
        original->GetTime(&t, index);
        file->SetTime(index, &t);
    }
    return face;
}

// Refuses when this directory is locked, and gives false for a node that is not a direct child.
bool CISODirectory::RemoveChild(INode* node)
{
    CISONode* child = NodeOf(node);
    if (IsLocked() || !child)
        return false;
    for (std::size_t i = children_.size(); i-- > 0;) {
        if (children_[i].get() != child)
            continue;
        void* probe = nullptr;
        // The child's class decides which counter drops. It is asked only for the answer, so the
        // reference that a successful query adds is given back at once.
        const bool isDirectory = child->QueryInterface(kCISODirectoryIdentity, &probe);
        if (isDirectory)
            child->Release();
        const bool isFile = !isDirectory && child->QueryInterface(kCISOFileIdentity, &probe);
        if (isFile)
            child->Release();
        // Marking must come before the reset below, which may drop the last reference to the
        // child.
        child->MarkRemoved();
        if (isDirectory)
            --directoryCount_;
        if (isFile)
            --fileCount_;
        --childCount_;
        // The place stays in the list as null, so the positions of the other children do not
        // shift.
        children_[i].reset();
        return true;
    }
    return false;
}

void CISODirectory::PurgeChildren()
{
    // Children read from a disc are dropped altogether; ImportChildren can read them again from
    // content_.
    if (content_) {
        children_.clear();
        return;
    }
    // As many places as counted children means that none is empty. With 5 places and 1 removal,
    // childCount_ is 4 and the erase runs.
    if (children_.size() <= std::size_t(childCount_))
        return;
    std::erase_if(children_, [](const Ref<CISONode>& c) { return !c; });
}

// The second template argument is the index for GetCounter, which is not the kind: kind 1 uses
// counter 1, kind 2 counter 0 and kind 3 counter 2. Null means an unknown kind or no memory.
IEnum* CISODirectory::EnumChildren(std::int32_t kind)
{
    switch (kind) {
    case 1:
        return new (std::nothrow) CDirEnum<iid::Directory, 1>(this);
    case 2:
        return new (std::nothrow) CDirEnum<iid::File, 0>(this);
    case 3:
        return new (std::nothrow) CDirEnum<iid::Node, 2>(this);
    default:
        return nullptr;
    }
}

// Replaces the children with those recorded on the disc, one level deep: a subdirectory gets the
// stream but must be imported by its own call. A directory without content has nothing to read and
// succeeds.
bool CISODirectory::ImportChildren(std::uint32_t flags)
{
    if (!content_)
        return true;
    // Children imported before leave the tree with everything they counted.
    for (Ref<CISONode>& child : children_)
        if (child)
            child->MarkRemoved();
    children_.clear();
    fileCount_ = directoryCount_ = childCount_ = 0;

    // A damaged descriptor may give the root a record of length 0: nothing to read.
    std::vector<IsoRecord> records;
    const IsoRecord* own = GetImportedRecord();
    // The old children are already gone at this point, so a failed read leaves an empty directory
    // with counters of 0.
    if (!own || !ReadDirectoryRecords(volume()->manager(), content_.get(), volume()->GetBaseSector(), *own, records))
        return false;
    for (const IsoRecord& r : records) {
        // These two records stand for this directory and its parent, which are in the tree
        // already.
        if (IsSelfRecord(r.data()) || IsParentRecord(r.data()))
            continue;
        // Byte 25 of an ISO 9660 directory record holds the file flags.
        if (r[25] & kDirectoryFlag) {
            if (!(flags & kImportDirectories))
                continue;
            append(new CISODirectory(volume(), this, content_.get(), r.data(), true));
            ++directoryCount_, ++childCount_;
            volume()->AddNodeCounts(0, 1);
        } else {
            if (!(flags & kImportFiles))
                continue;
            CISOFile* file = new CISOFile(volume(), this, content_.get(), r.data(), true);
            volume()->AddFileBytes(file->RoundedSize());
            append(file);
            ++fileCount_, ++childCount_;
            volume()->AddNodeCounts(1, 0);
        }
    }
    return true;
}

std::int64_t CISODirectory::ComputeRecordSize()
{
    // A removed directory takes no bytes in its parent's records.
    return IsRemoved() ? 0 : DirectoryRecordBytes(nameLength(), volume()->GetFlags());
}

void CISODirectory::MarkRemoved()
{
    // Only the first marking takes the directory off the volume's count; without the test, a
    // second call would subtract it again.
    if (!IsRemoved())
        volume()->AddNodeCounts(0, -1);
    CISONode::MarkRemoved();
    for (Ref<CISONode>& child : children_)
        if (child)
            child->MarkRemoved();
}

std::uint64_t CISODirectory::GetRoundedMetadataSize() { return std::uint64_t(roundUp(metadata_)); }

void CISODirectory::PropagateSizeChange(CISODirectory* directory, std::int64_t change)
{
    while (directory && change != 0) {
        const std::int64_t before = roundUp(directory->metadata_);
        // Only growth in whole blocks reaches the parent. With 2048-byte blocks, 2000 + 100 bytes
        // goes from 2048 to 4096 and passes on 2048; 100 + 50 stays at 2048, so the change becomes
        // 0 and the loop ends.
        directory->metadata_ += change;
        change = roundUp(directory->metadata_) - before;
        // The root's parent is the root itself, so going on would add the change to it again.
        if (directory->IsRoot())
            break;
        directory = directory->GetParentDirectory();
    }
}

} // namespace orbx
