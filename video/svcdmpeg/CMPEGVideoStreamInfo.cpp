#include "video/svcdmpeg/CMPEGVideoStreamInfo.h"

#include "fs/svcdmpeg/CPacketInfo.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

#include <cmath>

namespace svcdmpeg {

namespace {

// Pel aspect ratios of the two video-CD picture sizes (ISO 11172-2: 525 and 625 lines).
constexpr double NtscPelAspect = 1.095;
constexpr double PalPelAspect = 0.9157;
constexpr double VcdMaxBitRate = 1160;  // kbit/s
constexpr double SvcdMaxBitRate = 2600;

bool Size(const CVideoFields& v, std::uint32_t w, std::uint32_t h)
{
    return v.width == w && v.height == h;
}

} // namespace

void CMPEGVideoStreamInfo::Check(TargetProblems& result, std::int32_t n, const CPacketInfo& rec)
{
    mask &= rec.flags;
    result = TargetProblems{};
    if (n == 0 && !rec.systemHeader) {
        Lose(flags::BothStructures);
        result.AddVideoCDsAndSuper(problem::VideoLayout);
    }
    if (!rec.IsParsedVideo())
        return;
    const CVideoFields& v = rec.stream.video;
    if (initialised) {
        if (v.aspect != aspect || v.frameRate != frameRate || v.bitRate != bitRate ||
            v.width != width || v.height != height) {
            Lose(flags::VcdAndSvcd);
            result.AddVideoCDsAndSuper(problem::VideoLayout);
        }
        if (rec.systemHeader) {
            Lose(flags::VcdStructure);
            result.AddVideoCDs(problem::VideoLayout);
        }
        return;
    }
    First(result, n, rec);
}

// The stream's first parsed picture data fixes its format.
void CMPEGVideoStreamInfo::First(TargetProblems& result, std::int32_t n, const CPacketInfo& rec)
{
    initialised = 1;
    // A video CD opens the stream with a system-header pack, a super video CD with the
    // picture data itself.
    if (n != 1) {
        Lose(flags::VcdStructure);
        result.AddVideoCDs(problem::VideoLayout);
    }
    if (n != 0) {
        Lose(flags::SvcdStructure);
        result.bits[TargetSuperVideoCD] |= problem::VideoLayout;
    }
    const CVideoFields& v = rec.stream.video;
    aspect = v.aspect;
    frameRate = v.frameRate;
    bitRate = v.bitRate;
    width = v.width;
    height = v.height;

    if ((Size(v, 352, 240) && std::fabs(aspect - NtscPelAspect) > 0.001) ||
        (Size(v, 352, 288) && std::fabs(aspect - PalPelAspect) > 0.001)) {
        Lose(flags::VcdAligned);
        result.AddVideoCDs(problem::PixelAspect);
    }

    const bool svcdWidth = width == 480 || width == 704;
    if (!(svcdWidth && height == 480))
        Lose(flags::SvcdNtscSize);
    if (!(svcdWidth && height == 576))
        Lose(flags::SvcdPalSize);
    if (!(svcdWidth && (height == 480 || height == 576)))
        result.bits[TargetSuperVideoCD] |= problem::PictureSize;
    const bool vcdNtsc = Size(v, 352, 240) || Size(v, 704, 480);
    const bool vcdPal = Size(v, 352, 288) || Size(v, 704, 576);
    if (!vcdNtsc)
        Lose(flags::VcdNtscSize);
    if (!vcdPal)
        Lose(flags::VcdPalSize);
    if (!vcdNtsc && !vcdPal)
        result.AddVideoCDs(problem::PictureSize);

    // A variable rate (-1) passes.
    if (bitRate >= VcdMaxBitRate)
        result.AddVideoCDs(problem::VideoBitRate);
    if (bitRate >= SvcdMaxBitRate)
        result.bits[TargetSuperVideoCD] |= problem::VideoBitRate;

    if (((mask & flags::SvcdPalSize) && std::fabs(frameRate - 25) > 0.1) ||
        ((mask & flags::SvcdNtscSize) && std::fabs(frameRate - 29.97) > 0.001)) {
        Lose(flags::SvcdStructure);
        result.bits[TargetSuperVideoCD] |= problem::FrameRate;
    }
    if (((mask & flags::VcdPalSize) && std::fabs(frameRate - 25) > 0.1) ||
        ((mask & flags::VcdNtscSize) && std::fabs(frameRate - 29.97) > 0.001 &&
         std::fabs(frameRate - 23.976) > 0.0001)) {
        Lose(flags::VcdStructure);
        result.AddVideoCDs(problem::FrameRate);
    }
    if (rec.systemHeader) {
        Lose(flags::BothStructures);
        result.AddVideoCDs(problem::VideoLayout);
    }
}

} // namespace svcdmpeg
