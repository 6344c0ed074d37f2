#include "audio/CDAudioStream.h"

#include "audio/AudioManager.h"
#include "audio/CPluginCallback2Feedback.h"
#include "audio/CPluginMan.h"
#include "orbx/IConstFormatSoundStream.h"
#include "orbx/IEncoder.h"
#include "audio/IEqualizerFilter.h"
#include "orbx/INormalizeFilter.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

namespace orbx {

namespace {

constexpr std::int32_t kStatusKind = 6;
constexpr std::uint64_t kLeastBlocks = 300;

Ref<IString> nameString(IManager* manager, const char* text)
{
    return Ref<IString>::adopt(manager->CreateString(text, -1));
}

// The callback pair of the progress object.
SoundProgress callbackOf(CPluginCallback2Feedback* progress)
{
    const SoundProgress* pair = progress->GetCallback();
    return pair ? *pair : SoundProgress{};
}

// The stream made by the filter's slot 6 over current, or null.
Ref<IConstFormatSoundStream> filtered(IFilter* filter, IConstFormatSoundStream* current)
{
    return Ref<IConstFormatSoundStream>::adopt(filter->CreateConstFormatStream(current));
}

} // namespace

IReadStream* CreateCDAudioReadStream(IString* source, std::uint32_t flags, const CDAudioStreamOptions& options,
                                     IStatusDevice* device)
{
    IManager* manager = AudioManager();
    if (!manager)
        return nullptr;
    CPluginMan& plugins = CPluginMan::instance();
    Ref<CPluginCallback2Feedback> progress =
        Ref<CPluginCallback2Feedback>::adopt(new CPluginCallback2Feedback(kStatusKind, 1, device, 1));

    const SoundFormat target = kCDAudioFormat;
    Ref<IConstFormatSoundStream> stream = Ref<IConstFormatSoundStream>::adopt(plugins.CreateConstFormatSoundStream(
        source, &target, (flags & CDAudioStreamFlags::FailOnReadError) ? 1 : 0, progress.get()));
    if (!stream)
        return nullptr;
    Ref<IEncoder> encoder = Ref<IEncoder>::adopt(plugins.FindEncoder(nameString(manager, "RAWENCODER").get()));
    if (!encoder)
        return nullptr;

    if (flags & CDAudioStreamFlags::Equalize) {
        Ref<IFilter> filter = Ref<IFilter>::adopt(plugins.FindFilter(nameString(manager, "Equalizer").get()));
        Ref<IEqualizerFilter> equalizer = filter ? queryAs<IEqualizerFilter>(filter.get(), iid::EqualizerFilter)
                                                 : Ref<IEqualizerFilter>();
        if (equalizer) {
            equalizer->SetEqualizerData(options.equalizerData);
            stream = filtered(equalizer.get(), stream.get());
            if (!stream)
                return nullptr;
        }
    }

    if (flags & CDAudioStreamFlags::Normalize) {
        if (Ref<IFilter> filter = Ref<IFilter>::adopt(plugins.FindFilter(nameString(manager, "NORMALIZE").get()))) {
            // The built-in normaliser answers no 10005 and keeps its own gain rule.
            if (Ref<INormalizeFilter> withTarget = queryAs<INormalizeFilter>(filter.get(), iid::NormalizeFilter))
                withTarget->SetTargetLevel(options.normalizeTarget);
            stream = filtered(filter.get(), stream.get());
            if (!stream)
                return nullptr;
            progress->BeginPass(stream->GetPassCount());
            SoundProgress pair = callbackOf(progress.get());
            for (std::uint32_t pass = 0; pass < stream->GetPassCount(); ++pass) {
                if (!stream->RunPass(pass, pair.context, pair.callback))
                    return nullptr;
                progress->Step();
                if (progress->IsAborted())
                    return nullptr;
            }
        }
    } else {
        progress->BeginPass(1);
    }

    SoundProgress pair = callbackOf(progress.get());
    Ref<IReadStream> encoded = Ref<IReadStream>::adopt(encoder->Encode(stream.get(), pair.context, pair.callback));
    if (!encoded)
        return nullptr;
    Ref<IReadStream> zeros = Ref<IReadStream>::adopt(manager->CreateNullStream(encoded->GetSize(), device));
    if (!zeros)
        return nullptr;
    Ref<IReadStream> protectedStream = Ref<IReadStream>::adopt(manager->CreateBackupOnErrorStream(
        encoded.get(), zeros.get(), (flags & CDAudioStreamFlags::FailOnReadError) ? 1 : 0, device));
    if (!protectedStream || !protectedStream->IsReadable())
        return nullptr;
    return protectedStream.detach();
}

IBlockReadStream* CreateCDAudioBlockStream(IString* source, std::uint32_t flags, const CDAudioStreamOptions& options,
                                           std::uint32_t blockSize, IStatusDevice* device)
{
    if (blockSize == 0)
        return nullptr;
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(CreateCDAudioReadStream(source, flags, options, device));
    return stream ? CDAudioBlocksOf(stream.get(), blockSize, device) : nullptr;
}

IBlockReadStream* CDAudioBlocksOf(IReadStream* stream, std::uint32_t blockSize, IStatusDevice* device)
{
    IManager* manager = AudioManager();
    if (!manager || !stream || blockSize == 0)
        return nullptr;
    const std::uint64_t size = stream->GetSize();
    // 64 bits: at least 300 blocks of a large block size need more than 32.
    std::uint64_t pad = size % blockSize ? blockSize - size % blockSize : 0;
    // A size that whole blocks carry past 64 bits (a plug-in's answer) has no block count.
    if (pad > ~std::uint64_t{0} - size)
        return nullptr;
    const std::uint64_t blocks = (size + pad) / blockSize;
    if (blocks < kLeastBlocks)
        pad += (kLeastBlocks - blocks) * blockSize;
    Ref<IReadStream> padded(stream);
    if (pad > 0) {
        Ref<IReadStream> zeros = Ref<IReadStream>::adopt(manager->CreateNullStream(pad, device));
        if (!zeros)
            return nullptr;
        IReadStream* parts[] = {stream, zeros.get()};
        padded = Ref<IReadStream>::adopt(manager->CreateConcatReadStream(parts, 2, device));
        if (!padded)
            return nullptr;
    }
    return manager->CreateNormal2BlockStream(padded.get(), blockSize, device);
}

} // namespace orbx
