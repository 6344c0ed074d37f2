/*
 * Creates the XA kinds of nodes for a volume's directory tree: subdirectories, added files and
 * copies come out as CXADirectory and CXAFile objects. The plain add methods forward to their XA
 * counterparts with kPlainFileXAFlags and file number 0. A file added from a stream is wrapped
 * into sectors by CXAFile, while size-only files and copies pass their data on unwrapped.
 */
#include "fs/CXADirectory.h"

#include "fs/CISOVolume.h"
#include "fs/CXAFile.h"

namespace orbx {

namespace {

// What a plain file of an XA directory is: data sectors of file 0.
constexpr std::uint32_t kPlainFileXAFlags = 0x100;

// The downcast holds because the nodes this class passes to addFile are CXAFile objects.
IXAFile* xaFace(IFile* face) { return static_cast<IXAFile*>(face); }

} // namespace

bool CXADirectory::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case kCISODirectoryIdentity:
    case kCISONodeIdentity:
        *out = static_cast<CISONode*>(this);
        break;
    case iid::Main:
    case iid::Directory:
    case iid::Node:
    case iid::XADirectory:
        *out = directoryFace();
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

CISODirectory* CXADirectory::makeDirectory() { return new CXADirectory(volume(), this); }

IFile* CXADirectory::AddFile(IString* name, IReadStream* data)
{
    return AddXAFile(name, data, kPlainFileXAFlags, 0);
}

IXAFile* CXADirectory::AddXAFile(IString* name, IReadStream* data, std::uint32_t xaFlags, std::uint32_t fileNumber)
{
    // Counts the source's own size, not its 2336-byte layout, in whole blocks: with 2048-byte
    // blocks, 2049 bytes count as 4096. A null source counts as 0.
    volume()->AddFileBytes((std::int64_t(data ? data->GetSize() : 0) + kIsoBlockSize - 1) / kIsoBlockSize *
                           kIsoBlockSize);
    Ref<IReadStream> source(data);
    CISOFile::Data d;
    d.data = source;
    d.source = source;
    return xaFace(addFile(new CXAFile(volume(), this, std::move(d), xaFlags, fileNumber, true), name));
}

IXAFile* CXADirectory::AddXAFileWithSize(IString* name, std::int32_t presetSector, std::uint64_t size,
                                         std::uint32_t xaFlags, std::uint32_t fileNumber)
{
    return xaFace(addFile(new CXAFile(volume(), this, CISOFile::SizeOnly(volume(), presetSector, size), xaFlags,
                                      fileNumber, false),
                          name));
}

IFile* CXADirectory::AddFileWithSize(IString* name, std::int32_t presetSector, std::uint64_t size)
{
    return AddXAFileWithSize(name, presetSector, size, kPlainFileXAFlags, 0);
}

CISOFile* CXADirectory::makeCopy(CISONode* node)
{
    void* p = nullptr;
    if (!node->QueryInterface(kCXAFileIdentity, &p))
        return nullptr;
    CXAFile* original = static_cast<CXAFile*>(static_cast<CISONode*>(p));
    // QueryInterface added a reference; the caller's hold on node keeps original alive for the
    // reads below.
    original->Release();
    return new CXAFile(volume(), this, CISOFile::CopyOf(original), original->GetXAFlags(), original->GetXAFileNumber(),
                       false);
}

} // namespace orbx
