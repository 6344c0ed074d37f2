#include "audio/CRawEncoder_Impl.h"

#include "audio/AudioManager.h"
#include "orbx/IConstFormatSoundStream.h"
#include "orbx/IManager.h"
#include "orbx/IReadStream.h"

#include "tavu/IMemoryBlock.h"

#include <algorithm>
#include <limits>
#include <new>

namespace orbx {

IReadStream* CRawEncoder_Impl::Encode(IConstFormatSoundStream* source, void* progressContext,
                                      SoundProgressCallback progress)
{
    if (!source || !source->Prepare(progressContext, progress))
        return nullptr;
    IManager* manager = AudioManager();
    const SoundFormat format = source->format();
    const std::uint64_t frameBytes = std::uint64_t(format.channels) * format.bytesPerSample;
    if (!manager || frameBytes == 0 || frameBytes > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    CBlockReadStream_Impl* blocks = nullptr;
    try {
        blocks = new CBlockReadStream_Impl(source, static_cast<std::uint32_t>(frameBytes),
                                           tavu::P<tavu::IMemoryManager>(manager->GetMemoryManager()));
    } catch (const std::bad_alloc&) {
        // Nothing is thrown out of an encoder's slot.
        return nullptr;
    }
    IReadStream* bytes = manager->CreateBlock2NormalReadStream(blocks, kBufferBlocks, nullptr);
    blocks->Release();
    return bytes;
}

using CBlocks = CRawEncoder_Impl::CBlockReadStream_Impl;

CBlocks::CBlockReadStream_Impl(IConstFormatSoundStream* source, std::uint32_t frameBytes,
                               tavu::P<tavu::IMemoryManager> memory)
    : source_(source), memory_(std::move(memory)), blockSize_(frameBytes)
{
    source_->AddRef();
    sizeInBytes_ = source_->GetSize();
    blockCount_ = sizeInBytes_ / blockSize_;
}

CBlocks::~CBlockReadStream_Impl()
{
    source_->Release();
}

bool CBlocks::Rewind()
{
    position_ = 0;
    bool rewound = source_->Rewind();
    failed_ = !rewound;
    return rewound;
}

std::uint64_t CBlocks::Read(void* buffer, std::uint64_t blocks)
{
    auto* out = static_cast<unsigned char*>(buffer);
    const std::uint64_t want = blocks * blockSize_;
    std::uint64_t got = 0;
    while (got < want) {
        std::uint32_t ask = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(want - got, std::numeric_limits<std::uint32_t>::max()));
        std::uint32_t n = 0;
        if (!source_->Read(out + got, ask, &n, nullptr)) {
            failed_ = true;
            return 0;
        }
        got += std::min(n, ask);
        if (got == want || source_->IsEnd() || source_->HasFailed())
            break;
    }
    if (source_->HasFailed()) {
        failed_ = true;
        return 0;
    }
    position_ += got / blockSize_;
    return got;
}

bool CBlocks::Skip(std::uint64_t blocks)
{
    if (!memory_ || kSkipStep * blockSize_ > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return false;
    tavu::P<tavu::IMemoryBlock> scratch;
    try {
        scratch = memory_->allocate(static_cast<std::int32_t>(kSkipStep * blockSize_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint64_t remaining = blocks;
    while (remaining > 0) {
        std::uint64_t step = std::min(remaining, kSkipStep);
        if (Read(scratch->getData(), step) != step * blockSize_)
            break;
        remaining -= step;
    }
    return remaining == 0;
}

bool CBlocks::IsEOF()
{
    return source_->IsEnd();
}

bool CBlocks::HasFailed()
{
    return source_->HasFailed() || failed_;
}

bool CBlocks::IsReadable()
{
    return source_->IsValid();
}

} // namespace orbx
