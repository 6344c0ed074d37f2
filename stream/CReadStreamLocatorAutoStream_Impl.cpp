#include "stream/CReadStreamLocatorAutoStream_Impl.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "stream/StreamStatusDevice.h"

namespace orbx {

CReadStreamLocatorAutoStream_Impl::CReadStreamLocatorAutoStream_Impl(IStatusDevice* sd, IString* name,
                                                                     IReadStreamLocator* parent, IInterface* owner,
                                                                     std::uint32_t flags)
    : part_(Ref<CReadStreamLocator_Impl>::adopt(new CReadStreamLocator_Impl(name, parent, owner, flags))),
      statusDevice_(holdStatusDevice(sd))
{
    measure();
}

CReadStreamLocatorAutoStream_Impl::CReadStreamLocatorAutoStream_Impl(IStatusDevice* sd, IReadStreamLocator* locator)
    : part_(Ref<CReadStreamLocator_Impl>::adopt(new CReadStreamLocator_Impl(locator))),
      statusDevice_(holdStatusDevice(sd)), over_(locator)
{
    measure();
}

CReadStreamLocatorAutoStream_Impl::~CReadStreamLocatorAutoStream_Impl()
{
    if (inner_)
        inner_->Rewind();
}

void* CReadStreamLocatorAutoStream_Impl::face(std::int32_t interfaceNumber)
{
    if (interfaceNumber == iid::Main || (interfaceNumber == iid::ReadStreamLocator && !over_))
        return static_cast<IReadStreamLocator*>(this);
    if (interfaceNumber == iid::ReadStream || interfaceNumber == iid::ReadStreamBase)
        return static_cast<IReadStream*>(this);
    return nullptr;
}

IReadStreamLocator* CReadStreamLocatorAutoStream_Impl::GetParent() { return part_->GetParent(); }
IString* CReadStreamLocatorAutoStream_Impl::GetName() { return part_->GetName(); }
IString* CReadStreamLocatorAutoStream_Impl::GetFullName() { return part_->GetFullName(); }

IReadStreamLocator* CReadStreamLocatorAutoStream_Impl::source()
{
    return over_ ? over_ : static_cast<IReadStreamLocator*>(this);
}

IReadStream* CReadStreamLocatorAutoStream_Impl::inner()
{
    if (!inner_) {
        Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
        if (manager)
            inner_ = Ref<IReadStream>::adopt(manager->CreateReadStreamFromLocator(source(), statusDevice_.get()));
        unopened_ = !inner_;
    }
    return inner_.get();
}

void CReadStreamLocatorAutoStream_Impl::measure()
{
    if (IReadStream* s = inner()) {
        size_ = s->GetSize();
        s->Rewind();
    }
    inner_.reset();
    // A source that opens nowhere makes an empty stream, not a failed one.
    unopened_ = false;
}

std::uint32_t CReadStreamLocatorAutoStream_Impl::Read(void* buffer, std::uint32_t length)
{
    IReadStream* s = inner();
    return s ? s->Read(buffer, length) : 0;
}

std::uint32_t CReadStreamLocatorAutoStream_Impl::ReadSome(void* buffer, std::uint32_t length)
{
    IReadStream* s = inner();
    return s ? s->ReadSome(buffer, length) : 0;
}

bool CReadStreamLocatorAutoStream_Impl::ReadExact(void* buffer, std::uint32_t length)
{
    IReadStream* s = inner();
    return s && s->ReadExact(buffer, length);
}

bool CReadStreamLocatorAutoStream_Impl::Skip(std::uint32_t length)
{
    IReadStream* s = inner();
    return s && s->Skip(length);
}

bool CReadStreamLocatorAutoStream_Impl::IsReadable()
{
    IReadStream* s = inner();
    return s && s->IsReadable();
}

bool CReadStreamLocatorAutoStream_Impl::Rewind()
{
    if (inner_) {
        inner_->Rewind();
        inner_.reset();
    }
    unopened_ = false;
    return true;
}

bool CReadStreamLocatorAutoStream_Impl::IsEOF() { return inner_ ? inner_->IsEOF() : size_ == 0 || unopened_; }
bool CReadStreamLocatorAutoStream_Impl::HasFailed() { return inner_ ? inner_->HasFailed() : unopened_; }
std::uint64_t CReadStreamLocatorAutoStream_Impl::GetPosition() { return inner_ ? inner_->GetPosition() : 0; }
std::uint64_t CReadStreamLocatorAutoStream_Impl::GetSize() { return size_; }
void* CReadStreamLocatorAutoStream_Impl::QuerySource(std::int32_t) { return nullptr; }

} // namespace orbx
