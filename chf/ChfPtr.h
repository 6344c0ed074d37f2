#pragma once
// Holds one reference of a chunk-file object (anything with addRef and release) and releases
// it at the end of its scope, also when a read or write throws. It adopts what it is given:
// the reference that create, open, openChunk and appendChunk hand out.
//
//     chf::ChfPtr<chf::CChunkIterator> chunk{it->openChunk()};
//     chunk->read(bytes, 4);          // released however this ends
#include <utility>

namespace chf {

template <class T> class ChfPtr {
public:
    ChfPtr() = default;
    explicit ChfPtr(T* adopted) : p_(adopted) {}
    ChfPtr(ChfPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ChfPtr& operator=(ChfPtr&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ChfPtr(const ChfPtr&) = delete;
    ChfPtr& operator=(const ChfPtr&) = delete;
    // A release that fails here (a chunk size that cannot be written back) is not thrown: a
    // holder that must know calls reset() first.
    ~ChfPtr()
    {
        try {
            reset();
        } catch (...) {
        }
    }

    // Releases the object held (a release that writes a chunk size may throw) and adopts p.
    void reset(T* adopted = nullptr)
    {
        T* old = std::exchange(p_, adopted);
        if (old)
            old->release();
    }
    [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace chf
