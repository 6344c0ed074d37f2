#pragma once
// A multimap from names to ordered lists of objects. Names compare without regard to case.
// Given the null string (String(), isNull true) as name, an operation acts on every partition;
// any other string, the empty text included, names one partition. Looking up a partition that
// does not exist never makes it: the answer is false, 0, nothing or an empty enumerator.
#include "tavu/IBase.h"
#include "tavu/IConstEnum.h"
#include "tavu/IEnum.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IPartitionedBucket : public virtual IBase {
public:
    // Makes the partition when missing. The null name is refused with CInvalidArgError: it
    // stands for all partitions and can never name one.
    virtual void add(const String& name, IBase* element) = 0;                     // slot 0
    virtual void addAll(const String& name, IEnum* elements) = 0;                 // slot 1
    // Removes the first occurrence; with the null name, from every partition.
    virtual bool remove(const String& name, IBase* element) = 0;                  // slot 2
    virtual void removeAll(const String& name, IEnum* elements) = 0;              // slot 3
    virtual void removePartition(const String& name) = 0;                         // slot 4
    virtual std::int32_t getCount(const String& name) const = 0;                  // slot 5
    virtual bool contains(const String& name, IBase* element) const = 0;          // slot 6
    virtual P<IEnum> getEnum(const String& name) const = 0;                       // slot 7
    virtual P<IConstEnum> getConstEnum(const String& name) const = 0;             // slot 8
    virtual bool isEmpty(const String& name) const = 0;                           // slot 9
    // Same as removePartition.
    virtual void clear(const String& name) = 0;                                   // slot 10
    virtual void trim(const String& name) = 0;                                    // slot 11
};

} // namespace tavu
