#pragma once
// A small writer of MPEG program streams for the analyser's tests: pack headers with chosen
// clock and mux rate, system headers, padding, PES packets of both kinds, and the video and
// audio headers inside them, put together byte by byte at test time.
#include <cstdint>
#include <vector>

namespace mpegtest {

using Bytes = std::vector<std::uint8_t>;

// Bits most significant first.
class BitWriter {
public:
    void Put(std::uint64_t value, int bits);
    // Pads with zero bits to a whole byte.
    Bytes Take();

private:
    Bytes bytes_;
    int used_ = 0; // bits used in the last byte
};

void Append(Bytes& to, const Bytes& more);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Zeros(std::size_t n);

// ISO 11172-1 pack header (12 bytes); scr in 90 kHz ticks, mux in 50 byte/s.
Bytes Pack1(std::uint64_t scr, std::uint32_t mux = 3528);
// ISO 13818-1 pack header (14 bytes + stuffing); scr in 27 MHz ticks.
Bytes Pack2(std::uint64_t scr27, std::uint32_t mux = 6972, int stuffing = 0);

struct SysEntry {
    std::uint8_t id;
    bool scale;
    std::uint16_t size;
};
struct SysHeader {
    std::uint32_t rateBound = 3528;
    std::uint8_t audioBound = 0;
    std::uint8_t videoBound = 1;
    bool fixed = false, csps = true, audioLock = true, videoLock = true;
    std::vector<SysEntry> entries;
    int headerLength = -1; // -1: 6 + 3 per entry
};
Bytes SystemHeader(const SysHeader& h);
// A padding packet: its start code, length L and L bytes of 0xFF.
Bytes Padding(int length);

struct Pes1 {
    bool std = true;
    bool stdScale = true;
    std::uint16_t stdSize = 46;
    bool pts = true;
    bool dts = false;
};
Bytes Packet1(std::uint8_t id, const Pes1& pes, const Bytes& payload);
// ISO 13818-1 PES packet with a PTS.
Bytes Packet2(std::uint8_t id, const Bytes& payload);

Bytes SequenceHeader(int width, int height, int aspectCode, int rateCode,
                     std::uint32_t bitRateValue);
Bytes SequenceExtension(int widthExt = 0, int heightExt = 0, int bitRateExt = 0);
Bytes GopHeader(int hours, int minutes, int seconds, int pictures, bool dropFrame = false);
Bytes PictureHeader(int temporalReference, int codingType);

// MPEG-1 layer II frames at 44.1 kHz, stereo: headers with zero bodies, the padding bit set
// where the 44.1 kHz frame grid needs the extra byte.
Bytes MpegAudioFrames(int bitrateIndex, int frames, int mode = 0);
int MpegAudioFrameLength(int bitrateIndex, bool padding);
// An AC-3 sync frame of 2 x words bytes.
Bytes AC3Frame(int fscod, int frmsizecod, int words, int bsid = 8, int acmod = 2);

// A video-CD track: ISO 11172 packs of 2324 bytes at 75 per second, a video and an audio
// system-header pack first, then video and audio packs.
struct VcdTrack {
    int packs = 400;
    int width = 352, height = 288, aspectCode = 8, rateCode = 3;
    std::uint32_t bitRateValue = 2875; // 1150 kbit/s
    int audioBitrateIndex = 11;        // 224 kbit/s
    int videoPacksPerAudioPack = 4;
    int gopEveryVideoPacks = 20;
    Bytes Build() const;
};

// A DVD video object: ISO 13818 packs of 2048 bytes; every navEvery seconds a NAV pack (a
// system header and two private-stream-2 packets), a video pack (the first with an MPEG-2
// sequence header) and, when audio, an MPEG audio pack, all at the NAV pack's clock; one
// last video pack at the clock `seconds`, so that the media packs span exactly that long.
struct DvdStream {
    double seconds = 10.0;
    double navEvery = 0.5;
    int width = 720, height = 576, aspectCode = 3, rateCode = 3;
    bool audio = true;
    Bytes Build() const;
};
constexpr int DvdPackBytes = 2048;

// The sectors of a video CD, one by one.
Bytes VcdVideoSystemSector(std::uint64_t scr);
Bytes VcdAudioSystemSector(std::uint64_t scr);
Bytes VcdVideoSector(std::uint64_t scr, const Bytes& payload); // payload padded to 2299
Bytes VcdAudioSector(std::uint64_t scr, const Bytes& payload); // payload padded to 2279
constexpr int VcdVideoPayload = 2299;
constexpr int VcdAudioPayload = 2279;

// A video-CD track as a RIFF "CDXA" file: each 2324 bytes of payload (the last piece padded
// with zeros) in a raw form-2 sector of sync, header, sub-header twice and 4 bytes of EDC
// space. extraSectorBytes are appended to the "data" chunk after the whole sectors.
Bytes CdxaFile(const Bytes& payload, std::size_t extraSectorBytes = 0);

} // namespace mpegtest
