// One pack from a buffer, judged against the sector structure of video CDs and super video
// CDs: a video-CD pack fills one 2324-byte form-2 sector, begins at its start with a 12-byte
// ISO 11172 pack header, and holds one packet (a video packet filling the sector, an audio
// packet of 2292 bytes followed by 20 zero bytes, or a system header with padding).
#include "fs/svcdmpeg/CMPEG2PESHeader.h"
#include "fs/svcdmpeg/CStreamTable.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/ElementaryStreamHeaders.h"
#include "fs/svcdmpeg/PackParsing.h"
#include "fs/svcdmpeg/StartCodes.h"

#include <algorithm>

namespace svcdmpeg {

namespace {

constexpr std::uint32_t VcdMuxRate = 3528;
constexpr std::uint32_t SvcdMuxRate = 6972;
constexpr std::int32_t PacketSectorOffset = 16; // start code + 4 of a packet behind a 12-byte pack header
constexpr std::int32_t VcdAudioFill = 20;       // zero bytes behind a 2304-byte audio pack
constexpr std::int32_t ShortPaddingLength = 2271;
constexpr std::int32_t FullPaddingLength = 2291;
constexpr std::int32_t VideoEndPackFill = 2302;
constexpr std::int32_t AudioEndPackFill = 2288;

class PackParser {
public:
    PackParser(CPacketInfo* rec, PackParseResult* out, const std::uint8_t* data,
               std::int32_t length, std::uint64_t fileOffset, CStreamTable* table,
               std::uint32_t mask)
        : rec_(rec), out_(out), data_(data), length_(length), fileOffset_(fileOffset),
          table_(table), mask_(mask) {}

    void Run()
    {
        rec_->Reset();
        *out_ = {fileOffset_, std::uint32_t(std::max(length_, 0)), ParseNothing};
        const std::int32_t packStart = FindPackStart();
        if (packStart < 0 || packStart >= SectorPackSize) {
            Unparsed(packStart);
            return;
        }
        p_ = packStart;
        out_->packetOffset = fileOffset_ + std::uint64_t(p_);
        out_->packetLength = std::uint32_t(length_ - p_);
        if (length_ - p_ < 12) {
            out_->code = ParseIncomplete;
            return;
        }
        try {
            if (!PackHeader())
                return;
            Packets();
            Finish();
        } catch (const CBitReader::EOS&) {
            out_->code = ParseIncomplete;
        }
    }

private:
    void Clear(std::uint32_t bits) { rec_->flags &= ~bits; }
    bool HasStream() const { return rec_->kind != KindNone; }
    std::uint64_t FileOffset(std::int32_t pos) const { return fileOffset_ + std::uint64_t(pos); }
    bool SectorAligned(std::int32_t startCode) const
    {
        return FileOffset(startCode + 4) % SectorPackSize == PacketSectorOffset;
    }
    void SetStream(std::int32_t kind, std::int32_t number)
    {
        rec_->SetStream(kind, number, table_);
    }
    CStreamState* State()
    {
        const int i = CStreamTable::Index(rec_->kind, rec_->streamNumber);
        if (table_ && CStreamTable::ValidIndex(i))
            return &table_->current[i];
        ownState_ = CStreamState();
        return &ownState_;
    }

    std::int32_t FindPackStart() const
    {
        std::int32_t pos = 0;
        for (;;) {
            const std::int32_t c = FindStartCode(data_, length_, &pos);
            if (c < 0)
                return -1;
            if (std::uint32_t(c) == PackStart)
                return pos - 4;
        }
    }

