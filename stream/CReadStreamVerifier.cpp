#include "stream/CReadStreamVerifier.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace orbx {

CReadStreamVerifier::CReadStreamVerifier(IReadStream* stream) : stream_(stream) {}

CReadStreamVerifier::~CReadStreamVerifier() { std::free(compare_); }

bool CReadStreamVerifier::Restart()
{
    std::free(compare_);
    compare_ = nullptr;
    capacity_ = 0;
    return stream_ && stream_->Rewind();
}

std::uint64_t CReadStreamVerifier::GetPosition() { return stream_ ? stream_->GetPosition() : 0; }
std::uint64_t CReadStreamVerifier::GetSize() { return stream_ ? stream_->GetSize() : 0; }

bool CReadStreamVerifier::Verify(const void* data, std::uint64_t length)
{
    if (!stream_ || length > INT_MAX)
        return false;
    if (length > static_cast<std::uint64_t>(capacity_)) {
        void* grown = std::realloc(compare_, static_cast<std::size_t>(length));
        if (!grown) {
            std::free(compare_);
            compare_ = nullptr;
            capacity_ = 0;
            return false;
        }
        compare_ = grown;
        capacity_ = static_cast<std::int32_t>(length);
    }
    if (!stream_->ReadExact(compare_, static_cast<std::uint32_t>(length)))
        return false;
    return std::memcmp(compare_, data, static_cast<std::size_t>(length)) == 0;
}

} // namespace orbx
