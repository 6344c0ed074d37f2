#pragma once
// A file-system cursor over the children of one folder of a data tree whose names match a
// wildcard. The object operations describe the child the cursor stands on; nodes are read
// live, so a cursor sees a child's present values.
#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IDataComponentFolder.h"
#include "regex/IRegEx.h"
#include "orbx/IFilesystemCursor.h"

#include <memory>
#include <string>

namespace orbx {

class CDataComponentCursor final : public CInterface_Impl<IFilesystemCursor, iid::FilesystemCursor> {
public:
    // Stands before the first child. Throws std::bad_alloc.
    CDataComponentCursor(IDataComponentFolder* folder, IString* wildcard);

    // The regular expression that accepts the names the wildcard accepts, searched for
    // anywhere in a name with letter case ignored.
    static std::wstring expressionOf(const wchar_t* wildcard, std::uint32_t length);

    IString* GetName() override;                                                     // slot 3
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;      // slot 4
    IString* GetURI() override;                                                      // slot 5
    std::uint64_t GetSize() override;                                                // slot 6
    bool IsFolder() override;                                                        // slot 7
    bool IsEnd() override { return !current_; }                                      // slot 8
    // A snapshot of the current child; null without one.
    IFilesystemObject* Clone() override;                                             // slot 9
    bool Reset() override;                                                           // slot 10
    // A cursor with the same wildcard over the current child when it is a folder.
    IFilesystemCursor* OpenChildren() override;                                      // slot 11
    bool Next() override;                                                            // slot 12
    void Close() override;                                                           // slot 13

private:
    struct ReleaseRegEx {
        void operator()(regex::IRegEx* e) const { e->release(); }
    };

    ~CDataComponentCursor() override = default;

    std::unique_ptr<regex::IRegEx, ReleaseRegEx> matcher_;
    Ref<IDataComponentNode> current_;
    Ref<IEnum> children_;
    Ref<IString> wildcard_;
    Ref<IDataComponentFolder> folder_;
};

} // namespace orbx
