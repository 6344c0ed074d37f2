#pragma once
// The virtual root over the file systems of a container: one entry per file system found, in
// the order Joliet, ISO 9660, UDF, each with the cursor over its root directory.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "fs/CFilesystemFSObject.h"
#include "orbx/IFilesystemCursor.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CFilesystemFSCursor final : public CInterface_Impl<IFilesystemCursor, iid::FilesystemCursor> {
public:
    // Parallel lists; every element is held.
    CFilesystemFSCursor(const std::vector<Ref<IFilesystemCursor>>& rootCursors,
                        const std::vector<Ref<CFilesystemFSObject>>& entries);

    // The current entry's answers; before the first and after the last: null, zero time,
    // null, 0, false and true.
    IString* GetName() override;                                                // slot 3
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;  // slot 4
    IString* GetURI() override;                                                 // slot 5
    std::uint64_t GetSize() override;                                           // slot 6
    bool IsFolder() override;                                                   // slot 7
    bool IsEnd() override;                                                      // slot 8
    // The current entry itself, not a copy; a new empty entry without one.
    IFilesystemObject* Clone() override;                                        // slot 9
    bool Reset() override;                                                      // slot 10
    // The current entry's root cursor itself, the same object on every call, at the
    // position it was left in; null without an entry.
    IFilesystemCursor* OpenChildren() override;                                 // slot 11
    // After the last entry the cursor stands before the first again.
    bool Next() override;                                                       // slot 12
    void Close() override;                                                      // slot 13

private:
    CFilesystemFSObject* current() const;

    std::vector<Ref<CFilesystemFSObject>> entries_;
    std::vector<Ref<IFilesystemCursor>> rootCursors_;
    std::int32_t index_ = -1;
};

} // namespace orbx
