// ISO 11172-3 2.4.2.3 and ISO 13818-3 2.4.2.3 audio frame headers, found by a sliding window
// over the payload. A format is trusted once three headers in a row agree.
#include "fs/svcdmpeg/CMPEG1PESHeader.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/ElementaryStreamHeaders.h"

namespace svcdmpeg {

namespace {

constexpr std::int32_t VcdAudioPacketLength = 2286;
// The STD buffer bound of a video-CD audio packet, in units of 128 bytes. The system header
// of a video CD lists 32 (4 KiB); 31 is accepted as well.
constexpr std::uint32_t VcdAudioBufferSize = 32;
constexpr std::uint32_t VcdAudioBufferSizeOld = 31;
constexpr int EstablishingRun = 3;

// Layer by the two layer bits 00, 01, 10, 11.
constexpr std::uint32_t Layers[4] = {0, 3, 2, 1};
// kHz by sampling_frequency + 4 x ID.
constexpr double SampleRates[8] = {22.05, 24, 16, 0, 44.1, 48, 32, 0};
// kbit/s by bitrate_index: ISO 11172-3 Table 3-B.2 ...
constexpr double BitRates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
// ... and ISO 13818-3 Table B.1 for the low sampling frequencies (layers II and III alike).
constexpr double LowBitRates[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

double BitRate(std::uint32_t id, std::uint32_t layer, std::uint32_t index)
{
    if (layer == 0)
        return 0;
    if (id)
        return BitRates[layer - 1][index];
    return LowBitRates[layer == 1 ? 0 : 1][index];
}

} // namespace

void ParseMPEGAudioHeaders(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                           CStreamState* state)
{
    CMPEGAudioFields& a = rec->stream.mpeg;
    const CPacketInfo* prev = state->previous;
    bool known = false;
    if (prev && prev->kind == KindAudio && prev->audioType == AudioMPEG) {
        a.established = prev->stream.mpeg.established;
        a.layer = prev->stream.mpeg.layer;
        a.sampleRate = prev->stream.mpeg.sampleRate;
        a.mode = prev->stream.mpeg.mode;
        a.bitRate = prev->stream.mpeg.bitRate;
        known = true;
    } else {
        a.established = 0;
    }
    a.anomalies = 0;

    const CBitReader r(packet, 0, length * 8);
    const CMPEG1PESHeader pes(r);
    if (r.GetBits(24, 8) != 0xC0)
        rec->flags &= ~flags::Vcd;
    if (pes.stdScalePosition >= 0) {
        const std::uint32_t size = r.GetBits(pes.stdScalePosition + 1, 13);
        if ((size != VcdAudioBufferSize && size != VcdAudioBufferSizeOld) ||
            r.Bit(pes.stdScalePosition))
            rec->flags &= ~flags::VcdStructure;
    }
    if (pes.dtsPosition >= 0 || std::int32_t(r.GetBits(32, 16)) != VcdAudioPacketLength)
        rec->flags &= ~flags::VcdStructure;

    bool found = false;
    std::uint32_t& w = state->mpegWindow;
    for (std::int32_t i = pes.headerLength; i < length; ++i) {
        w = w << 8 | packet[i];
        if ((w >> 20) != 0xFFF)
            continue;
        found = true;
        const std::uint32_t id = w >> 19 & 1;
        const std::uint32_t layer = Layers[w >> 17 & 3];
        const double bitRate = BitRate(id, layer, w >> 12 & 15);
        const double sampleRate = SampleRates[(w >> 10 & 3) + 4 * id];
        const bool padding = w >> 9 & 1;
        const std::uint32_t mode = w >> 6 & 3;
        const bool invalid = layer == 0 || sampleRate == 0 || bitRate == 0 ||
                             (known && (layer != a.layer || sampleRate != a.sampleRate ||
                                        mode != a.mode || bitRate != a.bitRate));
        if (invalid)
            ++a.anomalies;
        if (!a.established) {
            a.layer = layer;
            a.sampleRate = sampleRate;
            a.mode = mode;
            a.bitRate = bitRate;
        }
        state->mpegRun = invalid ? 0 : state->mpegRun + 1;
        if (state->mpegRun >= EstablishingRun)
            a.established = 1;
        known = true;
        w = 0;
        if (sampleRate == 0)
            continue;
        std::int64_t frame;
        if (layer == 1) {
            frame = 4 * (std::int64_t(bitRate * 12 / sampleRate) +
                         (padding && sampleRate == 44.1 ? 1 : 0));
        } else {
            const double rate = id ? sampleRate : sampleRate * 2;
            frame = std::int64_t(bitRate * 144 / rate) + (padding ? 1 : 0);
        }
        // The window held the frame's first four bytes: go on at the next frame's first byte.
        if (frame >= 4)
            i = std::int32_t(std::min<std::int64_t>(i - 3 + frame, length)) - 1;
    }
    if (!found && !known) {
        a.layer = 0;
        a.sampleRate = 0;
        a.mode = 0;
        a.bitRate = 0;
    }
}

} // namespace svcdmpeg
