#include "tavu/CPartitionedBucket.h"

#include "tavu/CArray.h"
#include "tavu/CConstMultiEnum.h"
#include "tavu/CEmptyEnum.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMultiEnum.h"
#include "tavu/IString.h"

namespace tavu {

CPartitionedBucket::CPartitionedBucket() : partitions_(false) {}

P<IArray> CPartitionedBucket::findPartition(const String& name) const
{
    P<IBase> value = partitions_.get(name);
    return P<IArray>(dynamic_cast<IArray*>(value.get()));
}

P<IArray> CPartitionedBucket::partitionToAddTo(const String& name, const char* method)
{
    // Every operation over all partitions hands each partition's name back to the bucket;
    // a partition named by the null string would be taken for all of them again.
    if (name.isNull()) throw CInvalidArgError("name", method, this, nullptr);
    if (P<IArray> partition = findPartition(name)) return partition;
    P<IArray> partition = makeArray(__FILE__, __LINE__);
    partitions_.set(name, partition.get());
    return partition;
}

template <class Visit> void CPartitionedBucket::forEachPartition(Visit&& visit) const
{
    P<IConstEnum> names = partitions_.getNames();
    while (names->hasMoreElements()) {
        PC<IBase> name = names->nextConstElement();
        String key(const_cast<IString*>(dynamic_cast<const IString*>(name.get())));
        if (P<IArray> partition = findPartition(key))
            if (visit(partition.get())) return;
    }
}

void CPartitionedBucket::add(const String& name, IBase* element)
{
    partitionToAddTo(name, "add")->append(element);
}

void CPartitionedBucket::addAll(const String& name, IEnum* elements)
{
    partitionToAddTo(name, "addAll")->appendEnum(elements);
}

bool CPartitionedBucket::remove(const String& name, IBase* element)
{
    if (!name.isNull()) {
        P<IArray> partition = findPartition(name);
        return partition && partition->remove(element);
    }
    bool removed = false;
    forEachPartition([&](IArray* partition) {
        removed = partition->remove(element) || removed;
        return false;
    });
    return removed;
}

void CPartitionedBucket::removeAll(const String& name, IEnum* elements)
{
    if (!name.isNull()) {
        if (P<IArray> partition = findPartition(name)) partition->removeEnum(elements);
        return;
    }
    // The enumerator can be read only once: take its elements first.
    P<CArray> taken = makeArray(__FILE__, __LINE__);
    taken->appendEnum(elements);
    std::int32_t n = taken->getCount();
    forEachPartition([&](IArray* partition) {
        for (std::int32_t i = 0; i < n; ++i) partition->remove(taken->get(i));
        return false;
    });
}

void CPartitionedBucket::removePartition(const String& name)
{
    if (name.isNull())
        partitions_.clear();
    else
        partitions_.remove(name);
}

std::int32_t CPartitionedBucket::getCount(const String& name) const
{
    if (!name.isNull()) {
        P<IArray> partition = findPartition(name);
        return partition ? partition->size() : 0;
    }
    std::int32_t total = 0;
    forEachPartition([&](IArray* partition) {
        total += partition->size();
        return false;
    });
    return total;
}

bool CPartitionedBucket::contains(const String& name, IBase* element) const
{
    if (!name.isNull()) {
        P<IArray> partition = findPartition(name);
        return partition && partition->contains(element);
    }
    bool found = false;
    forEachPartition([&](IArray* partition) { return found = partition->contains(element); });
    return found;
}

P<IEnum> CPartitionedBucket::getEnum(const String& name) const
{
    if (!name.isNull()) {
        P<IArray> partition = findPartition(name);
        return partition ? partition->getEnum() : makeEmptyEnum();
    }
    P<CMultiEnum> all = P<CMultiEnum>::adopt(new CMultiEnum());
    forEachPartition([&](IArray* partition) {
        all->addEnum(partition->getEnum().get());
        return false;
    });
    return all;
}

P<IConstEnum> CPartitionedBucket::getConstEnum(const String& name) const
{
    if (!name.isNull()) {
        P<IArray> partition = findPartition(name);
        return partition ? partition->getConstEnum() : P<IConstEnum>(makeEmptyEnum());
    }
    P<CConstMultiEnum> all = P<CConstMultiEnum>::adopt(new CConstMultiEnum());
    forEachPartition([&](IArray* partition) {
        all->addEnum(partition->getConstEnum().get());
        return false;
    });
    return all;
}

bool CPartitionedBucket::isEmpty(const String& name) const
{
    if (!name.isNull()) {
        P<IArray> partition = findPartition(name);
        return !partition || partition->isEmpty();
    }
    bool empty = true;
    forEachPartition([&](IArray* partition) { return !(empty = partition->isEmpty()); });
    return empty;
}

void CPartitionedBucket::clear(const String& name)
{
    removePartition(name);
}

void CPartitionedBucket::trim(const String& name)
{
    if (!name.isNull()) {
        if (P<IArray> partition = findPartition(name)) partition->trim();
        return;
    }
    forEachPartition([](IArray* partition) {
        partition->trim();
        return false;
    });
}

} // namespace tavu
