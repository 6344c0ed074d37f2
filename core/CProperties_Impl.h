#pragma once
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IProperties.h"

#include <vector>

namespace orbx {

// Only the count is interlocked: one thread fills a set, others may read it afterwards.
class CProperties_Impl final : public CThreadSafeInterface_Impl<IProperties, iid::Properties> {
public:
    CProperties_Impl() = default;

    bool GetUIntA(const char* name, std::uint32_t* out) override;            // slot 3
    bool GetUInt(IString* name, std::uint32_t* out) override;                // slot 4
    bool GetFloatA(const char* name, float* out) override;                   // slot 5
    bool GetFloat(IString* name, float* out) override;                       // slot 6
    bool GetIntA(const char* name, std::int32_t* out) override;              // slot 7
    bool GetInt(IString* name, std::int32_t* out) override;                  // slot 8
    bool GetInterfaceA(const char* name, IInterface** out) override;         // slot 9
    bool GetInterface(IString* name, IInterface** out) override;             // slot 10
    bool Has(const char* name) override;                                     // slot 11
    std::int32_t GetPropertyCount() override;                                // slot 12
    std::int32_t GetPropertyType(std::int32_t index) override;               // slot 13
    std::uint32_t GetPropertyValue(std::int32_t index) override;             // slot 14
    IString* GetPropertyName(std::int32_t index) override;                   // slot 15
    void SetProperty(const char* name, std::uint32_t value, std::int32_t type) override;  // slot 16
    void SetFloat(const char* name, std::uint32_t bits) override;            // slot 17
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 18
    PropertyEntry* FindProperty(const char* name) override;                  // slot 19
    PropertyEntry* FindPropertyEntry(const char* name) override;             // slot 20

private:
    ~CProperties_Impl() override;

    const PropertyEntry* entryOfType(IString* name, PropertyType type);
    const PropertyEntry* at(std::int32_t index) const;

    std::vector<PropertyEntry> entries_;
};

} // namespace orbx
