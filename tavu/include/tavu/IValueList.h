#pragma once
// A dictionary of named values: names to counted objects, with typed operations that box and
// unbox scalars. Names compare exactly or without regard to case, fixed when the list is
// made. Getters never throw for a missing name or a value of another type: they give the
// default, null or an empty array.
#include "tavu/IArray.h"
#include "tavu/IBase.h"
#include "tavu/IConstEnum.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IValueList : public virtual IBase {
public:
    virtual bool isCaseSensitive() const = 0;                                          // slot 0
    // True also when the value stored under the name is null.
    virtual bool contains(const String& name) const = 0;                               // slot 1
    virtual P<IBase> get(const String& name) const = 0;                                // slot 2
    virtual bool getBool(const String& name, bool fallback) const = 0;                 // slot 3
    // Integers take the low bits of wider integers; floating values are truncated toward
    // zero, and one that is not a number or out of range gives the type's smallest value.
    virtual std::int32_t getInt(const String& name, std::int32_t fallback) const = 0;  // slot 4
    virtual std::int64_t getInt64(const String& name, std::int64_t fallback) const = 0;  // slot 5
    virtual float getFloat(const String& name, float fallback) const = 0;              // slot 6
    virtual double getDouble(const String& name, double fallback) const = 0;          // slot 7
    // A stored shared null string also gives the default.
    virtual String getString(const String& name, const String& fallback) const = 0;   // slot 8
    virtual P<IURI> getURI(const String& name, IURI* fallback) const = 0;              // slot 9
    virtual P<IValueList> getValueList(const String& name, IValueList* fallback) const = 0;  // slot 10
    // A new array of the value lists stored in the array under the name; empty when there is
    // none. Throws CCastError when that array holds something that is no value list.
    virtual P<IArray> getValueLists(const String& name) const = 0;                     // slot 11
    // The setters answer true when the name was new, false when a value was replaced. The
    // entry keeps the spelling of the name under which it was made.
    virtual bool set(const String& name, IBase* value) = 0;                            // slot 12
    virtual bool setInt(const String& name, std::int32_t value) = 0;                   // slot 13
    virtual bool setInt64(const String& name, std::int64_t value) = 0;                 // slot 14
    virtual bool setBool(const String& name, bool value) = 0;                          // slot 15
    virtual bool setDouble(const String& name, double value) = 0;                      // slot 16
    virtual bool setFloat(const String& name, float value) = 0;                        // slot 17
    virtual bool setString(const String& name, const String& value) = 0;              // slot 18
    virtual bool setObject(const String& name, IBase* object) = 0;                     // slot 19
    // Stores a new array of the given one's elements, with null for each element that is no
    // value list.
    virtual bool setValueLists(const String& name, P<IArray> lists) = 0;               // slot 20
    virtual bool remove(const String& name) = 0;                                       // slot 21
    virtual void clear() = 0;                                                          // slot 22
    // The names as given (not lower-cased), in no particular order; getCount answers -1.
    // The enumerator holds its list; after the list changes, only reset and release are safe.
    virtual P<IConstEnum> getNames() const = 0;                                        // slot 23
    // A new list with the same case rule and the same value objects (shared, not copied).
    virtual P<IValueList> clone() const = 0;                                           // slot 24
    // Replaces this list's case rule and entries by the source's; values are shared.
    virtual IValueList& assign(const IValueList& source) = 0;                          // slot 25
};

} // namespace tavu
