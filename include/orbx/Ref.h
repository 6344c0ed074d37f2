#pragma once
// A counted pointer to an orbx interface, for the library and its hosts alike. Ref::adopt
// takes over the reference that a creator handed out; constructing from a raw pointer adds one.
#include <cstddef>
#include <utility>

namespace orbx {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* p) : p_(p) { if (p_) p_->AddRef(); }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ref() { reset(); }

    static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }

    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

    void reset() { if (T* old = std::exchange(p_, nullptr)) old->Release(); }
    // Hands the reference to the caller.
    [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }
    // For out parameters of the QueryInterface kind: the old pointee is released first.
    void** out() { reset(); return reinterpret_cast<void**>(&p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// The object queried for interfaceNumber, or null.
template <class T, class S> Ref<T> queryAs(S* object, int interfaceNumber)
{
    Ref<T> r;
    if (object)
        object->QueryInterface(interfaceNumber, r.out());
    return r;
}

} // namespace orbx
