#pragma once
// Linear interpolation of interleaved 16-bit frames of one or two channels, in 16.16 fixed
// point, always to two channels at 44,100 Hz. The fraction of the position carries from one
// chunk to the next, but the last frame of a chunk is never interpolated towards the next
// chunk's first: each chunk stands on its own. Integer arithmetic only.
#include <cstdint>

namespace orbx {

class ResampleLinear16 {
public:
    static constexpr std::uint32_t kOutRate = 44100;
    static constexpr std::uint32_t kOutChannels = 2;
    static constexpr std::uint32_t kMinInRate = 100;

    // Accepts 1 and 2; any other count is refused and the old one kept.
    bool setInChannels(std::uint32_t channels);
    // Accepts 100 to 44,100 Hz; any other rate is refused and the old one kept.
    bool setInRate(std::uint32_t rate);
    std::uint32_t inChannels() const { return inChannels_; }
    std::uint32_t inRate() const { return inRate_; }

    // The next source frames: frames of inChannels() 16-bit samples each, read unaligned.
    void setSource(const void* frames, std::uint32_t count)
    {
        src_ = static_cast<const unsigned char*>(frames);
        srcFrames_ = count;
    }
    // Room for count output frames of two 16-bit samples.
    void setDestination(void* frames, std::uint32_t count)
    {
        dst_ = static_cast<unsigned char*>(frames);
        dstFrames_ = count;
    }

    struct Result {
        std::uint32_t consumed;   // source frames
        std::uint32_t produced;   // output frames
    };
    // Fills the destination from the source until either runs out.
    Result convert();
    // The output frames the whole source gives from the current position, written nowhere;
    // consumes every source frame.
    Result count();

    std::uint32_t phase() const { return phase_; }
    void resetPhase() { phase_ = 0; }

private:
    // (inRate << 16) / outRate, so 65,536 at equal rates.
    std::uint32_t step() const { return (inRate_ << 16) / kOutRate; }
    // Moves the source on by the whole frames of the phase; false when that passes the end
    // of the chunk, whose frames are then all consumed.
    bool advanceWholeFrames();
    void copyFrames();
    void interpolateFrames();

    std::uint32_t inRate_ = kOutRate;
    std::uint32_t inChannels_ = kOutChannels;
    const unsigned char* src_ = nullptr;
    std::uint32_t srcFrames_ = 0;
    unsigned char* dst_ = nullptr;
    std::uint32_t dstFrames_ = 0;
    // High 16 bits whole source frames ahead, low 16 bits the fraction of one.
    std::uint32_t phase_ = 0;
};

} // namespace orbx
