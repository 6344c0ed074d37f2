#pragma once
// The set of named byte blobs: referenced property objects in a vector ordered by the names'
// UTF-16 code units, at most one per name. Only the reference count is interlocked.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IBLOBProperties.h"

#include <vector>

namespace orbx {

class CBLOBProperties_Impl final : public CThreadSafeInterface_Impl<IBLOBProperties, iid::BLOBProperties> {
public:
    CBLOBProperties_Impl() = default;

    void PutProperty(IBLOBProperty* property) override;                      // slot 3
    bool SetValue(const wchar_t* name, const void* data, std::uint64_t size) override;  // slot 4
    bool SetValue(IString* name, const void* data, std::uint64_t size) override;  // slot 5
    IBLOBProperty* FindProperty(const wchar_t* name) override;               // slot 6
    bool GetValue(const wchar_t* name, const void** data, std::uint64_t* size) override;  // slot 7
    IBLOBProperty* FindProperty(IString* name) override;                     // slot 8
    bool GetValue(IString* name, const void** data, std::uint64_t* size) override;  // slot 9
    bool IsAbsent(const wchar_t* name) override;                             // slot 10
    bool IsAbsent(IString* name) override;                                   // slot 11
    bool RemoveProperty(const wchar_t* name) override;                       // slot 12
    bool RemoveProperty(IString* name) override;                             // slot 13
    IEnum* EnumProperties() override;                                        // slot 14
    void PutAll(IBLOBProperties* other) override;                            // slot 15
    void Clear() override;                                                   // slot 16
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 17

private:
    using Entries = std::vector<IBLOBProperty*>;

    ~CBLOBProperties_Impl() override;

    // The first entry whose name is not less than name.
    Entries::iterator lowerBound(const wchar_t* name);
    // The entry of exactly that name, or end.
    Entries::iterator find(IString* name);

    Entries entries_;
};

} // namespace orbx
