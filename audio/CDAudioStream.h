#pragma once
// The chain that turns an audio source into CD-audio bytes: decoding and conversion
// (CPluginMan::CreateConstFormatSoundStream), optionally "EQUALIZER" and "NORMALIZE",
// "RAWENCODER", and a backup of zeros behind read errors; and the same cut into blocks. The
// filters and the encoder are the plug-in manager's, shared by the whole process: a chain
// hands its settings to them right before it makes its stream, without a lock, so chains
// built at once on several threads must not rely on each other's settings.
#include "audio/CEqualizerData.h"
#include "tavu/P.h"

#include <cstdint>

namespace orbx {

class IBlockReadStream;
class IReadStream;
class IStatusDevice;
class IString;

struct CDAudioStreamOptions {
    // Handed to the normalising filter through SetTargetLevel.
    double normalizeTarget = 89.0;
    // Handed to the equalising filter through SetEqualizerData; null clears its data.
    tavu::P<CEqualizerData> equalizerData;
};

// Bits of a chain's flags; other bits are ignored.
struct CDAudioStreamFlags {
    static constexpr std::uint32_t Normalize = 1;
    // A read error of the finished stream fails the read instead of going on with silence.
    static constexpr std::uint32_t FailOnReadError = 2;
    static constexpr std::uint32_t Equalize = 4;
};

// CD audio (16-bit little-endian stereo at 44,100 Hz, left first) of the source, with one
// reference, or null when any step fails; everything made on the way is released then.
// device (null: the defaults of the parts called) receives progress of status kind 6 and
// the messages of the backup. A missing equaliser or normaliser leaves its step out.
IReadStream* CreateCDAudioReadStream(IString* source, std::uint32_t flags, const CDAudioStreamOptions& options,
                                     IStatusDevice* device);
// The same padded with zeros to whole blocks, and to at least 300 of them, as blocks of
// blockSize bytes (not 0).
IBlockReadStream* CreateCDAudioBlockStream(IString* source, std::uint32_t flags, const CDAudioStreamOptions& options,
                                           std::uint32_t blockSize, IStatusDevice* device);
// The padding step of CreateCDAudioBlockStream: stream (referenced, not adopted) followed by
// zeros up to whole blocks and at least 300 of them, as blocks of blockSize bytes.
IBlockReadStream* CDAudioBlocksOf(IReadStream* stream, std::uint32_t blockSize, IStatusDevice* device);

} // namespace orbx
