#pragma once
// One entry of the virtual root over a container's file systems: a file system shown as a
// folder named after its volume, whose URI opens that file system's root directory.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemObject.h"
#include "orbx/IReadStreamLocator.h"

#include <cstdint>

namespace orbx {

class CFilesystemFSObject final : public CInterface_Impl<IFilesystemObject, iid::FilesystemObject> {
public:
    // times: modification, creation and last access, in that order; null for zero times.
    // Name and locator are held and may be null.
    CFilesystemFSObject(IString* name, IReadStreamLocator* locator, std::uint64_t size, const FileTimeValue* times);

    IString* GetName() override;                                                // slot 3
    // times[which]; zero for a which outside 0 to 2.
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;  // slot 4
    IString* GetURI() override;                                                 // slot 5
    std::uint64_t GetSize() override { return size_; }                          // slot 6
    bool IsFolder() override { return !IsEnd(); }                               // slot 7
    // No name: the entry designates nothing.
    bool IsEnd() override { return !name_; }                                    // slot 8
    IFilesystemObject* Clone() override;                                        // slot 9

private:
    Ref<IString> name_;
    Ref<IReadStreamLocator> locator_;
    std::uint64_t size_;
    FileTimeValue times_[3] = {};
};

} // namespace orbx
