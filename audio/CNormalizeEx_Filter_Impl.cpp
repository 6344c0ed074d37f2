#include "audio/CNormalizeEx_Filter_Impl.h"

#include "audio/TonekitModule.h"

#include <algorithm>
#include <new>
#include <optional>

namespace orbx {

namespace {

// The module's analyser; operation 0 is not used.
using AnalyserInit = std::int32_t(__attribute__((thiscall)) *)(void*, std::int32_t, std::int32_t, std::int32_t);
using AnalyserRelease = void(__attribute__((thiscall)) *)(void*);
using AnalyserProcess = std::int32_t(__attribute__((thiscall)) *)(void*, const void*, std::uint32_t);
using AnalyserResult = double(__attribute__((thiscall)) *)(void*);
using CreateAnalyser = void*(__cdecl*)();
using ConvertDelta = double(__stdcall*)(double);

// A new stream over source, or null without memory: nothing is thrown out of a filter's slot.
CNormalizeEx_Filter_Impl::CSoundStream_Impl* newStream(IConstFormatSoundStream* source, double targetLevel)
{
    try {
        return new CNormalizeEx_Filter_Impl::CSoundStream_Impl(source, targetLevel);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

ISoundStream* CNormalizeEx_Filter_Impl::CreateStream(ISoundStream*)
{
    return nullptr;
}

ISoundStream* CNormalizeEx_Filter_Impl::CreateStream(IConstFormatSoundStream* source)
{
    return newStream(source, 0.0);
}

IConstFormatSoundStream* CNormalizeEx_Filter_Impl::CreateConstFormatStream(ISoundStream*)
{
    return nullptr;
}

IConstFormatSoundStream* CNormalizeEx_Filter_Impl::CreateConstFormatStream(IConstFormatSoundStream* source)
{
    return newStream(source, targetLevel_);
}

const char* CNormalizeEx_Filter_Impl::GetName()
{
    return "NORMALIZE";
}

void CNormalizeEx_Filter_Impl::SetTargetLevel(double level)
{
    targetLevel_ = level;
}

double CNormalizeEx_Filter_Impl::GetTargetLevel()
{
    return targetLevel_;
}

bool CNormalizeEx_Filter_Impl::IsAvailable()
{
    return TonekitModule::load();
}

CNormalizeEx_Filter_Impl::CSoundStream_Impl::CSoundStream_Impl(IConstFormatSoundStream* source,
                                                               double targetLevel)
    : CNormalizeSoundStream(source, 67500), targetLevel_(targetLevel)
{
    bool loaded = TonekitModule::load();
    auto create = reinterpret_cast<CreateAnalyser>(TonekitModule::entry("createNormalizeAnalysator"));
    convertDelta_ = TonekitModule::entry("convertDeltaDBValue");
    if (create)
        analyser_ = create();
    if (!loaded || !analyser_ || !convertDelta_)
        failed_ = true;
}

CNormalizeEx_Filter_Impl::CSoundStream_Impl::~CSoundStream_Impl()
{
    if (analyser_)
        TonekitModule::operation<AnalyserRelease>(analyser_, 2)(analyser_);
}

bool CNormalizeEx_Filter_Impl::CSoundStream_Impl::RunPass(std::uint32_t pass, void*, SoundProgressCallback)
{
    if (pass != 0)
        return true;
    // Without the conversion the pass could not set a gain.
    if (!analyser_ || !convertDelta_)
        return false;
    if (TonekitModule::operation<AnalyserInit>(analyser_, 1)(analyser_, static_cast<std::int32_t>(sourceFormat_.channels),
                                              static_cast<std::int32_t>(sourceFormat_.bytesPerSample),
                                              static_cast<std::int32_t>(sourceFormat_.samplesPerSecond)) != 0)
        return false;
    source_->Rewind();
    std::optional<ScratchBlock> scratch;
    try {
        scratch.emplace(kWorkBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto process = TonekitModule::operation<AnalyserProcess>(analyser_, 3);
    while (!source_->IsEnd() && !source_->HasFailed()) {
        std::uint32_t bytes = 0;
        if (!source_->Read(scratch->data(), kWorkBytes, &bytes, nullptr))
            break;
        if (process(analyser_, scratch->data(), std::min(bytes, kWorkBytes)) != 0)
            return false;
    }
    measuredLevel_ = TonekitModule::operation<AnalyserResult>(analyser_, 4)(analyser_);
    double g = reinterpret_cast<ConvertDelta>(convertDelta_)(targetLevel_ - measuredLevel_);
    // Held within 32 bits; Read saturates the samples themselves.
    gain_ = static_cast<std::int32_t>(std::clamp(g, -2147483648.0, 2147483647.0));
    if (source_->HasFailed())
        return false;
    return source_->Rewind();
}

} // namespace orbx
