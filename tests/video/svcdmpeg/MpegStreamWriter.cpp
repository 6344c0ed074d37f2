/*
 * Builds test streams from the bits up: BitWriter packs header fields into bytes, the header
 * functions turn those into packs, system headers and packets, and the sector functions join these
 * to a fixed pack size. The two Build methods then string packs together while advancing the
 * clock, and CdxaFile wraps finished payload in raw sectors. The functions share no mutable state;
 * each returns its own buffer. Payload sizes are chosen so that the headers and the payload fill a
 * pack exactly, so a change to a header's length must be matched there.
 */
#include "MpegStreamWriter.h"

#include <algorithm>
#include <cstdlib>

namespace mpegtest {

// Writes the low `bits` bits of value, highest first, and ignores those above. Put(1, 2) on an
// empty writer gives the byte 0x40.
void BitWriter::Put(std::uint64_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        // used_ is 0 both before the first bit and after a full byte; in either case the next bit
        // needs a new byte.
        if (used_ == 0)
            bytes_.push_back(0);
        if (value >> i & 1)
            bytes_.back() |= std::uint8_t(0x80 >> used_);
        used_ = (used_ + 1) & 7;
    }
}

Bytes BitWriter::Take()
{
    // The next Put must start a new byte, as the move leaves bytes_ empty and back() would have
    // nothing to refer to.
    used_ = 0;
    return std::move(bytes_);
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        Append(out, p);
    return out;
}

Bytes Zeros(std::size_t n)
{
    // The parentheses matter: braces would make a list of two bytes, n and 0.
    return Bytes(n, 0);
}

namespace {

void StartCode(BitWriter& w, std::uint8_t code)
{
    w.Put(0x000001, 24);
    w.Put(code, 8);
}

// Splits a 33-bit time into 3, 15 and 15 bits, each followed by a marker bit, which with the
// prefix makes 5 bytes. Prefix 2 and time 3600 give 21 00 01 1C 21 in hex.
void TimeStamp(BitWriter& w, unsigned prefix, std::uint64_t t)
{
    w.Put(prefix, 4);
    w.Put(t >> 30 & 7, 3);
    w.Put(1, 1);
    w.Put(t >> 15 & 0x7FFF, 15);
    w.Put(1, 1);
    w.Put(t & 0x7FFF, 15);
    w.Put(1, 1);
}

} // namespace

Bytes Pack1(std::uint64_t scr, std::uint32_t mux)
{
    BitWriter w;
    StartCode(w, 0xBA);
    TimeStamp(w, 0x2, scr);
    w.Put(1, 1);
    w.Put(mux, 22);
    w.Put(1, 1);
    return w.Take();
}

Bytes Pack2(std::uint64_t scr27, std::uint32_t mux, int stuffing)
{
    // The 27 MHz clock is stored as a 90 kHz base and a remainder of 0 to 299, which fits the 9
    // bits: 27000000 gives base 90000 and remainder 0.
    const std::uint64_t base = scr27 / 300, ext = scr27 % 300;
    BitWriter w;
    StartCode(w, 0xBA);
    w.Put(1, 2);
    w.Put(base >> 30 & 7, 3);
    w.Put(1, 1);
    w.Put(base >> 15 & 0x7FFF, 15);
    w.Put(1, 1);
    w.Put(base & 0x7FFF, 15);
    w.Put(1, 1);
    w.Put(ext, 9);
    w.Put(1, 1);
    w.Put(mux, 22);
    w.Put(3, 2);
    w.Put(0x1F, 5);
    // Only 3 bits hold the count, while the insert below uses the full value, so stuffing must lie
    // between 0 and 7.
    w.Put(std::uint64_t(stuffing), 3);
    Bytes b = w.Take();
    b.insert(b.end(), std::size_t(stuffing), 0xFF);
    return b;
}

