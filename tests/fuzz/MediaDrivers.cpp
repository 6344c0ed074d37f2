// The readers of media files: MPEG program streams, DVD-video IFO headers, video-CD track
// files, WAV files through the WAV plug-in, and the disc URL grammar.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "../video/DVDVideoTestSupport.h"
#include "../video/svcdmpeg/MpegStreamWriter.h"

#include "orbx/ISoundStream.h"
#include "orbx/IDecoder.h"
#include "orbx/Ref.h"
#include "stream/CBaseDiscURLParser.h"
#include "stream/CEmbObjURLParser.h"
#include "stream/CMMCDiscURLParser.h"
#include "stream/CBufferReadStream.h"
#include "fs/IDVDVideoFolderLayout.h"
#include "video/VideoCDTrackPayload.h"
#include "orbx/VideoExports.h"
#include "fs/svcdmpeg/CPacketReader.h"
#include "fs/svcdmpeg/CStreamTable.h"

#include <windows.h>

#include <string>

namespace fuzz {

namespace {

// The Ref takes over the new stream's reference, so a temporary such as bufferStream(vmg).get()
// lasts until the call that uses it returns.
orbx::Ref<orbx::IReadStream> bufferStream(const Bytes& b)
{
    return orbx::Ref<orbx::IReadStream>::adopt(
        new orbx::CBufferReadStream(nullptr, b.data(), std::uint32_t(b.size()), nullptr));
}

std::vector<Bytes> mpegSeeds()
{
    using namespace mpegtest;
    // The same video data goes into both seeds, once wrapped in sectors and once in packs and
    // packets.
    Bytes video = Concat({SequenceHeader(352, 240, 1, 4, 2900), GopHeader(0, 0, 0, 0), PictureHeader(0, 1), Zeros(64)});
    Bytes vcd = Concat({VcdVideoSystemSector(0), VcdAudioSystemSector(3600), VcdVideoSector(7200, video),
                        VcdAudioSector(10800, MpegAudioFrames(11, 2))});
    Bytes mpeg2 = Concat({Pack2(0, 6972, 3), Packet2(0xE0, video), Pack2(27000), Packet2(0xBD, AC3Frame(0, 8, 10)),
                          Pack2(54000), Padding(40)});
    return {vcd, mpeg2};
}

Outcome feedMpeg(const Bytes& input)
{
    auto stream = bufferStream(input);
    svcdmpeg::CStreamTable table;
    svcdmpeg::CPacketReader reader;
    reader.Open(stream.get(), 2324, 0, &table);
    svcdmpeg::CPacketInfo packet;
    // One packet read is enough for a success; an input that yields none counts as refused, even
    // though Open and ReadPacket ran on it.
    int packets = 0;
    while (reader.ReadPacket(&packet)) ++packets;
    reader.Close();
    return packets ? Outcome::Success : Outcome::Clean;
}

std::vector<Bytes> ifoSeeds()
{
    // Each kind of header is given once with its defaults and once with fields set, so that
    // mutations start from filled tables too.
    dvdtest::VmgHeader twoSets;
    twoSets.titleSets = 2;
    twoSets.titles = {{1, 20}, {2, 60}};
    dvdtest::VtsHeader withMenu;
    withMenu.menuStart = 3;
    withMenu.titleVOBStart = 10;
    withMenu.setSectors = 40;
    return {dvdtest::vmgIfo({}), dvdtest::vmgIfo(twoSets), dvdtest::vtsIfo({}), dvdtest::vtsIfo(withMenu)};
}

// A title set's IFO goes in after a sound video manager; any other file is taken as the
// video manager's own.
Outcome feedIfo(const Bytes& input)
{
    auto layout = orbx::CreateDVDVideoFolderLayout();
    // The length is tested first, so memcmp cannot read past an input shorter than 12 bytes. A
    // mutation inside these 12 bytes sends a title set's seed down the video manager's branch.
    bool titleSet = input.size() >= 12 && std::memcmp(input.data(), "DVDVIDEO-VTS", 12) == 0;
    bool added;
    if (titleSet) {
        Bytes vmg = dvdtest::vmgIfo({});
        if (!layout->AddIFO(0, bufferStream(vmg).get())) return Outcome::Clean;
        added = layout->AddIFO(1, bufferStream(input).get());
        layout->AddBUP(0);
        layout->AddBUP(1);
        layout->AddVOB(1, 0, 7);
        layout->AddVOB(1, 1, 10);
    } else {
        added = layout->AddIFO(0, bufferStream(input).get());
        layout->AddBUP(0);
    }
    // The verdict rests on AddIFO alone. CalculateLayout runs so that its work is done on mutated
    // values, and its result is not looked at.
    if (!added) return Outcome::Clean;
    layout->GetTitleSetCount();
    layout->CalculateLayout();
    return Outcome::Success;
}

std::vector<Bytes> cdxaSeeds()
{
    Bytes payload(3 * 2324);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = std::uint8_t(i * 7 + 1);
    // The empty payload is the boundary case: a file with nothing to read behind its headers.
    return {mpegtest::CdxaFile(payload), mpegtest::CdxaFile(payload, 1176), mpegtest::CdxaFile({})};
}

Outcome feedCdxa(const Bytes& input)
{
    // The payload's sectors are made by the video side's manager.
    static const bool ready = (ORBX_Video_SetManager(manager()), true);
    (void)ready;
    auto source = bufferStream(input);
    auto payload = orbx::Ref<orbx::IReadStream>::adopt(orbx::OpenVideoCDTrackPayload(source.get(), nullptr));
    if (!payload) return Outcome::Clean;
    std::uint8_t buffer[8192];
    // A short read ends the loop. The seeds' payload of 3 * 2324 = 6972 bytes fits into the
    // buffer, so it takes a single read.
    while (payload->Read(buffer, sizeof buffer) == sizeof buffer) {
    }
    return Outcome::Success;
}

orbx::IDecoder* wavDecoder()
{
    // Loaded on the first call only, and a null result is kept as well, so a missing plug-in is
    // not searched for again. The module is never freed here, because the decoder's code lies in
    // it.
    static orbx::IDecoder* decoder = [] {
        HMODULE dll = LoadLibraryW(L"orbxWAV.dll");
        if (!dll) return static_cast<orbx::IDecoder*>(nullptr);
        using Create = orbx::IDecoder* (*)();
        auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateDecoder")));
        return create ? create() : nullptr;
    }();
    return decoder;
}

void put(Bytes& b, std::uint32_t v, int bytes)
{
    // Low byte first, as RIFF fields are stored: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
    for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

void putChunk(Bytes& b, const char* tag, const Bytes& body)
{
    b.insert(b.end(), tag, tag + 4);
    // The size field leaves out the pad byte that an odd body gets: 7 bytes are stored with size 7
    // but take up 8, for 16 with tag and size.
    put(b, std::uint32_t(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

Bytes wav(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, bool extraChunk)
{
    Bytes fmt;
    // Bytes of one sample across all channels: 2 channels of 24 bits give 6, so the 100 frames
    // below make 600 bytes of data.
    std::uint32_t frame = channels * bits / 8;
    put(fmt, tag, 2);
    put(fmt, channels, 2);
    put(fmt, 44100, 4);
    put(fmt, 44100 * frame, 4);
    put(fmt, frame, 2);
    put(fmt, bits, 2);
    if (tag == 0xFFFE) {
        static const std::uint8_t pcm[16] = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        // Counts the bytes that follow it, 2 + 4 + 16, and brings the format chunk from 16 to 40
        // bytes. Both have to change together.
        put(fmt, 22, 2);
        put(fmt, bits, 2);
        put(fmt, 3, 4);
        fmt.insert(fmt.end(), pcm, pcm + 16);
    }
    Bytes body{'W', 'A', 'V', 'E'};
    if (extraChunk) putChunk(body, "LIST", Bytes(7, 'x'));
    putChunk(body, "fmt ", fmt);
    Bytes samples(frame * 100);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i * 13);
    putChunk(body, "data", samples);
    if (extraChunk) putChunk(body, "junk", Bytes(3, 0));
    Bytes file;
    putChunk(file, "RIFF", body);
    return file;
}

std::vector<Bytes> wavSeeds()
{
    // feedWav calls through the decoder without a null check, so it must not be fed when the
    // plug-in is absent.
    if (!wavDecoder()) return {};
    return {wav(1, 2, 16, false), wav(1, 1, 8, true), wav(0xFFFE, 2, 24, true), wav(0xFFFE, 1, 32, false)};
}

Outcome feedWav(const Bytes& input)
{
    auto* source = new orbx::CBufferReadStream(nullptr, input.data(), std::uint32_t(input.size()), nullptr);
    orbx::ISoundStream* stream = wavDecoder()->CreateStream(source);
    // Gives up this function's reference whether or not a stream was made; from here on the source
    // lives only by references held elsewhere.
    source->Release();
    if (!stream) return Outcome::Clean;
    bool valid = stream->IsValid();
    std::vector<std::uint8_t> buffer(65536);
    while (!stream->IsEnd()) {
        std::uint32_t n = 0;
        // Stopping on zero bytes keeps a stream that never reports its end from looping forever. A
        // stream that is not valid is drained too, though it counts as refused.
        if (!stream->Read(buffer.data(), std::uint32_t(buffer.size()), &n, nullptr) || n == 0) break;
    }
    stream->Release();
    return valid ? Outcome::Success : Outcome::Clean;
}

std::vector<Bytes> urlSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* u : {"basedisc:", "basedisc:mode2form1", "mmcdisc:/2/1/0/audio", "mmcdisc:/0/2147483647/007/raw",
                          "embobj:mmcdisc:/1/0/0/mode1#flat:slice(32768,1048576)", "EMBOBJ:basedisc:mode2form1#FS@17:",
                          "embobj:file:///Z:/a.iso#flat:slice(0,2048)slice(65536,4096)"})
        seeds.emplace_back(u, u + std::strlen(u));
    return seeds;
}

Outcome feedUrl(const Bytes& input)
{
    // The parsers take a C string, so a zero byte in the input ends the URL there.
    std::string url(input.begin(), input.end());
    orbx::CBaseDiscURLParser base;
    orbx::CMMCDiscURLParser mmc;
    orbx::CEmbObjURLParser embedded;
    bool any = base.Parse(url.c_str());
    // The |= evaluates its right side in any case, so all three parsers see every input; a ||
    // would skip the rest after the first that accepts.
    any |= mmc.Parse(url.c_str());
    any |= embedded.Parse(url.c_str());
    return any ? Outcome::Success : Outcome::Clean;
}

} // namespace

const Driver kMpegDriver{"mpeg-packs", mpegSeeds, feedMpeg};
const Driver kIfoDriver{"dvd-ifo", ifoSeeds, feedIfo};
const Driver kCdxaDriver{"vcd-riff", cdxaSeeds, feedCdxa};
const Driver kWavDriver{"wav-plugin", wavSeeds, feedWav};
const Driver kUrlDriver{"disc-url", urlSeeds, feedUrl};

} // namespace fuzz
