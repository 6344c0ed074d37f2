#pragma once
// A set of named byte blobs, at most one per name, ordered by the names' UTF-16 code units
// (exact names: "a" and "A" are two entries). Only reference counts are interlocked: callers
// serialise access to the contents.
//
// Every operation on a name comes twice: with a zero-terminated 16-bit name, which makes a
// string of it through the library's manager (ORBX_GetMan) and fails without one, and with
// an IString name.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IBLOBProperty;
class IEnum;
class IString;

class IBLOBProperties : public IInterface {
public:
    // Inserts the object with a reference; an entry of the same name is released first.
    virtual void PutProperty(IBLOBProperty* property) = 0;                   // slot 3
    virtual bool SetValue(const wchar_t* name, const void* data, std::uint64_t size) = 0;  // slot 4
    // A new entry with a copy of the data, or, when the name is present, new data inside the
    // same property object. False when the size is refused (4 GiB or more) or memory runs
    // out; the set is then as it was.
    virtual bool SetValue(IString* name, const void* data, std::uint64_t size) = 0;  // slot 5
    virtual IBLOBProperty* FindProperty(const wchar_t* name) = 0;            // slot 6
    virtual bool GetValue(const wchar_t* name, const void** data, std::uint64_t* size) = 0;  // slot 7
    // The entry with a reference added, or null.
    virtual IBLOBProperty* FindProperty(IString* name) = 0;                  // slot 8
    // The entry's own block and size into the outputs that are not null; false, outputs
    // untouched, when no entry has the name.
    virtual bool GetValue(IString* name, const void** data, std::uint64_t* size) = 0;  // slot 9
    virtual bool IsAbsent(const wchar_t* name) = 0;                          // slot 10
    virtual bool IsAbsent(IString* name) = 0;                                // slot 11
    virtual bool RemoveProperty(const wchar_t* name) = 0;                    // slot 12
    // False when no entry has the name.
    virtual bool RemoveProperty(IString* name) = 0;                          // slot 13
    // An enumerator over the live set in name order, holding a reference on the set. The set
    // must not change while it is in use.
    virtual IEnum* EnumProperties() = 0;                                     // slot 14
    // Puts every entry of the other set here with PutProperty: both sets then share the
    // property objects.
    virtual void PutAll(IBLOBProperties* other) = 0;                         // slot 15
    virtual void Clear() = 0;                                                // slot 16
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 17

protected:
    ~IBLOBProperties() = default;
};

} // namespace orbx
