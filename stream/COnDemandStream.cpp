#include "stream/COnDemandStream.h"

#include "stream/StreamStatusDevice.h"

namespace orbx {

COnDemandStream::COnDemandStream(IStatusDevice* sd, OnDemandCreate create, OnDemandDestroy handBack,
                                 void* context, std::uint64_t size)
    : statusDevice_(holdStatusDevice(sd)), create_(create), handBack_(handBack), context_(context), size_(size)
{
}

COnDemandStream::~COnDemandStream()
{
    if (inner_ && handBack_)
        handBack_(inner_, context_);
}

IReadStream* COnDemandStream::inner()
{
    if (!inner_) {
        inner_ = create_ ? create_(context_) : nullptr;
        unmade_ = !inner_;
    }
    return inner_;
}

std::uint32_t COnDemandStream::Read(void* buffer, std::uint32_t length)
{
    IReadStream* s = inner();
    return s ? s->Read(buffer, length) : 0;
}

std::uint32_t COnDemandStream::ReadSome(void* buffer, std::uint32_t length)
{
    IReadStream* s = inner();
    return s ? s->ReadSome(buffer, length) : 0;
}

bool COnDemandStream::ReadExact(void* buffer, std::uint32_t length)
{
    IReadStream* s = inner();
    return s && s->ReadExact(buffer, length);
}

bool COnDemandStream::Skip(std::uint32_t length)
{
    IReadStream* s = inner();
    return s && s->Skip(length);
}

bool COnDemandStream::IsReadable()
{
    IReadStream* s = inner();
    return s && s->IsReadable();
}

bool COnDemandStream::Rewind()
{
    if (inner_) {
        inner_->Rewind();
        IReadStream* s = inner_;
        inner_ = nullptr;
        if (handBack_)
            handBack_(s, context_);
    }
    unmade_ = false;
    return true;
}

bool COnDemandStream::IsEOF() { return inner_ ? inner_->IsEOF() : unmade_; }
bool COnDemandStream::HasFailed() { return inner_ ? inner_->HasFailed() : unmade_; }
std::uint64_t COnDemandStream::GetPosition() { return inner_ ? inner_->GetPosition() : 0; }
std::uint64_t COnDemandStream::GetSize() { return size_; }
void* COnDemandStream::QuerySource(std::int32_t) { return nullptr; }

} // namespace orbx
