#pragma once
// The growable storage behind every list of counted pointers in the library, and the
// comparators that order elements through IComparable.
//
// Storage grows linearly, by `growthStep` slots at least, never by doubling: most arrays of
// the library hold a handful of elements and stay small. Indexes are not checked; callers
// keep within 0..count-1 (or 0..count for positions of new elements).
#include "tavu/CObject.h"
#include "tavu/P.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace tavu {

// T is a counted pointer type (P, PC or PFrail). Slots from count up always hold nothing.
template <class T> class TSimpleArray : public CObject {
public:
    static constexpr std::int32_t DefaultGrowthStep = 10;
    // Beyond this many slots the byte size of the allocation would not fit 32 bits.
    static constexpr std::int32_t MaxCapacity = static_cast<std::int32_t>(0x7fffffff / sizeof(T));

    explicit TSimpleArray(std::int32_t growthStep = DefaultGrowthStep)
        : growthStep_(growthStep < 1 ? DefaultGrowthStep : growthStep) {}
    TSimpleArray(const TSimpleArray&) = delete;
    TSimpleArray& operator=(const TSimpleArray&) = delete;
    ~TSimpleArray() override { delete[] elements_; }

    std::int32_t count() const { return count_; }
    std::int32_t capacity() const { return capacity_; }
    std::int32_t growthStep() const { return growthStep_; }
    T& operator[](std::int32_t index) { return elements_[index]; }
    const T& operator[](std::int32_t index) const { return elements_[index]; }

    // Makes room for `need` slots: to the larger of need and capacity + growthStep.
    void growFor(std::int32_t need)
    {
        if (capacity_ >= need) return;
        std::int64_t stepped = static_cast<std::int64_t>(capacity_) + growthStep_;
        setCapacity(static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(need, stepped), MaxCapacity)));
        if (capacity_ < need) throw std::bad_alloc();
    }

    // Elements beyond the new capacity are released. On a failed allocation nothing changes.
    void setCapacity(std::int32_t newCapacity)
    {
        if (newCapacity == capacity_) return;
        if (newCapacity < 0 || newCapacity > MaxCapacity) throw std::bad_alloc();
        T* fresh = newCapacity > 0 ? new T[newCapacity] : nullptr;
        std::int32_t kept = std::min(newCapacity, count_);
        for (std::int32_t i = 0; i < kept; ++i) fresh[i] = std::move(elements_[i]);
        T* old = elements_;
        elements_ = fresh;
        capacity_ = newCapacity;
        count_ = kept;
        delete[] old;
    }

    // Shifts elements p..count-1 up by n; slots p..p+n-1 are left for the caller to fill.
    void openGap(std::int32_t p, std::int32_t n)
    {
        growFor(checkedSum(count_, n));
        for (std::int32_t i = count_ - 1; i >= p; --i) elements_[i + n] = std::move(elements_[i]);
        count_ += n;
    }

    // Carries n elements from index s to index d; overlapping ranges come out right. The
    // source slots that the range leaves are empty or overwritten. Does not change count.
    void moveRange(std::int32_t s, std::int32_t d, std::int32_t n)
    {
        if (n <= 0 || s == d) return;
        growFor(checkedSum(d, n));
        if (d >= s) {
            for (std::int32_t i = n - 1; i >= 0; --i) elements_[d + i] = std::move(elements_[s + i]);
        } else {
            for (std::int32_t i = 0; i < n; ++i) elements_[d + i] = std::move(elements_[s + i]);
        }
    }

    // New slots are empty; dropped elements are released.
    void setCount(std::int32_t n)
    {
        growFor(n);
        std::int32_t old = count_;
        count_ = n;
        for (std::int32_t i = n; i < old; ++i) elements_[i] = T();
    }

    // A temporary hands its reference to the slot without counting again. The element is
    // taken before the storage grows, so it may be one of this array's own slots.
    template <class U> void append(U&& element)
    {
        T value(std::forward<U>(element));
        growFor(checkedSum(count_, 1));
        elements_[count_] = std::move(value);
        ++count_;
    }

    template <class U> void insert(std::int32_t at, U&& element)
    {
        T value(std::forward<U>(element));
        openGap(at, 1);
        elements_[at] = std::move(value);
    }

    void removeAt(std::int32_t index)
    {
        for (std::int32_t i = index + 1; i < count_; ++i) elements_[i - 1] = std::move(elements_[i]);
        --count_;
        elements_[count_] = T();
    }

    // The element at `from` comes to stand before the element that was at `to` (to = count:
    // at the end), so it lands at `to` when to < from and at to - 1 when to > from. A rotation
    // in place: a move never allocates.
    void move(std::int32_t to, std::int32_t from)
    {
        if (from < to)
            std::rotate(elements_ + from, elements_ + from + 1, elements_ + to);
        else if (from > to)
            std::rotate(elements_ + to, elements_ + from, elements_ + from + 1);
    }

    template <class Pointer> std::int32_t indexOf(Pointer pointer, std::int32_t start = 0) const
    {
        for (std::int32_t i = start; i < count_; ++i)
            if (elements_[i].get() == pointer) return i;
        return -1;
    }

    void clear()
    {
        for (std::int32_t i = 0; i < count_; ++i) elements_[i] = T();
        count_ = 0;
    }

    void trim()
    {
        if (capacity_ > count_) setCapacity(count_);
    }

    // In-place heap sort with cmp(const T& a, const T& b): negative when a belongs before b.
    // Positions count from 1; position k is slot k - 1. Not stable. Swaps exchange pointers,
    // so reference counts end as they began, also when cmp throws.
    template <class Compare> void sort(Compare&& cmp)
    {
        if (count_ < 2) return;
        std::int32_t last = count_;
        for (std::int32_t k = count_ / 2; k >= 2; --k) siftDown(k, last, cmp);
        while (last > 1) {
            siftDown(1, last, cmp);
            swapPositions(1, last);
            --last;
        }
    }

