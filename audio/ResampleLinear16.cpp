/*
 * Turns chunks of 16-bit frames into 44,100 Hz stereo, or only counts what they would give. Equal
 * rates are copied; below that, a 16.16 position steps through the source and its fraction weights
 * two neighbouring frames. Both convert() and count() move the source and the phase, so set both
 * again before converting a chunk just counted.
 */
#include "audio/ResampleLinear16.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

inline std::int32_t load16(const unsigned char* p)
{
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void storeFrame(unsigned char* p, std::int32_t left, std::int32_t right)
{
    std::int16_t frame[2] = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(right)};
    std::memcpy(p, frame, 4);
}

} // namespace

bool ResampleLinear16::setInChannels(std::uint32_t channels)
{
    if (channels != 1 && channels != 2)
        return false;
    inChannels_ = channels;
    return true;
}

bool ResampleLinear16::setInRate(std::uint32_t rate)
{
    // The upper bound also keeps step() within 32 bits: 44,100 << 16 is 2,890,137,600.
    if (rate < kMinInRate || rate > kOutRate)
        return false;
    inRate_ = rate;
    return true;
}

bool ResampleLinear16::advanceWholeFrames()
{
    std::uint32_t whole = phase_ >> 16;
    if (whole == 0)
        return true;
    // The excess carries over: with one frame left and phase 0x14000, the next chunk starts at
    // 0x4000.
    if (whole >= srcFrames_) {
        src_ += std::size_t(srcFrames_) * inChannels_ * 2;
        phase_ -= srcFrames_ << 16;
        srcFrames_ = 0;
        return false;
    }
    src_ += std::size_t(whole) * inChannels_ * 2;
    srcFrames_ -= whole;
    phase_ &= 0xFFFF;
    return true;
}

void ResampleLinear16::copyFrames()
{
    std::uint32_t n = std::min(srcFrames_, dstFrames_);
    if (inChannels_ == 2) {
        std::memcpy(dst_, src_, std::size_t(n) * 4);
    } else {
        const unsigned char* s = src_;
        unsigned char* d = dst_;
        for (std::uint32_t i = 0; i < n; ++i, s += 2, d += 4) {
            std::memcpy(d, s, 2);
            std::memcpy(d + 2, s, 2);
        }
    }
    src_ += std::size_t(n) * inChannels_ * 2;
    dst_ += std::size_t(n) * 4;
    srcFrames_ -= n;
    dstFrames_ -= n;
    phase_ = 0;
}

void ResampleLinear16::interpolateFrames()
{
    if (srcFrames_ == 0)
        return;
    const std::uint32_t stride = inChannels_ * 2;
    const std::uint32_t increment = step();
    while (dstFrames_ > 0) {
        if (!advanceWholeFrames())
            return;
        const std::int32_t f = static_cast<std::int32_t>(phase_);
        std::int32_t v[2];
        for (std::uint32_t c = 0; c < inChannels_; ++c) {
            std::int32_t s0 = load16(src_ + 2 * c);
            // The last frame has no successor in the chunk, so it is held rather than read past
            // the end.
            if (f == 0 || srcFrames_ <= 1) {
                v[c] = s0;
            } else {
                std::int32_t s1 = load16(src_ + stride + 2 * c);
                // The weights sum to 65536, so even two samples of -32768 just fit 32 bits; 100
                // and 200 at f = 32768 give 150.
                v[c] = (s0 * (65536 - f) + s1 * f) >> 16;
            }
        }
        storeFrame(dst_, v[0], inChannels_ == 2 ? v[1] : v[0]);
        phase_ += increment;
        dst_ += 4;
        --dstFrames_;
    }
}

ResampleLinear16::Result ResampleLinear16::convert()
{
    const std::uint32_t srcBefore = srcFrames_;
    const std::uint32_t dstBefore = dstFrames_;
    if (inRate_ == kOutRate)
        copyFrames();
    else
        interpolateFrames();
    // A full destination can leave a used frame unconsumed: at 22,050 Hz, one frame with room for
    // two gives {0, 2}, and the phase of 65536 skips it on the next call.
    return {srcBefore - srcFrames_, dstBefore - dstFrames_};
}

ResampleLinear16::Result ResampleLinear16::count()
{
    const std::uint32_t frames = srcFrames_;
    std::uint32_t produced = 0;
    if (frames == 0)
        return {0, 0};
    const std::uint32_t increment = step();
    std::uint32_t left = frames;
    for (;;) {
        std::uint32_t whole = phase_ >> 16;
        if (whole != 0) {
            // Ends as advanceWholeFrames() does, so the carried phase matches a conversion with
            // ample room.
            if (whole >= left) {
                phase_ -= left << 16;
                break;
            }
            left -= whole;
            phase_ &= 0xFFFF;
        }
        ++produced;
        phase_ += increment;
    }
    src_ += std::size_t(frames) * inChannels_ * 2;
    srcFrames_ = 0;
    return {frames, produced};
}

} // namespace orbx
