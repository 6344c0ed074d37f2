#pragma once
// A node of a data tree frozen as a file-system object: the name, source URL, size, kind
// and times that the node had when the snapshot was made.
#include "core/CInterface_Impl.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemObject.h"

#include <cstdint>

namespace orbx {

class IDataComponentNode;

class CDataComponentObject final : public CInterface_Impl<IFilesystemObject, iid::FilesystemObject> {
public:
    // One reference; throws std::bad_alloc.
    static CDataComponentObject* snapshot(IDataComponentNode* node);

    IString* GetName() override;                                                     // slot 3
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;      // slot 4
    // The node's source URL as it was.
    IString* GetURI() override;                                                      // slot 5
    std::uint64_t GetSize() override { return static_cast<std::uint64_t>(size_); }   // slot 6
    bool IsFolder() override { return kind_ == Kind::Folder; }                       // slot 7
    // A snapshot always stands for its node.
    bool IsEnd() override { return kind_ == Kind::None; }                            // slot 8
    IFilesystemObject* Clone() override;                                             // slot 9

private:
    enum class Kind : std::int32_t { None = 0, Folder = 1, File = 2 };

    CDataComponentObject() = default;
    ~CDataComponentObject() override = default;

    Ref<IString> name_;
    Ref<IString> uri_;
    std::int64_t size_ = 0;
    Kind kind_ = Kind::None;
    FileTimeValue times_[3] = {};
};

} // namespace orbx
