#include "audio/CEqualizerFilterSoundStream.h"

#include "audio/TonekitModule.h"
#include "tavu/mutex.h"

#include <algorithm>
#include <utility>

namespace orbx {

namespace {

// The module's equaliser; operations 0 and 2 are not used.
using CreateEqualizer = void*(__cdecl*)();
using EqualizerInit = std::int32_t(__attribute__((thiscall)) *)(void*, std::int32_t, std::int32_t, std::int32_t);
using EqualizerProcess = std::int32_t(__attribute__((thiscall)) *)(void*, void*, std::uint32_t);
using EqualizerSetPreset = void(__attribute__((thiscall)) *)(void*, std::int32_t);

} // namespace

CEqualizerFilterSoundStream::CEqualizerFilterSoundStream(IConstFormatSoundStream* source,
                                                         tavu::P<CEqualizerData> data)
    : lock_(tavu::createMutex()), source_(source)
{
    if (auto create = reinterpret_cast<CreateEqualizer>(TonekitModule::entry("createEqualizer")))
        equaliser_ = create();
    if (!source_)
        return;
    source_->AddRef();
    SoundFormat format = source_->format();
    if (!equaliser_)
        return;
    if (TonekitModule::operation<EqualizerInit>(equaliser_, 1)(equaliser_, static_cast<std::int32_t>(format.channels),
                                                               static_cast<std::int32_t>(format.bytesPerSample),
                                                               static_cast<std::int32_t>(format.samplesPerSecond))
        != 0)
        return;
    tavu::MutexLock hold(lock_.get());
    equalizerData_ = std::move(data);
    setPreset(equalizerData_.get());
    unusable_ = false;
}

CEqualizerFilterSoundStream::~CEqualizerFilterSoundStream()
{
    if (source_)
        source_->Release();
}

void CEqualizerFilterSoundStream::setPreset(const CEqualizerData* data)
{
    if (data && data->selectsPreset() && equaliser_)
        TonekitModule::operation<EqualizerSetPreset>(equaliser_, 4)(equaliser_, data->preset());
}

bool CEqualizerFilterSoundStream::Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                                       SoundFormat* format)
{
    std::uint32_t got = 0;
    std::uint32_t* read = bytesRead ? bytesRead : &got;
    tavu::MutexLock hold(lock_.get());
    if (unusable_ || !source_->Read(buffer, size, read, format)) {
        *read = 0;
        return false;
    }
    if (!equalizerData_ || !buffer)
        return true;
    // A source that claims more than it was given cannot make the equaliser work past the
    // caller's buffer.
    std::uint32_t bytes = std::min(*read, size);
    return TonekitModule::operation<EqualizerProcess>(equaliser_, 3)(equaliser_, buffer, bytes) == 0;
}

bool CEqualizerFilterSoundStream::Skip(std::uint32_t* bytesSkipped, SoundFormat* format)
{
    tavu::MutexLock hold(lock_.get());
    if (unusable_) {
        if (bytesSkipped)
            *bytesSkipped = 0;
        return false;
    }
    return source_->Skip(bytesSkipped, format);
}

bool CEqualizerFilterSoundStream::Rewind()
{
    return !unusable_ && source_->Rewind();
}

// Without a source there is nothing to pass on to: the answers of an empty stream.
std::uint64_t CEqualizerFilterSoundStream::GetDurationMs()
{
    return source_ ? source_->GetDurationMs() : 0;
}

std::uint64_t CEqualizerFilterSoundStream::GetSize()
{
    return source_ ? source_->GetSize() : 0;
}

bool CEqualizerFilterSoundStream::Prepare(void* context, SoundProgressCallback progress)
{
    return source_ && source_->Prepare(context, progress);
}

bool CEqualizerFilterSoundStream::RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress)
{
    return source_ && source_->RunPass(pass, context, progress);
}

std::uint32_t CEqualizerFilterSoundStream::GetPassCount()
{
    return source_ ? source_->GetPassCount() : 0;
}

bool CEqualizerFilterSoundStream::IsEnd()
{
    return !source_ || source_->IsEnd();
}

bool CEqualizerFilterSoundStream::HasFailed()
{
    return unusable_ || source_->HasFailed();
}

bool CEqualizerFilterSoundStream::IsValid()
{
    return source_ && source_->IsValid();
}

SoundFormat* CEqualizerFilterSoundStream::GetFormat(SoundFormat* result)
{
    *result = source_ ? source_->format() : SoundFormat{};
    return result;
}

void CEqualizerFilterSoundStream::SetEqualizerData(tavu::P<CEqualizerData> data)
{
    tavu::MutexLock hold(lock_.get());
    equalizerData_ = std::move(data);
    setPreset(equalizerData_.get());
}

tavu::P<CEqualizerData> CEqualizerFilterSoundStream::GetEqualizerData()
{
    // The copy takes its reference under the lock that a replacement holds while it lets the
    // old data go.
    tavu::MutexLock hold(lock_.get());
    return equalizerData_;
}

} // namespace orbx
