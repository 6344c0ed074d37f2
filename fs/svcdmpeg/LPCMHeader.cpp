// The audio header of a DVD LPCM private-stream-1 packet: behind the sub-stream id, the
// frame count and the first-access-unit pointer come the sample rate, channel count and
// dynamic-range flag. A format is trusted once three packets in a row agree.
#include "fs/svcdmpeg/CMPEG2PESHeader.h"
#include "fs/svcdmpeg/ElementaryStreamHeaders.h"

namespace svcdmpeg {

namespace {

constexpr double SampleRates[4] = {48, 96, 44.1, 32};
constexpr int EstablishingRun = 3;

} // namespace

void ParseLPCMHeader(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                     CStreamState* state)
{
    CLPCMFields& a = rec->stream.lpcm;
    const CPacketInfo* prev = state->previous;
    bool known = false;
    if (prev && prev->kind == KindAudio && prev->audioType == AudioLPCM) {
        a.established = prev->stream.lpcm.established;
        a.sampleRate = prev->stream.lpcm.sampleRate;
        a.channels = prev->stream.lpcm.channels;
        a.dynamicRangeFlag = prev->stream.lpcm.dynamicRangeFlag;
        known = true;
    } else {
        a.established = 0;
    }
    a.anomalies = 0;

    const CBitReader r(packet, 0, length * 8);
    const CMPEG2PESHeader pes(r);
    if (length < pes.headerLength + 4)
        throw CBitReader::EOS{};
    const CBitReader h(packet, (pes.headerLength + 4) * 8, length * 8);
    const double sampleRate = SampleRates[h.GetBits(10, 2)];
    const std::uint32_t channels = h.GetBits(13, 3) + 1;
    const std::uint8_t flag = std::uint8_t(h.GetBits(16, 1));
    bool invalid = false;
    if (known && (sampleRate != a.sampleRate || channels != a.channels ||
                  flag != a.dynamicRangeFlag)) {
        ++a.anomalies;
        invalid = true;
    }
    if (!a.established) {
        a.sampleRate = sampleRate;
        a.channels = channels;
        a.dynamicRangeFlag = flag;
    }
    state->lpcmRun = invalid ? 0 : state->lpcmRun + 1;
    if (state->lpcmRun >= EstablishingRun)
        a.established = 1;
}

} // namespace svcdmpeg
