// ATSC A/52 5.3 sync frames (syncinfo and the start of bsi) inside DVD private-stream-1
// packets. A format is trusted once two frames in a row agree.
#include "fs/svcdmpeg/CMPEG2PESHeader.h"
#include "fs/svcdmpeg/ElementaryStreamHeaders.h"

#include <algorithm>

namespace svcdmpeg {

namespace {

constexpr std::uint32_t SyncWord = 0x0B77;
constexpr std::uint32_t MaxBsid = 8;
constexpr int EstablishingRun = 2;

constexpr double SampleRates[4] = {48, 44.1, 32, -1};
// Full-bandwidth channels by acmod.
constexpr std::uint32_t Channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};

// A/52 Table 5.18: 16-bit words per sync frame by frmsizecod, for 48, 44.1 and 32 kHz.
constexpr std::uint16_t FrameWords[38][3] = {
    {64, 69, 96},       {64, 70, 96},       {80, 87, 120},      {80, 88, 120},
    {96, 104, 144},     {96, 105, 144},     {112, 121, 168},    {112, 122, 168},
    {128, 139, 192},    {128, 140, 192},    {160, 174, 240},    {160, 175, 240},
    {192, 208, 288},    {192, 209, 288},    {224, 243, 336},    {224, 244, 336},
    {256, 278, 384},    {256, 279, 384},    {320, 348, 480},    {320, 349, 480},
    {384, 417, 576},    {384, 418, 576},    {448, 487, 672},    {448, 488, 672},
    {512, 557, 768},    {512, 558, 768},    {640, 696, 960},    {640, 697, 960},
    {768, 835, 1152},   {768, 836, 1152},   {896, 975, 1344},   {896, 976, 1344},
    {1024, 1114, 1536}, {1024, 1115, 1536}, {1152, 1253, 1728}, {1152, 1254, 1728},
    {1280, 1393, 1920}, {1280, 1394, 1920},
};

std::uint32_t FrameSize(std::uint32_t fscod, std::uint32_t frmsizecod)
{
    if (fscod > 2 || frmsizecod >= 38)
        return 0;
    return FrameWords[frmsizecod][fscod];
}

} // namespace

void ParseAC3Headers(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                     CStreamState* state)
{
    CAC3Fields& a = rec->stream.ac3;
    const CPacketInfo* prev = state->previous;
    bool known = false;
    if (prev && prev->kind == KindAudio && prev->audioType == AudioAC3) {
        a.established = prev->stream.ac3.established;
        a.sampleRate = prev->stream.ac3.sampleRate;
        a.channels = prev->stream.ac3.channels;
        known = true;
    } else {
        a.established = 0;
    }
    a.anomalies = 0;

    const CBitReader r(packet, 0, length * 8);
    const CMPEG2PESHeader pes(r);
    bool found = false;
    std::uint64_t& w = state->ac3Window;
    for (std::int32_t i = pes.headerLength + 1; i < length; ++i) {
        w = w << 8 | packet[i];
        if ((w >> 48) != SyncWord)
            continue;
        found = true;
        const std::uint32_t fscod = std::uint32_t(w >> 30 & 3);
        const std::uint32_t size = FrameSize(fscod, std::uint32_t(w >> 24 & 63));
        const std::uint32_t bsid = std::uint32_t(w >> 19 & 31);
        const std::uint32_t channels = Channels[w >> 13 & 7];
        const double sampleRate = SampleRates[fscod];
        const bool invalid = fscod == 3 || size == 0 || sampleRate <= 0 || bsid > MaxBsid ||
                             (known && (sampleRate != a.sampleRate || channels != a.channels));
        if (invalid)
            ++a.anomalies;
        if (!a.established) {
            a.sampleRate = sampleRate;
            a.channels = channels;
        }
        state->ac3Run = invalid ? 0 : state->ac3Run + 1;
        if (state->ac3Run >= EstablishingRun)
            a.established = 1;
        known = true;
        w = 0;
        // The table's words counted as bytes carry the search half way into the frame; the
        // byte search finds the next syncword from there.
        const std::int32_t frameStart = i - 7;
        i = std::max(frameStart + std::int32_t(std::max<std::uint32_t>(size, 1)), i - 6) - 1;
    }
    if (!found && !known) {
        a.sampleRate = 0;
        a.channels = 0;
    }
}

} // namespace svcdmpeg
