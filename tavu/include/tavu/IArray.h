#pragma once
// An ordered list of counted IBase pointers. Null elements are allowed; searches compare
// pointers, never contents. `at` is a position for new elements (0..count, -1 for the end);
// `index` names an existing element (0..count-1). Neither is checked.
#include "tavu/IEnum.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

// Receives the slots of two elements and the context given to sortBy: negative when a
// belongs before b, 0 when they are equal, positive when a belongs after b.
using ArrayComparator = std::int32_t (*)(const P<IBase>* a, const P<IBase>* b, void* context);

class IArray : public virtual IBase {
public:
    virtual void append(IBase* element) = 0;                                // slot 0
    virtual void appendEnum(IEnum* elements) = 0;                           // slot 1
    virtual void appendArray(IArray* other) = 0;                            // slot 2
    virtual void insert(std::int32_t at, IBase* element) = 0;               // slot 3
    virtual void insertEnum(std::int32_t at, IEnum* elements) = 0;          // slot 4
    virtual void insertArray(std::int32_t at, IArray* other) = 0;           // slot 5
    // The *Before operations insert before the first occurrence of ref, or at the end.
    virtual void insertBefore(IBase* ref, IBase* element) = 0;              // slot 6
    virtual void insertEnumBefore(IBase* ref, IEnum* elements) = 0;         // slot 7
    virtual void insertArrayBefore(IBase* ref, IArray* other) = 0;          // slot 8
    // Removes the first occurrence; false when the element is not present.
    virtual bool remove(IBase* element) = 0;                                // slot 9
    virtual void removeAt(std::int32_t index) = 0;                          // slot 10
    virtual void removeEnum(IEnum* elements) = 0;                           // slot 11
    // Removes the other array's elements from its last index down.
    virtual void removeArray(IArray* other) = 0;                            // slot 12
    // The capacity stays.
    virtual void clear() = 0;                                               // slot 13
    virtual void moveOrInsert(std::int32_t at, IBase* element) = 0;         // slot 14
    // The element at `from` comes to stand before the one that was at `to` (to = count: at
    // the end).
    virtual void move(std::int32_t to, std::int32_t from) = 0;              // slot 15
    virtual std::int32_t indexOf(IBase* element) const = 0;                 // slot 16
    virtual std::int32_t indexOfFrom(std::int32_t start, IBase* element) const = 0;  // slot 17
    // New slots are null; dropped elements are released.
    virtual void setCount(std::int32_t n) = 0;                              // slot 18
    virtual std::int32_t getCount() const = 0;                              // slot 19
    // No reference is added to the result.
    virtual IBase* get(std::int32_t index) const = 0;                       // slot 20
    virtual void set(std::int32_t index, IBase* element) = 0;               // slot 21
    virtual std::int32_t size() const = 0;                                  // slot 22
    virtual P<IEnum> getEnum() const = 0;                                   // slot 23
    virtual P<IConstEnum> getConstEnum() const = 0;                         // slot 24
    virtual P<IEnum> getReverseEnum() const = 0;                            // slot 25
    virtual P<IConstEnum> getReverseConstEnum() const = 0;                  // slot 26
    virtual bool contains(IBase* element) const = 0;                        // slot 27
    virtual bool isEmpty() const = 0;                                       // slot 28
    virtual void removeAllElements() = 0;                                   // slot 29
    // Shrinks the capacity to the count.
    virtual void trim() = 0;                                                // slot 30
    // No reference is added to the result.
    virtual const IBase* getConst(std::int32_t index) const = 0;            // slot 31
    virtual void sortBy(ArrayComparator compare, void* context) = 0;        // slot 32
    // Through IComparable: ascending puts nulls first, descending puts them last. Throws
    // CCastError for a non-null element that is not comparable.
    virtual void sort(bool ascending) = 0;                                  // slot 33
};

} // namespace tavu
