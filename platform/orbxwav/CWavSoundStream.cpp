#include "platform/orbxwav/CWavSoundStream.h"

#include "orbx/IReadStream.h"

#include <algorithm>

namespace orbxwav {

CWavSoundStream::CWavSoundStream(orbx::IReadStream* source) : source_(source)
{
    source_->AddRef();
    valid_ = readWavHeader(*source_, wav_);
    if (valid_)
        remaining_ = wav_.dataBytes;
    else
        wav_ = WavFormat{};
}

CWavSoundStream::~CWavSoundStream()
{
    source_->Release();
}

bool CWavSoundStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == orbx::iid::SoundStream) {
        *out = static_cast<orbx::IConstFormatSoundStream*>(this);
        AddRef();
        return true;
    }
    return CInterface_Impl::QueryInterface(interfaceNumber, out);
}

std::uint32_t CWavSoundStream::nextPiece(std::uint32_t maxBytes) const
{
    std::uint64_t frames = std::min<std::uint64_t>({remaining_ / wav_.frameBytes, kChunkFrames,
                                                    maxBytes / wav_.frameBytes});
    return static_cast<std::uint32_t>(frames * wav_.frameBytes);
}

bool CWavSoundStream::Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, orbx::SoundFormat* format)
{
    if (!buffer)
        return Skip(bytesRead, format);
    if (bytesRead)
        *bytesRead = 0;
    if (format)
        *format = wav_.format;
    if (!valid_ || failed_)
        return false;
    if (remaining_ == 0)
        return true;
    std::uint32_t bytes = nextPiece(size);
    if (bytes == 0)
        return false;
    if (!source_->ReadExact(buffer, bytes)) {
        failed_ = true;
        return false;
    }
    remaining_ -= bytes;
    if (bytesRead)
        *bytesRead = bytes;
    return true;
}

bool CWavSoundStream::Skip(std::uint32_t* bytesSkipped, orbx::SoundFormat* format)
{
    if (bytesSkipped)
        *bytesSkipped = 0;
    if (format)
        *format = wav_.format;
    if (!valid_ || failed_)
        return false;
    std::uint32_t bytes = nextPiece(kChunkFrames * wav_.frameBytes);
    if (bytes == 0)
        return true;
    if (!source_->Skip(bytes)) {
        failed_ = true;
        return false;
    }
    remaining_ -= bytes;
    if (bytesSkipped)
        *bytesSkipped = bytes;
    return true;
}

bool CWavSoundStream::Rewind()
{
    if (!valid_)
        return false;
    bool ok = source_->Rewind();
    for (std::uint64_t left = wav_.dataOffset; ok && left > 0;) {
        auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 0x80000000u));
        ok = source_->Skip(step);
        left -= step;
    }
    failed_ = !ok;
    remaining_ = ok ? wav_.dataBytes : 0;
    return ok;
}

std::uint64_t CWavSoundStream::GetDurationMs()
{
    if (!valid_)
        return 0;
    return wav_.dataBytes / wav_.frameBytes * 1000 / wav_.format.samplesPerSecond;
}

std::uint64_t CWavSoundStream::GetSize()
{
    return wav_.dataBytes;
}

bool CWavSoundStream::Prepare(void*, orbx::SoundProgressCallback)
{
    return valid_;
}

bool CWavSoundStream::RunPass(std::uint32_t, void*, orbx::SoundProgressCallback)
{
    return false;
}

std::uint32_t CWavSoundStream::GetPassCount()
{
    return 0;
}

bool CWavSoundStream::IsEnd()
{
    return !valid_ || failed_ || remaining_ == 0;
}

bool CWavSoundStream::HasFailed()
{
    return failed_;
}

bool CWavSoundStream::IsValid()
{
    return valid_;
}

orbx::SoundFormat* CWavSoundStream::GetFormat(orbx::SoundFormat* result)
{
    *result = wav_.format;
    return result;
}

} // namespace orbxwav