Bytes SystemHeader(const SysHeader& h)
{
    // Six fixed bytes follow the length field, then three per entry, so four entries give 18. A
    // headerLength of 0 or more replaces this, which lets a test state a length that does not fit
    // the entries.
    const int length = h.headerLength >= 0 ? h.headerLength : 6 + 3 * int(h.entries.size());
    BitWriter w;
    StartCode(w, 0xBB);
    w.Put(std::uint64_t(length), 16);
    w.Put(1, 1);
    w.Put(h.rateBound, 22);
    w.Put(1, 1);
    w.Put(h.audioBound, 6);
    w.Put(h.fixed, 1);
    w.Put(h.csps, 1);
    w.Put(h.audioLock, 1);
    w.Put(h.videoLock, 1);
    w.Put(1, 1);
    w.Put(h.videoBound, 5);
    w.Put(0xFF, 8);
    for (const SysEntry& e : h.entries) {
        w.Put(e.id, 8);
        w.Put(3, 2);
        w.Put(e.scale, 1);
        w.Put(e.size, 13);
    }
    Bytes b = w.Take();
    b.resize(std::size_t(6 + length), 0); // a header_length that claims more holds zeros
    return b;
}

Bytes Padding(int length)
{
    Bytes b = {0, 0, 1, 0xBE, std::uint8_t(length >> 8), std::uint8_t(length)};
    b.insert(b.end(), std::size_t(length), 0xFF);
    return b;
}

Bytes Packet1(std::uint8_t id, const Pes1& pes, const Bytes& payload)
{
    BitWriter w;
    if (pes.std) {
        w.Put(1, 2);
        w.Put(pes.stdScale, 1);
        w.Put(pes.stdSize, 13);
    }
    // A DTS is written only together with a PTS; dts alone ends in the single 0x0F byte, like a
    // packet with no time stamps.
    if (pes.pts && pes.dts) {
        TimeStamp(w, 0x3, 3600);
        TimeStamp(w, 0x1, 3600);
    } else if (pes.pts) {
        TimeStamp(w, 0x2, 3600);
    } else {
        w.Put(0x0F, 8);
    }
    Bytes head = w.Take();
    // The length counts what follows the length field. With the default Pes1 the head has 7 bytes,
    // 2 for the buffer fields and 5 for the PTS.
    const std::size_t length = head.size() + payload.size();
    Bytes b = {0, 0, 1, id, std::uint8_t(length >> 8), std::uint8_t(length)};
    Append(b, head);
    Append(b, payload);
    return b;
}

Bytes Packet2(std::uint8_t id, const Bytes& payload)
{
    BitWriter w;
    w.Put(0x81, 8);
    w.Put(0x80, 8);
    // The 5 is the size of the header data that follows, exactly the PTS. A further optional field
    // would have to raise it.
    w.Put(5, 8);
    TimeStamp(w, 0x2, 3600);
    Bytes head = w.Take();
    const std::size_t length = head.size() + payload.size();
    Bytes b = {0, 0, 1, id, std::uint8_t(length >> 8), std::uint8_t(length)};
    Append(b, head);
    Append(b, payload);
    return b;
}

Bytes SequenceHeader(int width, int height, int aspectCode, int rateCode,
                     std::uint32_t bitRateValue)
{
    BitWriter w;
    StartCode(w, 0xB3);
    w.Put(std::uint64_t(width) & 0xFFF, 12);
    w.Put(std::uint64_t(height) & 0xFFF, 12);
    w.Put(std::uint64_t(aspectCode), 4);
    w.Put(std::uint64_t(rateCode), 4);
    // Width, height and bit rate lose their upper bits here; SequenceExtension carries those. The
    // bit rate counts units of 400 bit/s, so 2875 is 1150 kbit/s.
    w.Put(bitRateValue & 0x3FFFF, 18);
    w.Put(1, 1);
    w.Put(20, 10); // vbv_buffer_size
    w.Put(0, 1);   // constrained_parameters_flag
    w.Put(0, 1);   // no intra matrix
    w.Put(0, 1);   // no non-intra matrix
    return w.Take();
}

Bytes SequenceExtension(int widthExt, int heightExt, int bitRateExt)
{
    BitWriter w;
    StartCode(w, 0xB5);
    w.Put(1, 4);    // sequence extension
    w.Put(0x48, 8); // main profile, main level
    w.Put(0, 1);
    w.Put(1, 2);    // 4:2:0
    // These two bits stand above the 12 in the sequence header, so widthExt 1 adds 4096 to the
    // width.
    w.Put(std::uint64_t(widthExt), 2);
    w.Put(std::uint64_t(heightExt), 2);
    w.Put(std::uint64_t(bitRateExt), 12);
    w.Put(1, 1);
    w.Put(0, 8);
    w.Put(0, 1);
    w.Put(0, 2);
    w.Put(0, 5);
    return w.Take();
}

