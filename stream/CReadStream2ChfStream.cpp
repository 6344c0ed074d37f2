#include "stream/CReadStream2ChfStream.h"

#include <algorithm>
#include <exception>

namespace orbx {

CReadStream2ChfStream::CReadStream2ChfStream(IReadStream* stream) : stream_(stream) {}

std::int64_t CReadStream2ChfStream::tell() { return std::int64_t(stream_->GetPosition()); }

std::int64_t CReadStream2ChfStream::size() { return std::int64_t(stream_->GetSize()); }

void CReadStream2ChfStream::seek(std::int64_t position)
{
    for (;;) {
        const std::int64_t distance = position - std::int64_t(stream_->GetPosition());
        if (distance == 0)
            return;
        if (distance < 0) {
            if (!stream_->Rewind())
                raiseError(chf::StreamErrorCode::Seek);
            continue;
        }
        const std::int64_t step = std::min<std::int64_t>(distance, 0x7FFFFFFF);
        if (!stream_->Skip(std::uint32_t(step)))
            raiseError(chf::StreamErrorCode::Seek);
    }
}

void CReadStream2ChfStream::write(const void*, std::int32_t) { raiseError(chf::StreamErrorCode::Write); }

void CReadStream2ChfStream::read(void* target, std::int32_t length)
{
    if (length < 0 || !stream_->ReadExact(target, std::uint32_t(length)))
        raiseError(chf::StreamErrorCode::Read);
}

void CReadStream2ChfStream::shrinkTo(std::int64_t) { raiseError(chf::StreamErrorCode::Shrink); }

void CReadStream2ChfStream::growTo(std::int64_t) { raiseError(chf::StreamErrorCode::Grow); }

void CReadStream2ChfStream::raiseError(chf::StreamErrorCode) { throw std::exception(); }

} // namespace orbx
