#pragma once
// Counted pointers. Each reaches the pointee's one IBase part (a virtual base) and counts
// only there.
#include "tavu/IBase.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace tavu {

namespace detail {
template <class T> IBase* baseOf(T* p) { return const_cast<IBase*>(static_cast<const IBase*>(p)); }
}

// The ordinary owning pointer: one reference while not null.
template <class T> class P {
public:
    P() = default;
    P(std::nullptr_t) {}
    // Takes a reference on the pointee.
    P(T* p) : p_(p) { if (p_) detail::baseOf(p_)->addRef(); }
    P(const P& o) : P(o.p_) {}
    // From a pointer to a derived type: an upcast only, never an unchecked downcast.
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    P(const P<U>& o) : P(static_cast<T*>(o.get())) {}
    P(P&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    P(P<U>&& o) noexcept : p_(o.detach()) {}
    ~P() { reset(); }

    // Adopts the first reference of a newly made object: no reference is taken.
    static P adopt(T* p) { P r; r.p_ = p; return r; }
    // Hands the reference to the caller, who must release it; the pointer becomes null.
    [[nodiscard]] T* detach() { T* p = p_; p_ = nullptr; return p; }

    P& operator=(const P& o) { assign(o.p_); return *this; }
    P& operator=(T* p) { assign(p); return *this; }
    P& operator=(std::nullptr_t) { reset(); return *this; }
    P& operator=(P&& o) noexcept
    {
        if (this != &o) { T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) detail::baseOf(old)->release(); }
        return *this;
    }

    void reset() { if (T* old = p_) { p_ = nullptr; detail::baseOf(old)->release(); } }
    // For pointers known never to be null: releases without the null test.
    void releaseThroughBase() { T* old = p_; p_ = nullptr; detail::baseOf(old)->release(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const P& o) const { return p_ == o.p_; }
    bool operator==(const T* p) const { return p_ == p; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

    // Out-parameter form for creators: the old pointee is released, the creator stores an
    // adopted reference.
    T** out() { reset(); return &p_; }

private:
    // The new pointee gains its reference before the old one loses its own, so
    // assigning a pointer to itself changes nothing.
    void assign(T* p)
    {
        if (p) detail::baseOf(p)->addRef();
        T* old = p_;
        p_ = p;
        if (old) detail::baseOf(old)->release();
    }

    T* p_ = nullptr;
};

// The same counting as P, with read-only access to the pointee.
template <class T> class PC {
public:
    PC() = default;
    PC(std::nullptr_t) {}
    PC(const T* p) : p_(p) { if (p_) detail::baseOf(p_)->addRef(); }
    PC(const P<T>& p) : PC(p.get()) {}
    PC(const PC& o) : PC(o.p_) {}
    PC(PC&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~PC() { reset(); }

    static PC adopt(const T* p) { PC r; r.p_ = p; return r; }

    PC& operator=(const PC& o)
    {
        if (o.p_) detail::baseOf(o.p_)->addRef();
        const T* old = p_;
        p_ = o.p_;
        if (old) detail::baseOf(old)->release();
        return *this;
    }
    PC& operator=(PC&& o) noexcept
    {
        if (this != &o) { const T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) detail::baseOf(old)->release(); }
        return *this;
    }

    void reset() { if (const T* old = p_) { p_ = nullptr; detail::baseOf(old)->release(); } }
    const T* get() const { return p_; }
    const T* operator->() const { return p_; }
    const T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    const T* p_ = nullptr;
};

// A pointer that need not keep its target alive: it holds a reference only while `owned`
// is true and it is not null. Listener lists and objects named to error constructors use it.
template <class T> class PFrail {
public:
    // Null and owned.
    PFrail() = default;
    // Not owned: no reference is taken or dropped.
    PFrail(T* p) : p_(p), owned_(false) {}
    // Owned: takes a reference, as P would.
    static PFrail owning(T* p) { PFrail r; r.p_ = p; r.owned_ = true; if (p) detail::baseOf(p)->addRef(); return r; }

    PFrail(const PFrail& o) : p_(o.p_), owned_(o.owned_) { if (owned_ && p_) detail::baseOf(p_)->addRef(); }
    PFrail(PFrail&& o) noexcept : p_(o.p_), owned_(o.owned_) { o.p_ = nullptr; o.owned_ = true; }
    ~PFrail() { reset(); }

    PFrail& operator=(const PFrail& o)
    {
        if (this != &o) { PFrail copy(o); swap(copy); }
        return *this;
    }
    PFrail& operator=(PFrail&& o) noexcept
    {
        if (this != &o) { reset(); swap(o); }
        return *this;
    }

    void reset()
    {
        T* old = p_;
        bool wasOwned = owned_;
        p_ = nullptr;
        owned_ = true;
        if (wasOwned && old) detail::baseOf(old)->release();
    }
    void swap(PFrail& o) noexcept { std::swap(p_, o.p_); std::swap(owned_, o.owned_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    bool isOwned() const { return owned_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
    bool owned_ = true;
};

} // namespace tavu