    // ISO 11172-1 2.4.3.2 and ISO 13818-1 2.5.3.3 pack headers. False ends the parse.
    bool PackHeader()
    {
        const CBitReader r(data_ + p_, 0, (length_ - p_) * 8);
        if (r.GetBits(32, 4) == 0x2) {
            if (FileOffset(p_) % SectorPackSize != 0)
                Clear(flags::VcdStructure);
            rec_->flags |= flags::Iso11172Pack;
            Clear(flags::Svcd);
            rec_->time = double(ReadSCR1(r)) / 90000.0;
            if (r.GetBits(73, 22) != VcdMuxRate)
                Clear(flags::VcdStructure);
            pos_ = p_ + 12;
            return true;
        }
        if (r.GetBits(32, 2) == 0x1) {
            iso13818_ = true;
            rec_->time = double(ReadSCR2(r)) / 27000000.0;
            const std::int32_t header = 14 + std::int32_t(r.GetBits(109, 3));
            if (header > length_ - p_) {
                out_->code = ParseIncomplete;
                return false;
            }
            rec_->flags |= flags::Iso13818Pack;
            Clear(flags::Vcd);
            if (r.GetBits(80, 22) > SvcdMuxRate)
                Clear(flags::SvcdStructure);
            pos_ = p_ + header;
            return true;
        }
        rec_->flags = 0;
        SetStream(KindEmpty, 0);
        out_->packetLength = 4;
        out_->code = ParseNothing;
        return false;
    }

    // What the scan does after one packet.
    enum class Next { Scan, StreamDataEnded, Stop };

    // The packets of the pack, up to the next pack or the end of the data held.
    void Packets()
    {
        bool streamDataEnded = false;
        for (;;) {
            std::int32_t next = pos_;
            const std::int32_t found = FindStartCode(data_, length_, &next);
            if (streamDataEnded) {
                streamDataEnded = false;
                if (found < 0 || std::uint32_t(found) == PackStart) {
                    MeasureFill();
                    continue;
                }
            }
            if (found < 0) {
                out_->code = ParseToEnd;
                end_ = length_;
                return;
            }
            const Next step = Packet(std::uint32_t(found), next - 4);
            if (step == Next::Stop)
                return;
            streamDataEnded = step == Next::StreamDataEnded;
        }
    }

    // The packet whose start code c begins at s.
    Next Packet(std::uint32_t c, std::int32_t s)
    {
        if (c == PackStart) {
            end_ = s;
            out_->code = ParseComplete;
            return Next::Stop;
        }
        if (rec_->systemHeader && c != PaddingStream)
            Clear(flags::Vcd);
        const bool lengthHeld = s + 6 <= length_;
        const std::int32_t len = lengthHeld ? (data_[s + 4] << 8 | data_[s + 5]) : 0;
        const std::int32_t after = s + 6 + len;
        lastCode_ = c;
        if (c == ProgramEnd) {
            Clear(flags::SvcdStructure);
            out_->code = ParseComplete;
            pos_ = s + 4;
            return Next::StreamDataEnded;
        }
        if (!lengthHeld)
            return CutOff(s);
        if (IsVideoStream(c) || IsMPEGAudioStream(c))
            return ElementaryPacket(c, s, len);
        switch (c) {
        case PrivateStream1:
            if (after > length_)
                return CutOff(s);
            pos_ = after;
            if (iso13818_) {
                PrivateStream1Packet(s, len + 6);
                return Next::Scan;
            }
            if (HasStream())
                Clear(flags::VcdAndSvcd);
            SetStream(KindPrivate1, 0);
            Clear(flags::Vcd);
            return Next::StreamDataEnded;
        case PrivateStream2:
            if (++privateStream2Count_ == 2 && rec_->systemHeader)
                rec_->systemHeader->navigationPack = 1;
            return StepOver(s, after);
        case SystemHeaderStart:
            if (after > length_)
                return Truncated(s);
            if (!SectorAligned(s))
                Clear(flags::VcdStructure);
            if (mask_ & ParseSystemHeaders)
                ParseSystemHeader(rec_, data_ + s, len + 6);
            sawHeaderOrPadding_ = true;
            return StepOver(s, after);
        case PaddingStream:
            sawHeaderOrPadding_ = true;
            if (rec_->systemHeader) {
                if (len == ShortPaddingLength)
                    shortPadding_ = true;
                else if (len != FullPaddingLength)
                    Clear(flags::Vcd);
            }
            return StepOver(s, after) == Next::Stop ? Next::Stop : Next::StreamDataEnded;
        default:
            Clear(flags::VcdAndSvcd);
            return StepOver(s, after);
        }
    }

