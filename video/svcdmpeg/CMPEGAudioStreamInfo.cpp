#include "video/svcdmpeg/CMPEGAudioStreamInfo.h"

#include "fs/svcdmpeg/CPacketInfo.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

namespace svcdmpeg {

namespace {

constexpr double VcdBitRate = 224; // kbit/s
constexpr double SvcdMinBitRate = 32;
constexpr double SvcdMaxBitRate = 384;
constexpr std::uint32_t SingleChannel = 3;
constexpr std::uint32_t FormatChange = flags::VcdAndSvcd | flags::DvdVideo;

} // namespace

void CMPEGAudioStreamInfo::Check(TargetProblems& result, std::int32_t n, const CPacketInfo& rec)
{
    mask &= rec.flags;
    result = TargetProblems{};
    if (n == 0 && !rec.systemHeader) {
        Lose(flags::VcdStructure);
        result.AddVideoCDs(problem::AudioLayout);
    }
    if (rec.audioType != AudioMPEG || !rec.stream.mpeg.established)
        return;
    const CMPEGAudioFields& a = rec.stream.mpeg;
    if (!initialised) {
        initialised = 1;
        sampleRate = a.sampleRate;
        bitRate = a.bitRate;
        layer = a.layer;
        mode = a.mode;
        if (layer != 2) {
            Lose(flags::VcdAndSvcd);
            result.AddVideoCDsAndSuper(problem::AudioLayout);
        }
        if (bitRate != VcdBitRate) {
            Lose(flags::Vcd);
            result.AddVideoCDs(problem::AudioBitRate);
        }
        if (bitRate < SvcdMinBitRate || bitRate > SvcdMaxBitRate) {
            Lose(flags::SuperVideoCD);
            result.bits[TargetSuperVideoCD] |= problem::AudioBitRate;
        }
        if (mode == SingleChannel) {
            Lose(flags::VcdAndSvcd);
            result.AddVideoCDsAndSuper(problem::AudioLayout);
        }
    } else if (a.sampleRate != sampleRate || a.bitRate != bitRate || a.layer != layer ||
               a.mode != mode) {
        Lose(FormatChange);
        result.AddAll(problem::AudioLayout);
    }
    if (rec.systemHeader) {
        Lose(flags::VcdStructure);
        result.AddVideoCDs(problem::AudioLayout);
    }
}

} // namespace svcdmpeg
