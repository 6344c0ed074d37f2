#pragma once
// A file-system object that exists only in memory: the populator makes empty folders from it.
// Its three times are the moment it was made.
#include "core/CInterface_Impl.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemObject.h"

#include <cstdint>

namespace orbx {

class CFolderPopulatorObject final : public CInterface_Impl<IFilesystemObject, iid::FilesystemObject> {
public:
    // name must not be null; uri may be.
    CFolderPopulatorObject(bool isFolder, IString* name, IString* uri, std::uint64_t size);

    IString* GetName() override;                                                     // slot 3
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;      // slot 4
    IString* GetURI() override;                                                      // slot 5
    std::uint64_t GetSize() override { return size_; }                               // slot 6
    bool IsFolder() override { return isFolder_; }                                   // slot 7
    bool IsEnd() override { return false; }                                          // slot 8
    // The same values with times of the moment of the copy.
    IFilesystemObject* Clone() override;                                             // slot 9

private:
    ~CFolderPopulatorObject() override = default;

    bool isFolder_;
    Ref<IString> name_;
    Ref<IString> uri_;
    std::uint64_t size_;
    FileTimeValue times_[3];
};

} // namespace orbx
