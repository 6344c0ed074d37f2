/*
 * Walks a fixed list of file systems as if they were folders in one root directory. Next moves
 * index_, the getters pass each question to the entry it selects, and OpenChildren takes the root
 * cursor at the same position in the parallel list. A new cursor stands before the first entry, so
 * Next has to come first.
 */
#include "fs/CFilesystemFSCursor.h"

namespace orbx {

CFilesystemFSCursor::CFilesystemFSCursor(const std::vector<Ref<IFilesystemCursor>>& rootCursors,
                                         const std::vector<Ref<CFilesystemFSObject>>& entries)
    : entries_(entries), rootCursors_(rootCursors)
{
}

// The one place that checks index_; null means that no entry is selected.
CFilesystemFSObject* CFilesystemFSCursor::current() const
{
    return index_ >= 0 && std::size_t(index_) < entries_.size() ? entries_[std::size_t(index_)].get() : nullptr;
}

IString* CFilesystemFSCursor::GetName()
{
    CFilesystemFSObject* e = current();
    return e ? e->GetName() : nullptr;
}

FileTimeValue* CFilesystemFSCursor::GetTime(FileTimeValue* result, std::int32_t which)
{
    if (CFilesystemFSObject* e = current())
        return e->GetTime(result, which);
    *result = {};
    return result;
}

IString* CFilesystemFSCursor::GetURI()
{
    CFilesystemFSObject* e = current();
    return e ? e->GetURI() : nullptr;
}

std::uint64_t CFilesystemFSCursor::GetSize()
{
    CFilesystemFSObject* e = current();
    return e ? e->GetSize() : 0;
}

bool CFilesystemFSCursor::IsFolder()
{
    CFilesystemFSObject* e = current();
    return e && e->IsFolder();
}

bool CFilesystemFSCursor::IsEnd()
{
    CFilesystemFSObject* e = current();
    return !e || e->IsEnd();
}

IFilesystemObject* CFilesystemFSCursor::Clone()
{
    if (CFilesystemFSObject* e = current()) {
        e->AddRef();
        return e;
    }
    // Without an entry the caller still gets an object, one whose IsEnd is true.
    return new CFilesystemFSObject(nullptr, nullptr, 0, nullptr);
}

bool CFilesystemFSCursor::Reset()
{
    index_ = -1;
    return true;
}

IFilesystemCursor* CFilesystemFSCursor::OpenChildren()
{
    if (!current() || std::size_t(index_) >= rootCursors_.size() || !rootCursors_[std::size_t(index_)])
        return nullptr;
    IFilesystemCursor* cursor = rootCursors_[std::size_t(index_)].get();
    cursor->AddRef();
    return cursor;
}

bool CFilesystemFSCursor::Next()
{
    ++index_;
    if (std::size_t(index_) < entries_.size())
        return true;
    // With two entries Next gives true, true, false, and a fourth call selects the first entry
    // again.
    index_ = -1;
    return false;
}

void CFilesystemFSCursor::Close() { index_ = -1; }

} // namespace orbx
