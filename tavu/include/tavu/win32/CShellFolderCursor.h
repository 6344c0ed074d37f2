#pragma once
#include "tavu/IArray.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/win32/CShellFileObject.h"

namespace tavu::win32 {

// Lists one shell folder, named by a "file" or a "shellid" URI, hidden items included. The
// listing is read at the first next; on the desktop the computer and the network folders come
// first. Items the folder reports no attribute for are skipped.
class CShellFolderCursor : public CShellFileObject, public virtual IFileObjectCursor {
public:
    // Another scheme throws CURITypeNotSupportedError; the shell's refusals throw CError.
    explicit CShellFolderCursor(const IURI& folder);
    ~CShellFolderCursor() override;

    bool next() override;
    P<IFileObjectCursor> getFolderCursor() override;

private:
    void readListing();

    P<CShellFolder> shellFolder_;
    IEnumIDList* enumerator_ = nullptr;
    std::int32_t nextIndex_ = 0;
    bool listed_ = false;
    P<IArray> items_;
    P<IArray> specialFolders_;
};

} // namespace tavu::win32
