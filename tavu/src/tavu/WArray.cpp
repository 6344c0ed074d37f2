#include "tavu/WArray.h"

#include "tavu/CCastError.h"
#include "tavu/IComparable.h"
#include "tavu/cast.h"

namespace tavu {

template class TSimpleArray<P<IBase>>;
template class TCleaningSimpleArray<P<IBase>>;

namespace {

const IComparable& comparableOf(const IBase* object)
{
    IBase* changeable = const_cast<IBase*>(object);
    IComparable* comparable = dynamicCast<IComparable>(changeable);
    if (!comparable) throw CCastError(changeable, &typeid(IComparable));
    return *comparable;
}

} // namespace

std::int32_t compareAscending(const IBase* a, const IBase* b)
{
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    return comparableOf(a).compareTo(const_cast<IBase*>(b));
}

std::int32_t compareDescending(const IBase* a, const IBase* b)
{
    if (!a) return b ? 1 : 0;
    if (!b) return -1;
    // Negating a result of INT32_MIN would overflow; only its sign matters.
    std::int32_t order = comparableOf(a).compareTo(const_cast<IBase*>(b));
    return order < 0 ? 1 : (order > 0 ? -1 : 0);
}

} // namespace tavu
