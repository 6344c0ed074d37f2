#include "audio/CNormalizeSoundStream.h"

#include "audio/AudioManager.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/atomic.h"

#include <algorithm>

namespace orbx {

CNormalizeSoundStream::ScratchBlock::ScratchBlock(std::uint32_t bytes)
{
    IManager* manager = AudioManager();
    tavu::IMemoryManager* memory = manager ? manager->GetMemoryManager() : nullptr;
    if (memory) {
        block_ = memory->allocate(static_cast<std::int32_t>(bytes));
        data_ = block_->getData();
    } else {
        own_ = std::make_unique<std::uint8_t[]>(bytes);
        data_ = own_.get();
    }
}

CNormalizeSoundStream::ScratchBlock::~ScratchBlock() = default;

CNormalizeSoundStream::CNormalizeSoundStream(IConstFormatSoundStream* source, std::int32_t gain)
    : source_(source), gain_(gain), workBuffer_(new std::int16_t[kWorkBytes / 2])
{
    source_->AddRef();
    sourceFormat_ = source_->format();
    failed_ = source_->HasFailed() || sourceFormat_.bytesPerSample != 2;
}

CNormalizeSoundStream::~CNormalizeSoundStream()
{
    source_->Release();
}

std::int32_t CNormalizeSoundStream::AddRef()
{
    return tavu::atomicAdd(&count_, 1) + 1;
}

std::int32_t CNormalizeSoundStream::Release()
{
    std::int32_t left = tavu::atomicAdd(&count_, -1) - 1;
    if (left == 0)
        delete this;
    return left;
}

bool CNormalizeSoundStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::SoundStream
        || interfaceNumber == iid::ConstFormatSoundStream) {
        *out = static_cast<IConstFormatSoundStream*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

void CNormalizeSoundStream::applyGain(const std::int16_t* in, std::int16_t* out,
                                      std::size_t count, std::int32_t gain)
{
    // A 64-bit product: a gain limited by an estimated peak, or one that a module chose, can
    // take a sample past 16 bits, and it then stays at full scale instead of wrapping round.
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t v = (static_cast<std::int64_t>(in[i]) * gain) >> 16;
        out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
    }
}

bool CNormalizeSoundStream::Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                                 SoundFormat* format)
{
    std::uint32_t got = 0;
    std::uint32_t* read = bytesRead ? bytesRead : &got;
    if (source_->HasFailed()) {
        failed_ = true;
        *read = 0;
        return false;
    }
    source_->Read(workBuffer_.get(), std::min(size, kReadLimit), read, format);
    if (source_->HasFailed()) {
        failed_ = true;
        *read = 0;
        return false;
    }
    // A source that claims more than it was given cannot make us read past the buffer.
    std::uint32_t bytes = std::min({*read, size, kReadLimit});
    if (buffer)
        applyGain(workBuffer_.get(), static_cast<std::int16_t*>(buffer), bytes / 2, gain_);
    return true;
}

bool CNormalizeSoundStream::Skip(std::uint32_t* bytesSkipped, SoundFormat* format)
{
    return source_->Skip(bytesSkipped, format);
}

bool CNormalizeSoundStream::Rewind()
{
    failed_ = false;
    return source_->Rewind();
}

std::uint64_t CNormalizeSoundStream::GetDurationMs()
{
    return source_->GetDurationMs();
}

std::uint64_t CNormalizeSoundStream::GetSize()
{
    return source_->GetSize();
}

bool CNormalizeSoundStream::Prepare(void* context, SoundProgressCallback progress)
{
    return source_->Prepare(context, progress);
}

std::uint32_t CNormalizeSoundStream::GetPassCount()
{
    return 1;
}

bool CNormalizeSoundStream::IsEnd()
{
    return source_->IsEnd();
}

bool CNormalizeSoundStream::HasFailed()
{
    return failed_ || source_->HasFailed();
}

bool CNormalizeSoundStream::IsValid()
{
    return source_->IsValid();
}

SoundFormat* CNormalizeSoundStream::GetFormat(SoundFormat* result)
{
    *result = sourceFormat_;
    return result;
}

} // namespace orbx
