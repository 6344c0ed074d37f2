#include "tavu/CConstArray.h"

#include "tavu/CEndOfEnumError.h"

namespace tavu {

CConstArray::CConstArray() : storage_(P<ConstArrayStorage>::adopt(new ConstArrayStorage())) {}

P<CConstArray> makeConstArray(const char*, int)
{
    return P<CConstArray>::adopt(new CConstArray());
}

template <class Source> void CConstArray::insertCopies(std::int32_t at, std::int32_t n, Source&& source)
{
    TSimpleArray<PC<IBase>>& target = elements();
    target.openGap(at, n);
    for (std::int32_t i = 0; i < n; ++i) target[at + i] = PC<IBase>(source(i));
}

void CConstArray::append(const IBase* element)
{
    elements().append(PC<IBase>(element));
}

void CConstArray::appendEnum(IConstEnum* source)
{
    insertEnum(-1, source);
}

void CConstArray::insert(std::int32_t at, const IBase* element)
{
    elements().insert(endIfMinusOne(at), PC<IBase>(element));
}

void CConstArray::insertEnum(std::int32_t at, IConstEnum* source)
{
    at = endIfMinusOne(at);
    std::int32_t n = source->getCount();
    if (n == -1) {
        while (source->hasMoreElements()) elements().insert(at++, source->nextConstElement());
        return;
    }
    // Every element is read before the array changes: a failing enumerator, or one over this
    // very array, cannot leave it half-filled.
    TSimpleArray<PC<IBase>> buffer;
    buffer.setCapacity(n);
    for (std::int32_t i = 0; i < n; ++i) buffer.append(source->nextConstElement());
    TSimpleArray<PC<IBase>>& target = elements();
    target.openGap(at, n);
    for (std::int32_t i = 0; i < n; ++i) target[at + i] = std::move(buffer[i]);
}

void CConstArray::insertConstArray(std::int32_t at, IConstArray* other)
{
    at = endIfMinusOne(at);
    std::int32_t n = other->size();
    if (other == static_cast<IConstArray*>(this)) {
        // The source shifts under the gap: take the copy first.
        TSimpleArray<PC<IBase>> copy;
        copy.setCapacity(n);
        for (std::int32_t i = 0; i < n; ++i) copy.append(elements()[i]);
        insertCopies(at, n, [&copy](std::int32_t i) { return copy[i].get(); });
        return;
    }
    insertCopies(at, n, [other](std::int32_t i) { return other->get(i); });
}

void CConstArray::insertArray(std::int32_t at, IArray* other)
{
    insertCopies(endIfMinusOne(at), other->getCount(), [other](std::int32_t i) { return other->get(i); });
}

void CConstArray::insertBefore(const IBase* ref, const IBase* element)
{
    insert(indexOf(ref), element);
}

void CConstArray::insertEnumBefore(const IBase* ref, IConstEnum* source)
{
    insertEnum(indexOf(ref), source);
}

void CConstArray::insertConstArrayBefore(const IBase* ref, IConstArray* other)
{
    insertConstArray(indexOf(ref), other);
}

void CConstArray::insertArrayBefore(const IBase* ref, IArray* other)
{
    insertArray(indexOf(ref), other);
}

bool CConstArray::remove(const IBase* element)
{
    std::int32_t index = indexOf(element);
    if (index < 0) return false;
    elements().removeAt(index);
    return true;
}

void CConstArray::removeAt(std::int32_t index)
{
    elements().removeAt(index);
}

void CConstArray::removeEnum(IConstEnum* source)
{
    while (source->hasMoreElements()) remove(source->nextConstElement().get());
}

void CConstArray::clear()
{
    elements().clear();
}

void CConstArray::moveOrInsert(std::int32_t at, const IBase* element)
{
    at = endIfMinusOne(at);
    std::int32_t index = indexOf(element);
    if (index >= 0)
        move(at, index);
    else
        insert(at, element);
}

void CConstArray::move(std::int32_t to, std::int32_t from)
{
    elements().move(to, from);
}

std::int32_t CConstArray::indexOf(const IBase* element) const
{
    return elements().indexOf(element);
}

std::int32_t CConstArray::indexOfFrom(std::int32_t start, const IBase* element) const
{
    return elements().indexOf(element, start);
}

std::int32_t CConstArray::getCount() const
{
    return elements().count();
}

void CConstArray::setCount(std::int32_t n)
{
    elements().setCount(n);
}

std::int32_t CConstArray::size() const
{
    return elements().count();
}

const IBase* CConstArray::get(std::int32_t index) const
{
    return elements()[index].get();
}

void CConstArray::set(std::int32_t index, const IBase* element)
{
    elements()[index] = PC<IBase>(element);
}

P<IConstEnum> CConstArray::getConstEnum() const
{
    return P<IConstEnum>::adopt(new CConstEnum(storage_));
}

bool CConstArray::contains(const IBase* element) const
{
    return indexOf(element) != -1;
}

bool CConstArray::isEmpty() const
{
    return elements().count() == 0;
}

void CConstArray::removeAllElements()
{
    elements().clear();
}

void CConstArray::trim()
{
    elements().trim();
}

const IBase* CConstArray::getConst(std::int32_t index) const
{
    return elements()[index].get();
}

void CConstArray::sortBy(ConstArrayComparator compare, void* context)
{
    elements().sort([compare, context](const PC<IBase>& a, const PC<IBase>& b) { return compare(&a, &b, context); });
}

void CConstArray::sort(bool ascending)
{
    if (ascending)
        elements().sort([](const PC<IBase>& a, const PC<IBase>& b) { return compareAscending(a.get(), b.get()); });
    else
        elements().sort([](const PC<IBase>& a, const PC<IBase>& b) { return compareDescending(a.get(), b.get()); });
}

CConstArray::CConstEnum::CConstEnum(P<ConstArrayStorage> storage) : storage_(std::move(storage)) {}

bool CConstArray::CConstEnum::hasMoreElements()
{
    return position_ < storage_->array.count();
}

std::int32_t CConstArray::CConstEnum::getCount()
{
    return storage_->array.count();
}

PC<IBase> CConstArray::CConstEnum::nextConstElement()
{
    if (position_ >= storage_->array.count()) throw CEndOfEnumError(this, nullptr);
    return storage_->array[position_++];
}

void CConstArray::CConstEnum::reset()
{
    position_ = 0;
}

} // namespace tavu
