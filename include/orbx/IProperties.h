#pragma once
// An ordered set of named 32-bit values of four types. Names compare without regard to
// ASCII letter case; the first entry of a name is the one found.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

enum class PropertyType : std::int32_t {
    None = 0,       // what an index out of range reports
    Int = 1,
    UInt = 2,       // a second integer kind; readers treat it as Int
    Float = 3,      // the bit pattern of a 32-bit float
    Interface = 4,  // an IInterface* for which the entry holds one reference
};

// One entry as FindProperty hands it out (12 bytes, in this order).
struct PropertyEntry {
    IString* name;
    std::int32_t type;
    std::uint32_t value;
};
static_assert(sizeof(PropertyEntry) == 12);

class IProperties : public IInterface {
public:
    virtual bool GetUIntA(const char* name, std::uint32_t* out) = 0;        // slot 3
    // Each getter answers true only for an entry of its own type; *out is untouched
    // otherwise.
    virtual bool GetUInt(IString* name, std::uint32_t* out) = 0;            // slot 4
    virtual bool GetFloatA(const char* name, float* out) = 0;               // slot 5
    virtual bool GetFloat(IString* name, float* out) = 0;                   // slot 6
    virtual bool GetIntA(const char* name, std::int32_t* out) = 0;          // slot 7
    virtual bool GetInt(IString* name, std::int32_t* out) = 0;              // slot 8
    virtual bool GetInterfaceA(const char* name, IInterface** out) = 0;     // slot 9
    // *out carries a reference for the caller.
    virtual bool GetInterface(IString* name, IInterface** out) = 0;         // slot 10
    virtual bool Has(const char* name) = 0;                                 // slot 11
    virtual std::int32_t GetPropertyCount() = 0;                            // slot 12
    // 0 when index is out of range.
    virtual std::int32_t GetPropertyType(std::int32_t index) = 0;           // slot 13
    // The raw value; for an interface entry the pointer without a reference. 0 when
    // index is out of range.
    virtual std::uint32_t GetPropertyValue(std::int32_t index) = 0;         // slot 14
    // With a reference added; null when index is out of range.
    virtual IString* GetPropertyName(std::int32_t index) = 0;               // slot 15
    // Replaces the value and type of an existing entry in place (its name keeps the
    // letter case first given), or appends a new entry.
    virtual void SetProperty(const char* name, std::uint32_t value, std::int32_t type) = 0;  // slot 16
    virtual void SetFloat(const char* name, std::uint32_t bits) = 0;        // slot 17
    virtual void DeletingDestructor(std::uint32_t flags) = 0;               // slot 18
    // The entry is valid until the set is next changed; null when there is none.
    virtual PropertyEntry* FindProperty(const char* name) = 0;              // slot 19
    // The same operation as slot 19.
    virtual PropertyEntry* FindPropertyEntry(const char* name) = 0;         // slot 20

protected:
    ~IProperties() = default;
};

} // namespace orbx
