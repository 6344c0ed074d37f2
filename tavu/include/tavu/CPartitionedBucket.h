#pragma once
#include "tavu/CObject.h"
#include "tavu/CValueList.h"
#include "tavu/IArray.h"
#include "tavu/IPartitionedBucket.h"

#include <cstdint>

namespace tavu {

// Keeps its partitions as arrays in a case-insensitive value list. Operations over all
// partitions visit them in the list's name order, not in the order they were made. No lock:
// the owner serialises calls.
class CPartitionedBucket : public CObject, public virtual IPartitionedBucket {
public:
    CPartitionedBucket();

    void add(const String& name, IBase* element) override;
    void addAll(const String& name, IEnum* elements) override;
    bool remove(const String& name, IBase* element) override;
    void removeAll(const String& name, IEnum* elements) override;
    void removePartition(const String& name) override;
    std::int32_t getCount(const String& name) const override;
    bool contains(const String& name, IBase* element) const override;
    P<IEnum> getEnum(const String& name) const override;
    P<IConstEnum> getConstEnum(const String& name) const override;
    bool isEmpty(const String& name) const override;
    void clear(const String& name) override;
    void trim(const String& name) override;

private:
    // Null when there is no partition of that name; never makes one.
    P<IArray> findPartition(const String& name) const;
    P<IArray> partitionToAddTo(const String& name, const char* method);
    // Calls visit(partition) for each partition in name order until it answers true.
    template <class Visit> void forEachPartition(Visit&& visit) const;

    CValueList partitions_;
};

} // namespace tavu
