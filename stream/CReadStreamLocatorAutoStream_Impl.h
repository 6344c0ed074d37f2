#pragma once
// A locator that is also a byte stream, opened through the manager when first read and
// closed again by Rewind. Named, it is a part below a parent like CReadStreamLocator_Impl;
// over a locator, it reads what that locator names and adds no part of its own.
#include "core/CMultiInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/CReadStreamLocator_Impl.h"
#include "orbx/IReadStream.h"

namespace orbx {

class IStatusDevice;

class CReadStreamLocatorAutoStream_Impl final : public CMultiInterface_Impl<IReadStreamLocator, IReadStream> {
public:
    // Both learn their size by opening the stream once; a source that opens nowhere has size 0.
    CReadStreamLocatorAutoStream_Impl(IStatusDevice* sd, IString* name, IReadStreamLocator* parent,
                                      IInterface* owner, std::uint32_t flags);
    CReadStreamLocatorAutoStream_Impl(IStatusDevice* sd, IReadStreamLocator* locator);

    // The locator side: the part's answers.
    IReadStreamLocator* GetParent() override;
    IString* GetName() override;
    IString* GetFullName() override;

    // The inner stream's answers; 0 and false when it cannot be opened.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    // Without an inner stream: true when the size is 0, and both true once a read could not
    // open it, until Rewind.
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    bool ReadExact(void* buffer, std::uint32_t length) override;
    bool Skip(std::uint32_t length) override;
    // The size found at construction.
    std::uint64_t GetSize() override;
    // Closes the inner stream; true.
    bool Rewind() override;
    bool IsReadable() override;

private:
    ~CReadStreamLocatorAutoStream_Impl() override;
    // 0 gives the locator side, 12 and 163 the stream side; 31 the locator side of the
    // named kind only.
    void* face(std::int32_t interfaceNumber) override;

    IReadStreamLocator* source();
    IReadStream* inner();
    void measure();

    // The name below the parent, or nothing below the locator read over.
    Ref<CReadStreamLocator_Impl> part_;
    Ref<IStatusDevice> statusDevice_;
    Ref<IReadStream> inner_;
    std::uint64_t size_ = 0;
    // The last call that needed the inner stream could not open it.
    bool unopened_ = false;
    // Set for the kind over a locator, which opens what that locator names.
    IReadStreamLocator* over_ = nullptr;
};

} // namespace orbx