Bytes GopHeader(int hours, int minutes, int seconds, int pictures, bool dropFrame)
{
    BitWriter w;
    StartCode(w, 0xB8);
    w.Put(dropFrame, 1);
    w.Put(std::uint64_t(hours), 5);
    w.Put(std::uint64_t(minutes), 6);
    w.Put(1, 1);
    w.Put(std::uint64_t(seconds), 6);
    w.Put(std::uint64_t(pictures), 6);
    w.Put(1, 1); // closed_gop
    w.Put(0, 1);
    return w.Take();
}

Bytes PictureHeader(int temporalReference, int codingType)
{
    BitWriter w;
    StartCode(w, 0x00);
    w.Put(std::uint64_t(temporalReference), 10);
    w.Put(std::uint64_t(codingType), 3);
    w.Put(0xFFFF, 16);
    w.Put(0, 1);
    return w.Take();
}

namespace {
constexpr int Layer2Rates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
}

int MpegAudioFrameLength(int bitrateIndex, bool padding)
{
    // Whole bytes of rate x 144 / 44.1, in integers: index 11 is 224 kbit/s, and 322560 / 441
    // gives 731, or 732 with padding.
    return Layer2Rates[bitrateIndex] * 144 * 10 / 441 + (padding ? 1 : 0);
}

Bytes MpegAudioFrames(int bitrateIndex, int frames, int mode)
{
    Bytes out;
    // The exact frame length is rate x 144 / 44.1 bytes; a frame is padded whenever the
    // whole ones fall behind it.
    const long long exact = Layer2Rates[bitrateIndex] * 1440LL; // x 1/441 bytes
    // The fraction of a byte still owed, in 1/441ths. At 224 kbit/s each frame adds 189, so the
    // sums run 189, 378, 567 and the third frame is the first to be padded, leaving 126.
    long long owed = 0;
    for (int k = 0; k < frames; ++k) {
        owed += exact % 441;
        const bool padding = owed >= 441;
        if (padding)
            owed -= 441;
        const int length = MpegAudioFrameLength(bitrateIndex, padding);
        const std::size_t at = out.size();
        out.resize(at + std::size_t(length), 0);
        out[at] = 0xFF;
        out[at + 1] = 0xFD; // MPEG-1, layer II, no CRC
        out[at + 2] = std::uint8_t(bitrateIndex << 4 | (padding ? 2 : 0));
        out[at + 3] = std::uint8_t(mode << 6 | 0x04);
    }
    return out;
}

Bytes AC3Frame(int fscod, int frmsizecod, int words, int bsid, int acmod)
{
    // words must be at least 4, as b[6] is written. frmsizecod is not compared with words, so the
    // caller has to keep the two in step.
    Bytes b(std::size_t(2 * words), 0);
    b[0] = 0x0B;
    b[1] = 0x77;
    b[4] = std::uint8_t(fscod << 6 | frmsizecod);
    b[5] = std::uint8_t(bsid << 3);
    b[6] = std::uint8_t(acmod << 5);
    return b;
}

namespace {

Bytes Fit(const Bytes& payload, int size)
{
    Bytes b = payload;
    b.resize(std::size_t(size), 0);
    return b;
}

} // namespace

Bytes VcdVideoSystemSector(std::uint64_t scr)
{
    SysHeader h;
    h.audioBound = 0;
    h.videoBound = 1;
    h.entries = {{0xE0, true, 46}};
    // 12 bytes of pack header, 15 of system header and 6 + 2291 of padding make 2324.
    return Concat({Pack1(scr), SystemHeader(h), Padding(2291)});
}

Bytes VcdAudioSystemSector(std::uint64_t scr)
{
    SysHeader h;
    h.audioBound = 1;
    h.videoBound = 0;
    h.entries = {{0xC0, false, 32}};
    return Concat({Pack1(scr), SystemHeader(h), Padding(2271), Zeros(20)});
}