    // A video or MPEG audio packet: the first one of the pack carries its stream.
    Next ElementaryPacket(std::uint32_t c, std::int32_t s, std::int32_t len)
    {
        const bool video = IsVideoStream(c);
        const std::int32_t after = s + 6 + len;
        if (HasStream()) {
            Clear(!video && rec_->kind == KindAudio ? flags::Vcd : flags::VcdAndSvcd);
            return StepOver(s, after);
        }
        if (after > length_)
            return Truncated(s);
        if (!SectorAligned(s))
            Clear(flags::VcdStructure);
        SetStream(video ? KindVideo : KindAudio, std::int32_t(c & 15));
        if (video && (mask_ & ParseVideo)) {
            rec_->videoParsed = 1;
            rec_->audioType = AudioNone;
            ParseVideoHeaders(rec_, data_ + s, len + 6, State());
        } else if (!video && (mask_ & ParseMPEGAudio)) {
            rec_->audioType = AudioMPEG;
            rec_->videoParsed = 0;
            ParseMPEGAudioHeaders(rec_, data_ + s, len + 6, State());
        }
        pos_ = after;
        return Next::StreamDataEnded;
    }

    // Private stream 1 of an ISO 13818 pack: the sub-stream id behind the PES header says
    // whether AC-3 or LPCM follows.
    void PrivateStream1Packet(std::int32_t s, std::int32_t packetLength)
    {
        const CBitReader r(data_ + s, 0, packetLength * 8);
        const CMPEG2PESHeader pes(r);
        const std::uint32_t sub = r.GetBits(pes.headerLength * 8, 8);
        if (sub >= 0x80 && sub <= 0x9F) {
            SetStream(KindAudio, std::int32_t(sub & 15));
            rec_->audioType = AudioAC3;
            rec_->videoParsed = 0;
            ParseAC3Headers(rec_, data_ + s, packetLength, State());
        } else if (sub >= 0xA0 && sub <= 0xBF) {
            SetStream(KindAudio, std::int32_t(sub & 15));
            rec_->audioType = AudioLPCM;
            rec_->videoParsed = 0;
            ParseLPCMHeader(rec_, data_ + s, packetLength, State());
        }
    }

    Next StepOver(std::int32_t s, std::int32_t after)
    {
        if (after > length_)
            return CutOff(s);
        pos_ = after;
        return Next::Scan;
    }

    // A packet that runs past the data: the pack ends at its start code.
    Next CutOff(std::int32_t s)
    {
        Clear(flags::VcdAndSvcd);
        out_->code = ParseIncomplete;
        end_ = s;
        return Next::Stop;
    }

    // A packet of the sector structure that runs past the data: the pack ends behind its
    // start code.
    Next Truncated(std::int32_t s)
    {
        Clear(flags::VcdAndSvcd);
        out_->code = ParseIncomplete;
        end_ = s + 4;
        return Next::Stop;
    }

    // Behind the stream data: the zero bytes up to the pack's 2324th byte, and the rules a
    // video-CD sector puts on them.
    void MeasureFill()
    {
        std::int32_t t = std::max(SectorPackSize - (pos_ - p_), 0);
        if (t > 0 && pos_ + t <= length_ &&
            std::all_of(data_ + pos_, data_ + pos_ + t, [](std::uint8_t b) { return b == 0; }))
            pos_ += t;
        else
            t = 0;
        if (lastCode_ == ProgramEnd && !HasStream()) {
            const std::uint64_t at = FileOffset(pos_) % SectorPackSize;
            if (t == VideoEndPackFill && at == 0) {
                SetStream(KindVideo, 0);
                rec_->endPack = 1;
            } else if (t == AudioEndPackFill && at == 2304) {
                SetStream(KindAudio, 0);
                rec_->endPack = 1;
            } else {
                Clear(flags::BothStructures);
            }
        }
        const CSystemHeaderInfo* h = rec_->systemHeader.get();
        const bool audioPack =
            rec_->kind == KindAudio || (h && h->videoBound == 0 && h->audioBound >= 1);
        if (audioPack) {
            if (t != VcdAudioFill)
                Clear(flags::Vcd);
        } else if (t != 0) {
            Clear(flags::VcdStructure);
        }
    }

