#pragma once
// A snapshot of one entry of a read file system: kind, name, URI (as a locator of the
// enumerator's map), size and time. It holds no volume, stream or buffer.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemObject.h"
#include "orbx/IReadStreamLocator.h"

#include <cstdint>

namespace orbx {

class CFilesystemObjectBase : public CInterface_Impl<IFilesystemObject, iid::FilesystemObject> {
public:
    enum class Kind : std::uint32_t { Empty = 0, File = 1, Folder = 2 };

    // An empty snapshot: it designates nothing.
    CFilesystemObjectBase() = default;
    CFilesystemObjectBase(Kind kind, IString* name, IReadStreamLocator* locator, std::uint64_t size,
                          const FileTimeValue& time);

    IString* GetName() override;                                               // slot 3
    // The one stored time, whatever which is.
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;  // slot 4
    // Null for an empty snapshot.
    IString* GetURI() override;                                                // slot 5
    std::uint64_t GetSize() override { return size_; }                         // slot 6
    bool IsFolder() override { return kind_ == Kind::Folder; }                 // slot 7
    bool IsEnd() override { return kind_ == Kind::Empty; }                     // slot 8
    IFilesystemObject* Clone() override;                                       // slot 9

protected:
    Kind kind_ = Kind::Empty;
    Ref<IString> name_;
    Ref<IReadStreamLocator> locator_;
    std::uint64_t size_ = 0;
    FileTimeValue time_{};
};

} // namespace orbx