Bytes VcdVideoSector(std::uint64_t scr, const Bytes& payload)
{
    return Concat({Pack1(scr), Packet1(0xE0, Pes1{}, Fit(payload, VcdVideoPayload))});
}

Bytes VcdAudioSector(std::uint64_t scr, const Bytes& payload)
{
    Pes1 pes;
    pes.stdScale = false;
    pes.stdSize = 32;
    // The packet ends 20 bytes before the sector does: 12 + 6 + 7 + 2279 + 20 = 2324. That is why
    // VcdAudioPayload is 20 less than VcdVideoPayload.
    return Concat({Pack1(scr), Packet1(0xC0, pes, Fit(payload, VcdAudioPayload)), Zeros(20)});
}

Bytes VcdTrack::Build() const
{
    // Rounded up generously so that the sound does not run out: 400 packs with one audio pack in
    // five give 82 here, more than the loop writes.
    const int audioPacks = packs / (videoPacksPerAudioPack + 1) + 2;
    const int frames = audioPacks * VcdAudioPayload / MpegAudioFrameLength(audioBitrateIndex, false) + 2;
    const Bytes audio = MpegAudioFrames(audioBitrateIndex, frames);
    std::size_t audioAt = 0;
    Bytes out;
    std::uint64_t scr = 9000;
    out.reserve(std::size_t(packs) * 2324);
    int videoPacks = 0;
    // 1200 ticks of the 90 kHz clock a pack make 75 packs a second. System packs advance the clock
    // too.
    for (int i = 0; i < packs; ++i, scr += 1200) {
        if (i == 0) {
            Append(out, VcdVideoSystemSector(scr));
        } else if (i == 1) {
            // Counted from the first pack after the two system packs: with 4 video packs per audio
            // pack, packs 2 to 5 are video and pack 6 is audio.
            Append(out, VcdAudioSystemSector(scr));
        } else if ((i - 2) % (videoPacksPerAudioPack + 1) == videoPacksPerAudioPack) {
            // Audio is cut by pack size, not by frame, so a frame may begin in one pack and end in
            // the next. Fit fills a short last piece with zeros.
            const std::size_t n = std::min<std::size_t>(VcdAudioPayload, audio.size() - audioAt);
            Append(out, VcdAudioSector(scr, Bytes(audio.begin() + std::ptrdiff_t(audioAt),
                                                  audio.begin() + std::ptrdiff_t(audioAt + n))));
            audioAt += n;
        } else {
            Bytes payload;
            if (videoPacks % gopEveryVideoPacks == 0) {
                // The time code moves one second per group, whatever the pack clock says: video
                // pack 40 opens the group marked 0:00:02.
                const int second = videoPacks / gopEveryVideoPacks;
                payload = Concat({SequenceHeader(width, height, aspectCode, rateCode, bitRateValue),
                                  GopHeader(0, second / 60, second % 60, 0),
                                  PictureHeader(0, 1)});
            } else {
                payload = PictureHeader(videoPacks % gopEveryVideoPacks, 2);
            }
            Append(out, VcdVideoSector(scr, payload));
            ++videoPacks;
        }
    }
    return out;
}

namespace {

Bytes DvdPack(std::uint64_t scr27, std::uint8_t id, const Bytes& payload)
{
    Bytes pes = payload;
    // 14 bytes of pack header and 14 of packet header leave 2020 for the payload. Anything longer
    // is cut.
    pes.resize(DvdPackBytes - 28, 0);
    return Concat({Pack2(scr27, 25200), Packet2(id, pes)});
}

Bytes DvdNavPack(std::uint64_t scr27)
{
    SysHeader h;
    h.rateBound = 25200;
    h.audioBound = 1;
    h.entries = {{0xB9, true, 232}, {0xB8, false, 32}, {0xBD, true, 58}, {0xBF, true, 2}};
    auto privateStream2 = [](int length, std::uint8_t substream) {
        Bytes b = {0, 0, 1, 0xBF, std::uint8_t(length >> 8), std::uint8_t(length), substream};
        // The length includes the substream byte already in place, hence the minus 1. The pack
        // comes to 14 + 24 + 986 + 1024 = 2048 bytes.
        b.resize(b.size() + std::size_t(length) - 1, 0);
        return b;
    };
    return Concat({Pack2(scr27, 25200), SystemHeader(h), privateStream2(980, 0x00), privateStream2(1018, 0x01)});
}

} // namespace

