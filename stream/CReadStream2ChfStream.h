#pragma once
// A chunk file read from one of the library's read streams: read-only, and a backward seek
// rewinds the stream and skips forward again. Failures throw std::exception.
#include "chf/CBaseStream.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"

namespace orbx {

class CReadStream2ChfStream final : public chf::CBaseStream {
public:
    // The stream is referenced until the adapter goes.
    explicit CReadStream2ChfStream(IReadStream* stream);

    std::int64_t tell() override;
    std::int64_t size() override;
    void seek(std::int64_t position) override;
    void write(const void* source, std::int32_t length) override;
    void read(void* target, std::int32_t length) override;
    void shrinkTo(std::int64_t newSize) override;
    void growTo(std::int64_t newSize) override;
    [[noreturn]] void raiseError(chf::StreamErrorCode code) override;

private:
    ~CReadStream2ChfStream() override = default;

    Ref<IReadStream> stream_;
};

} // namespace orbx
