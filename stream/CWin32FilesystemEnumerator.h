#pragma once
// The enumerator of "file" URIs over the local file system: cursors over the entries that
// a URI with a search pattern matches ("file:///C:/data/*"), and single objects named by
// URI. A cursor holds one find record and no list; objects are snapshots.
#include "core/CInterface_Impl.h"
#include "orbx/IFilesystemEnumerator.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <string>

namespace orbx {

class IManager;

class CWin32FilesystemEnumerator final
    : public CInterface_Impl<IFilesystemEnumerator, iid::FilesystemEnumerator> {
public:
    // The manager is not referenced: it owns the enumerator, and the two must not keep
    // each other alive. The locator map is the enumerator's own.
    explicit CWin32FilesystemEnumerator(IManager* manager);

    // A cursor before its first entry; null for other schemes and, with -19 reported, when
    // the pattern's folder is missing, is a file or cannot be read. A folder that holds no
    // match gets a cursor: its first Next answers false.
    IFilesystemCursor* OpenCursor(IString* uri) override;
    // Null for other schemes and, with -19 reported, when nothing is found.
    IFilesystemObject* GetObject(IString* uri) override;

    enum class Kind : std::uint32_t { None = 0, File = 1, Folder = 2 };

    class CFilesystemObject final : public CInterface_Impl<IFilesystemObject, iid::FilesystemObject> {
    public:
        // A kind None object has no locator, size 0 and zero times.
        CFilesystemObject();
        CFilesystemObject(const WIN32_FIND_DATAW& data, IReadStreamLocator* locator);

        // The last part of the URI, decoded.
        IString* GetName() override;
        FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;
        IString* GetURI() override;
        std::uint64_t GetSize() override;
        bool IsFolder() override;
        bool IsEnd() override;
        IFilesystemObject* Clone() override;

    private:
        Kind kind_ = Kind::None;
        Ref<IReadStreamLocator> locator_;
        std::uint64_t size_ = 0;
        FileTimeValue times_[3] = {};  // last write, creation, last access
    };

    class CFilesystemCursorW final : public CInterface_Impl<IFilesystemCursor, iid::FilesystemObject> {
    public:
        CFilesystemCursorW(IManager* manager, IString* searchUri, IReadStreamLocatorMap* map);

        IString* GetName() override;
        FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;
        // The entry's URI: the search URI's folder and the entry's name, escaped.
        IString* GetURI() override;
        std::uint64_t GetSize() override;
        bool IsFolder() override;
        bool IsEnd() override;
        IFilesystemObject* Clone() override;
        bool Reset() override;
        // Null for a folder that is a junction or link as well as for a file: the folder is
        // listed, but a walk through it could come back to where it started.
        IFilesystemCursor* OpenChildren() override;
        // The first call starts the search, which reports -19 when it finds nothing; "." and
        // ".." never appear. After the last entry the cursor is at its end and the next call
        // starts again.
        bool Next() override;
        void Close() override;

    private:
        ~CFilesystemCursorW() override;
        std::string entryUri();

        IManager* manager_;
        HANDLE find_ = INVALID_HANDLE_VALUE;
        WIN32_FIND_DATAW data_{};
        Ref<IString> searchUri_;
        Ref<IReadStreamLocatorMap> map_;
    };

private:
    IManager* manager_;
    Ref<IReadStreamLocatorMap> map_;
};

// The find handle of the local path of a "file" URI, or INVALID_HANDLE_VALUE after -19 has
// been reported through the manager's status device.
HANDLE startFileSearch(IManager* manager, IString* uri, WIN32_FIND_DATAW* data);

} // namespace orbx
