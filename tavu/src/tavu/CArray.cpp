/*
 * Implements a growable array of object references, with insertion, removal, search, sorting and
 * enumeration in both directions. The elements live in an ArrayStorage that the array shares with
 * its enumerators, so an enumerator keeps the storage alive by itself and sees later changes to
 * the array. Appending a whole enumeration or array is an insertion at -1, which stands for the
 * end.
 */
#include "tavu/CArray.h"

#include "tavu/CEndOfEnumError.h"

namespace tavu {

namespace {

// Reads an enumeration of announced length n into a buffer of its own first, so that the
// target array is changed only once every element is in hand: an enumerator that fails, or
// one that walks the target array itself, cannot leave it half-filled.
void collect(IEnum* elements, std::int32_t n, TSimpleArray<P<IBase>>& buffer)
{
    buffer.setCapacity(n);
    for (std::int32_t i = 0; i < n; ++i) buffer.append(elements->nextElement());
}

} // namespace

CArray::CArray(std::int32_t growthStep) : storage_(P<ArrayStorage>::adopt(new ArrayStorage(growthStep))) {}

// The two unnamed parameters have no effect on the array.
P<CArray> makeArray(const char*, int, std::int32_t growthStep)
{
    return P<CArray>::adopt(new CArray(growthStep));
}

void CArray::append(IBase* element)
{
    elements().append(P<IBase>(element));
}

void CArray::appendEnum(IEnum* source)
{
    insertEnum(-1, source);
}

void CArray::appendArray(IArray* other)
{
    insertArray(-1, other);
}

void CArray::insert(std::int32_t at, IBase* element)
{
    elements().insert(endIfMinusOne(at), P<IBase>(element));
}

// A source of known length is read completely before the gap opens. With [A, B, C], at 1 and two
// new elements, B and C move to 3 and 4 and the new ones fill 1 and 2.
void CArray::insertEnum(std::int32_t at, IEnum* source)
{
    at = endIfMinusOne(at);
    std::int32_t n = source->getCount();
    // A count of -1 means that the length is unknown, so the elements go in one by one. Advancing
    // the position keeps their order: starting at 2, three elements land at 2, 3 and 4. If the
    // source throws midway, those already inserted stay.
    if (n == -1) {
        while (source->hasMoreElements()) elements().insert(at++, source->nextElement());
        return;
    }
    TSimpleArray<P<IBase>> buffer;
    collect(source, n, buffer);
    TSimpleArray<P<IBase>>& target = elements();
    target.openGap(at, n);
    for (std::int32_t i = 0; i < n; ++i) target[at + i] = std::move(buffer[i]);
}

void CArray::insertArray(std::int32_t at, IArray* other)
{
    at = endIfMinusOne(at);
    std::int32_t n = other->getCount();
    TSimpleArray<P<IBase>>& target = elements();
    // Inserting [A, B] into itself at 1 gives [A, A, B, B]; n is the count from before the gap.
    if (other == static_cast<IArray*>(this)) {
        // The source shifts under the gap: take the copy first.
        TSimpleArray<P<IBase>> copy;
        copy.setCapacity(n);
        for (std::int32_t i = 0; i < n; ++i) copy.append(target[i]);
        target.openGap(at, n);
        for (std::int32_t i = 0; i < n; ++i) target[at + i] = std::move(copy[i]);
        return;
    }
    target.openGap(at, n);
    for (std::int32_t i = 0; i < n; ++i) target[at + i] = other->get(i);
}

// When ref is not in the array, indexOf gives -1 and the element goes to the end. The enumeration
// and array forms below behave the same way.
void CArray::insertBefore(IBase* ref, IBase* element)
{
    insert(indexOf(ref), element);
}

void CArray::insertEnumBefore(IBase* ref, IEnum* source)
{
    insertEnum(indexOf(ref), source);
}

void CArray::insertArrayBefore(IBase* ref, IArray* other)
{
    insertArray(indexOf(ref), other);
}

bool CArray::remove(IBase* element)
{
    std::int32_t index = indexOf(element);
    if (index < 0) return false;
    elements().removeAt(index);
    return true;
}

void CArray::removeAt(std::int32_t index)
{
    elements().removeAt(index);
}

// Takes out one occurrence for each element enumerated; elements not in the array are skipped. The
// temporary P holds the element until remove returns.
void CArray::removeEnum(IEnum* source)
{
    while (source->hasMoreElements()) remove(source->nextElement().get());
}

void CArray::removeArray(IArray* other)
{
    // Counting down keeps the index valid when other is this array, which shrinks by one at each
    // step: [A, B, A] becomes [B, A], then [B], then empty.
    for (std::int32_t i = other->getCount() - 1; i >= 0; --i)
        remove(const_cast<IBase*>(other->getConst(i)));
}

void CArray::clear()
{
    elements().clear();
}

void CArray::moveOrInsert(std::int32_t at, IBase* element)
{
    // The end is resolved here because move, unlike insert, does not translate -1.
    at = endIfMinusOne(at);
    std::int32_t index = indexOf(element);
    if (index >= 0)
        move(at, index);
    else
        insert(at, element);
}

void CArray::move(std::int32_t to, std::int32_t from)
{
    elements().move(to, from);
}

std::int32_t CArray::indexOf(IBase* element) const
{
    return elements().indexOf(element);
}

std::int32_t CArray::indexOfFrom(std::int32_t start, IBase* element) const
{
    return elements().indexOf(element, start);
}

void CArray::setCount(std::int32_t n)
{
    elements().setCount(n);
}

std::int32_t CArray::getCount() const
{
    return elements().count();
}

IBase* CArray::get(std::int32_t index) const
{
    return elements()[index].get();
}

void CArray::set(std::int32_t index, IBase* element)
{
    elements()[index] = element;
}

std::int32_t CArray::size() const
{
    return elements().count();
}

P<IEnum> CArray::getEnum() const
{
    return P<IEnum>::adopt(new CEnum(storage_, false));
}

P<IConstEnum> CArray::getConstEnum() const
{
    return P<IConstEnum>::adopt(new CConstEnum(storage_, false));
}

P<IEnum> CArray::getReverseEnum() const
{
    return P<IEnum>::adopt(new CEnum(storage_, true));
}

P<IConstEnum> CArray::getReverseConstEnum() const
{
    return P<IConstEnum>::adopt(new CConstEnum(storage_, true));
}

bool CArray::contains(IBase* element) const
{
    return indexOf(element) != -1;
}

bool CArray::isEmpty() const
{
    return elements().count() == 0;
}

void CArray::removeAllElements()
{
    elements().clear();
}

void CArray::trim()
{
    elements().trim();
}

const IBase* CArray::getConst(std::int32_t index) const
{
    return elements()[index].get();
}

void CArray::sortBy(ArrayComparator compare, void* context)
{
    // The comparator receives the addresses of the two P slots, not the element pointers
    // themselves.
    elements().sort([compare, context](const P<IBase>& a, const P<IBase>& b) { return compare(&a, &b, context); });
}

void CArray::sort(bool ascending)
{
    if (ascending)
        elements().sort([](const P<IBase>& a, const P<IBase>& b) { return compareAscending(a.get(), b.get()); });
    else
        elements().sort([](const P<IBase>& a, const P<IBase>& b) { return compareDescending(a.get(), b.get()); });
}

// The start position is read through the member storage_, since the parameter has been moved from
// by then; storage_ must therefore be initialised before position_. In reverse, three elements
// start at 2 and an empty array at -1, which already counts as finished.
CArray::CEnum::CEnum(P<ArrayStorage> storage, bool reverse)
    : storage_(std::move(storage)), position_(reverse ? storage_->array.count() - 1 : 0), reverse_(reverse)
{
}

bool CArray::CEnum::hasMoreElements()
{
    // Both bounds are needed: a forward walk ends at the count, a reverse one at -1. The count is
    // read afresh, so a shrinking array can end the walk early.
    return position_ >= 0 && position_ < storage_->array.count();
}

std::int32_t CArray::CEnum::getCount()
{
    // The whole array's count, not the number of elements still to come.
    return storage_->array.count();
}

PC<IBase> CArray::CEnum::nextConstElement()
{
    // Shares the position with nextElement, so mixed calls continue one walk.
    return PC<IBase>(nextElement().get());
}

P<IBase> CArray::CEnum::nextElement()
{
    if (!hasMoreElements()) throw CEndOfEnumError(this, nullptr);
    P<IBase> element = storage_->array[position_];
    position_ += reverse_ ? -1 : 1;
    return element;
}

void CArray::CEnum::reset()
{
    // A reverse walk restarts from the last element the array has now, not the one it had at
    // construction.
    position_ = reverse_ ? storage_->array.count() - 1 : 0;
}

CArray::CConstEnum::CConstEnum(P<ArrayStorage> storage, bool reverse)
    : storage_(std::move(storage)), position_(reverse ? storage_->array.count() - 1 : 0), reverse_(reverse)
{
}

bool CArray::CConstEnum::hasMoreElements()
{
    return position_ >= 0 && position_ < storage_->array.count();
}

std::int32_t CArray::CConstEnum::getCount()
{
    return storage_->array.count();
}

PC<IBase> CArray::CConstEnum::nextConstElement()
{
    // Checked before the slot is read, because the position may be -1 or the count itself.
    if (!hasMoreElements()) throw CEndOfEnumError(this, nullptr);
    PC<IBase> element(storage_->array[position_].get());
    position_ += reverse_ ? -1 : 1;
    return element;
}

void CArray::CConstEnum::reset()
{
    position_ = reverse_ ? storage_->array.count() - 1 : 0;
}

} // namespace tavu