private:
    static std::int32_t checkedSum(std::int32_t a, std::int32_t b)
    {
        std::int64_t sum = static_cast<std::int64_t>(a) + b;
        if (sum > MaxCapacity) throw std::bad_alloc();
        return static_cast<std::int32_t>(sum);
    }

    T& at(std::int32_t position) { return elements_[position - 1]; }
    void swapPositions(std::int32_t a, std::int32_t b) { std::swap(at(a), at(b)); }

    template <class Compare> void siftDown(std::int32_t k, std::int32_t last, Compare& cmp)
    {
        while (2 * k <= last) {
            std::int32_t c = 2 * k;
            if (c < last && cmp(at(c + 1), at(c)) > 0) ++c;
            if (cmp(at(k), at(c)) >= 0) return;
            swapPositions(k, c);
            k = c;
        }
    }

    T* elements_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
    std::int32_t growthStep_;
};

// The reference-counted storage object of an array: the array and its enumerators share it,
// and the last holder's release empties it, which releases every element.
template <class T> class TCleaningSimpleArray : public CObject {
public:
    explicit TCleaningSimpleArray(std::int32_t growthStep = TSimpleArray<T>::DefaultGrowthStep) : array(growthStep) {}
    ~TCleaningSimpleArray() override
    {
        array.setCount(0);
        array.setCapacity(0);
    }

    TSimpleArray<T> array;
};

// The built-in orders of sort(): through IComparable::compareTo of a. Nulls come first in the
// ascending order and last in the descending one. A non-null a that is not comparable throws
// CCastError.
std::int32_t compareAscending(const IBase* a, const IBase* b);
std::int32_t compareDescending(const IBase* a, const IBase* b);

using ArrayStorage = TCleaningSimpleArray<P<IBase>>;

extern template class TSimpleArray<P<IBase>>;
extern template class TCleaningSimpleArray<P<IBase>>;

} // namespace tavu
