#pragma once
// Another file-system object shown under a different name; every other answer is the inner
// object's own, read when asked.
#include "core/CInterface_Impl.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemObject.h"

namespace orbx {

class CRenamingFilesystemObject final : public CInterface_Impl<IFilesystemObject, iid::FilesystemObject> {
public:
    CRenamingFilesystemObject(IString* name, IFilesystemObject* inner) : name_(name), inner_(inner) {}

    IString* GetName() override                                                      // slot 3
    {
        if (name_)
            name_->AddRef();
        return name_.get();
    }
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override       // slot 4
    {
        return inner_->GetTime(result, which);
    }
    IString* GetURI() override { return inner_->GetURI(); }                          // slot 5
    std::uint64_t GetSize() override { return inner_->GetSize(); }                   // slot 6
    bool IsFolder() override { return inner_->IsFolder(); }                          // slot 7
    bool IsEnd() override { return inner_->IsEnd(); }                                // slot 8
    // A new wrapper over the same inner object.
    IFilesystemObject* Clone() override;                                             // slot 9

private:
    ~CRenamingFilesystemObject() override = default;

    Ref<IString> name_;
    Ref<IFilesystemObject> inner_;
};

} // namespace orbx