    void Finish()
    {
        if (!HasStream()) {
            const CSystemHeaderInfo* h = rec_->systemHeader.get();
            if (!sawHeaderOrPadding_) {
                rec_->flags = 0;
            } else if (h) {
                if (h->videoBound >= 1 && h->audioBound == 0) {
                    SetStream(KindVideo, 0);
                    Clear(flags::SvcdStructure);
                } else if (h->videoBound == 0 && h->audioBound >= 1) {
                    SetStream(KindAudio, 0);
                    Clear(flags::SvcdStructure);
                }
                if (shortPadding_ && rec_->kind != KindAudio)
                    Clear(flags::VcdStructure);
                // A system-header pack must open its stream.
                if (HasStream() && rec_->ordinal > 0)
                    Clear(flags::VcdStructure);
            }
            // A pack cut off by the end of the data is parsed again once more data came;
            // counting it as an empty stream now would leave a stream in the table that
            // the repeated parse cannot take back.
            if (!HasStream() && out_->code != ParseIncomplete)
                SetStream(KindEmpty, 0);
        }
        const std::int32_t packetLength = end_ - p_;
        out_->packetLength = std::uint32_t(packetLength);
        if (packetLength == SectorPackSize)
            out_->code = ParseComplete;
        else
            Clear(flags::VcdAndSvcd);
    }

    // No pack within the first 2324 bytes: a block of zeros, or bytes to drop.
    void Unparsed(std::int32_t packStart)
    {
        const std::int32_t limit = packStart >= 0 ? packStart : length_;
        std::int32_t bestStart = 0, bestLength = 0;
        for (std::int32_t i = 0; i < limit;) {
            if (data_[i] != 0) {
                ++i;
                continue;
            }
            const std::int32_t start = i;
            while (i < limit && data_[i] == 0)
                ++i;
            if (i - start > bestLength) {
                bestStart = start;
                bestLength = i - start;
            }
        }
        if (bestLength >= SectorPackSize) {
            *out_ = {FileOffset(bestStart), std::uint32_t(SectorPackSize), ParseComplete};
            SetStream(KindZeroBlock, 0);
            return;
        }
        if (length_ > 0 && data_[length_ - 1] == 0) {
            *out_ = {FileOffset(bestStart), std::uint32_t(length_ - bestStart), ParseIncomplete};
            return;
        }
        rec_->flags = 0;
        SetStream(KindEmpty, 0);
        out_->code = ParseNothing;
    }

    CPacketInfo* rec_;
    PackParseResult* out_;
    const std::uint8_t* data_;
    std::int32_t length_;
    std::uint64_t fileOffset_;
    CStreamTable* table_;
    std::uint32_t mask_;

    std::int32_t p_ = 0;   // the pack start code
    std::int32_t pos_ = 0; // where the scan goes on
    std::int32_t end_ = 0; // where the pack ends
    bool iso13818_ = false;
    bool sawHeaderOrPadding_ = false;
    bool shortPadding_ = false;
    int privateStream2Count_ = 0;
    std::uint32_t lastCode_ = 0;
    CStreamState ownState_;
};

} // namespace

void ParsePack(CPacketInfo* rec, PackParseResult* out, const std::uint8_t* data,
               std::int32_t length, std::uint64_t fileOffset, CStreamTable* table,
               std::uint32_t parseMask)
{
    PackParser(rec, out, data, length, fileOffset, table, parseMask).Run();
}

} // namespace svcdmpeg