Bytes DvdStream::Build() const
{
    constexpr double Clock = 27000000.0;
    // Rounds up, but stays just short of adding 1 so that a whole quotient is not raised: 10 / 0.5
    // gives 20, while 2.5 gives 3.
    const auto vobus = std::size_t(seconds / navEvery + 0.999999);
    Bytes out;
    out.reserve((vobus * (audio ? 3 : 2) + 1) * DvdPackBytes);
    const Bytes sound = MpegAudioFrames(11, 2);
    for (std::size_t v = 0; v < vobus; ++v) {
        // Worked out from the index each time, so rounding errors do not add up over a long
        // stream.
        const auto scr = std::uint64_t(double(v) * navEvery * Clock + 0.5);
        Append(out, DvdNavPack(scr));
        const Bytes picture = v == 0 ? Concat({SequenceHeader(width, height, aspectCode, rateCode, 20000),
                                               SequenceExtension(), GopHeader(0, 0, 0, 0), PictureHeader(0, 1)})
                                     : PictureHeader(0, 2);
        Append(out, DvdPack(scr, 0xE0, picture));
        if (audio)
            Append(out, DvdPack(scr, 0xC0, sound));
    }
    // The last unit starts before the end, at 9.5 seconds by default; this pack brings the clock
    // to the full length.
    Append(out, DvdPack(std::uint64_t(seconds * Clock + 0.5), 0xE0, PictureHeader(1, 2)));
    return out;
}

Bytes CdxaFile(const Bytes& payload, std::size_t extraSectorBytes)
{
    auto le32 = [](Bytes& to, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            to.push_back(std::uint8_t(v >> (8 * i)));
    };
    Bytes sectors;
    // Rounds up, so a partial last piece gets its own sector and an empty payload gets none.
    const std::size_t count = (payload.size() + 2323) / 2324;
    sectors.reserve(count * 2352 + extraSectorBytes);
    for (std::size_t i = 0; i < count; ++i) {
        // Sector addresses start at 150, two seconds in at 75 sectors a second, so the first
        // header reads 00:02:00. The bcd helper writes 59 as 0x59.
        const std::uint32_t lba = std::uint32_t(i) + 150;
        auto bcd = [](std::uint32_t v) { return std::uint8_t(v / 10 << 4 | v % 10); };
        Append(sectors, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                         bcd(lba / 4500), bcd(lba / 75 % 60), bcd(lba % 75), 0x02,
                         0x01, 0x01, 0x62, 0x0F, 0x01, 0x01, 0x62, 0x0F});
        const std::size_t at = i * 2324;
        const std::size_t n = std::min<std::size_t>(2324, payload.size() - at);
        sectors.insert(sectors.end(), payload.begin() + std::ptrdiff_t(at), payload.begin() + std::ptrdiff_t(at + n));
        // 24 bytes of sync, header and sub-headers, 2324 of payload and these last 4 make 2352.
        Append(sectors, Zeros(2324 - n + 4));
    }
    Append(sectors, Bytes(extraSectorBytes, 0x5A));

    Bytes fmt = {'f', 'm', 't', ' '};
    le32(fmt, 16);
    Append(fmt, Zeros(16));
    Bytes data = {'d', 'a', 't', 'a'};
    le32(data, std::uint32_t(sectors.size()));
    Bytes out = {'R', 'I', 'F', 'F'};
    // Counts all that follows the size field itself, so it is the file size less 8: 4 for "CDXA",
    // 24 for the format chunk, 8 for the data chunk's header, then the sectors.
    le32(out, std::uint32_t(4 + fmt.size() + data.size() + sectors.size()));
    Append(out, {'C', 'D', 'X', 'A'});
    Append(out, fmt);
    Append(out, data);
    Append(out, sectors);
    return out;
}

} // namespace mpegtest
