#include "stream/CReadStream2WeakReadStream.h"

#include "stream/CReadStreamVerifier.h"

#include <new>

namespace orbx {

CReadStream2WeakReadStream::CReadStream2WeakReadStream(IReadStream* source, std::uint32_t capabilities)
    : source_(source), capabilities_(capabilities)
{
}

std::uint32_t CReadStream2WeakReadStream::Read(void* b, std::uint32_t n) { return source_ ? source_->Read(b, n) : 0; }
std::uint32_t CReadStream2WeakReadStream::ReadSome(void* b, std::uint32_t n)
{
    return source_ ? source_->ReadSome(b, n) : 0;
}
bool CReadStream2WeakReadStream::IsEOF() { return !source_ || source_->IsEOF(); }
bool CReadStream2WeakReadStream::HasFailed() { return source_ && source_->HasFailed(); }
std::uint64_t CReadStream2WeakReadStream::GetPosition() { return source_ ? source_->GetPosition() : 0; }
bool CReadStream2WeakReadStream::CanRewind() { return has(WeakCapability::Rewind); }
bool CReadStream2WeakReadStream::Rewind() { return has(WeakCapability::Rewind) && source_ && source_->Rewind(); }

std::uint64_t CReadStream2WeakReadStream::GetSize()
{
    return has(WeakCapability::SizeKnown) && source_ ? source_->GetSize() : kUnknownSize;
}

bool CReadStream2WeakReadStream::CanVerify() { return has(WeakCapability::Verify); }

bool CReadStream2WeakReadStream::CreateVerifier(IVerifier** out)
{
    if (!has(WeakCapability::Verify) || !out)
        return false;
    *out = source_ ? new (std::nothrow) CReadStreamVerifier(source_.get()) : nullptr;
    return true;
}

double CReadStream2WeakReadStream::GetProgress()
{
    if (!has(WeakCapability::ProgressKnown) || !source_)
        return -1.0;
    std::uint64_t size = source_->GetSize();
    return size == 0 ? 1.0 : static_cast<double>(source_->GetPosition()) / static_cast<double>(size);
}

} // namespace orbx
