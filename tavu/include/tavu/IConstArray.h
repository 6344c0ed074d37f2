#pragma once
// The array of pointers to constant objects: IArray's design over PC elements, with a forward
// constant enumerator only. Positions, indexes and searches mean what they mean in IArray.
// Note the order of slots 18 and 19, the reverse of IArray's.
#include "tavu/IArray.h"
#include "tavu/IConstEnum.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

using ConstArrayComparator = std::int32_t (*)(const PC<IBase>* a, const PC<IBase>* b, void* context);

class IConstArray : public virtual IBase {
public:
    virtual void append(const IBase* element) = 0;                                // slot 0
    virtual void appendEnum(IConstEnum* elements) = 0;                            // slot 1
    virtual void insert(std::int32_t at, const IBase* element) = 0;               // slot 2
    virtual void insertEnum(std::int32_t at, IConstEnum* elements) = 0;           // slot 3
    virtual void insertConstArray(std::int32_t at, IConstArray* other) = 0;       // slot 4
    virtual void insertArray(std::int32_t at, IArray* other) = 0;                 // slot 5
    virtual void insertBefore(const IBase* ref, const IBase* element) = 0;        // slot 6
    virtual void insertEnumBefore(const IBase* ref, IConstEnum* elements) = 0;    // slot 7
    virtual void insertConstArrayBefore(const IBase* ref, IConstArray* other) = 0;  // slot 8
    virtual void insertArrayBefore(const IBase* ref, IArray* other) = 0;          // slot 9
    virtual bool remove(const IBase* element) = 0;                                // slot 10
    virtual void removeAt(std::int32_t index) = 0;                                // slot 11
    virtual void removeEnum(IConstEnum* elements) = 0;                            // slot 12
    virtual void clear() = 0;                                                     // slot 13
    virtual void moveOrInsert(std::int32_t at, const IBase* element) = 0;         // slot 14
    virtual void move(std::int32_t to, std::int32_t from) = 0;                    // slot 15
    virtual std::int32_t indexOf(const IBase* element) const = 0;                 // slot 16
    virtual std::int32_t indexOfFrom(std::int32_t start, const IBase* element) const = 0;  // slot 17
    virtual std::int32_t getCount() const = 0;                                    // slot 18
    virtual void setCount(std::int32_t n) = 0;                                    // slot 19
    virtual std::int32_t size() const = 0;                                        // slot 20
    // No reference is added to the result.
    virtual const IBase* get(std::int32_t index) const = 0;                       // slot 21
    virtual void set(std::int32_t index, const IBase* element) = 0;               // slot 22
    virtual P<IConstEnum> getConstEnum() const = 0;                               // slot 23
    virtual bool contains(const IBase* element) const = 0;                        // slot 24
    virtual bool isEmpty() const = 0;                                             // slot 25
    virtual void removeAllElements() = 0;                                         // slot 26
    virtual void trim() = 0;                                                      // slot 27
    virtual const IBase* getConst(std::int32_t index) const = 0;                  // slot 28
    virtual void sortBy(ConstArrayComparator compare, void* context) = 0;         // slot 29
    virtual void sort(bool ascending) = 0;                                        // slot 30
};

} // namespace tavu
