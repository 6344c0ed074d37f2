// One pack straight from a stream, for the quick scan: the packets are read with their
// headers parsed, but nothing about sectors, mux rates or fill is judged.
#include "fs/svcdmpeg/CMPEG2PESHeader.h"
#include "fs/svcdmpeg/CStreamTable.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/ElementaryStreamHeaders.h"
#include "fs/svcdmpeg/PackParsing.h"
#include "fs/svcdmpeg/StartCodes.h"

#include "orbx/IReadStream.h"

namespace svcdmpeg {

namespace {

// Run() drives the rest: PackHeader() finds and decodes the pack header, Packets() works through
// what follows, and AssignFromSystemHeader() settles the stream when no packet did. One object
// serves one pack, because iso13818_ and privateStream2Count_ are not set back between runs.
class StreamPackReader {
public:
    StreamPackReader(CPacketInfo* rec, orbx::IReadStream* stream, std::uint64_t limit,
                     std::vector<std::uint8_t>& buffer, CStreamTable* table)
        : rec_(rec), stream_(stream), limit_(limit), buffer_(buffer), table_(table) {}

    void Run()
    {
        rec_->Reset();
        rec_->flags = 0;
        try {
            // On false the record stays as PackHeader() left it: flags is 0, or Initial alone when
            // a read failed part way through the header.
            if (!PackHeader())
                return;
            Packets();
            // An EOS thrown inside Packets() jumps past this fallback, so a pack cut off before
            // any SetStream() keeps the kind that Reset() gave it.
            if (rec_->kind == KindNone)
                AssignFromSystemHeader();
        } catch (const CBitReader::EOS&) {
            // Truncated header data: the record stays as far as it got.
        }
    }

private:
    CStreamState* State()
    {
        // The index is built from the kind and number in the record, so SetStream() has to run
        // first. Without a table, or with an index outside it, ownState_ is emptied and lent out,
        // and the parser sees nothing of earlier packs.
        const int i = CStreamTable::Index(rec_->kind, rec_->streamNumber);
        if (table_ && CStreamTable::ValidIndex(i))
            return &table_->current[i];
        ownState_ = CStreamState();
        return &ownState_;
    }
    void SetStream(std::int32_t kind, std::int32_t number)
    {
        rec_->SetStream(kind, number, table_);
    }

    bool PackHeader()
    {
        for (;;) {
            const std::int32_t c = FindStartCodeInStream(stream_, limit_);
            if (c < 0)
                return false;
            if (std::uint32_t(c) == PackStart)
                break;
        }
        // Fourteen bytes hold the longer of the two headers. The start code, already taken from
        // the stream, is written back so that bit positions count from its first byte.
        buffer_.resize(14);
        buffer_[0] = 0;
        buffer_[1] = 0;
        buffer_[2] = 1;
        buffer_[3] = 0xBA;
        if (!stream_->ReadExact(&buffer_[4], 1))
            return false;
        rec_->flags = flags::Initial;
        // The reader is made before bytes 5 onward are there, so a field may be read only after
        // the ReadExact() that brings it in.
        const CBitReader r(buffer_.data(), 0, 14 * 8);
        if (r.GetBits(32, 4) == 0x2) {
            // Four start code bytes, the one read above and these seven make the 12-byte ISO 11172
            // header; the ISO 13818 branch reads nine for 14.
            if (!stream_->ReadExact(&buffer_[5], 7))
                return false;
            rec_->flags |= flags::Iso11172Pack;
            rec_->time = double(ReadSCR1(r)) / 90000.0;
            return true;
        }
        if (r.GetBits(32, 2) == 0x1) {
            if (!stream_->ReadExact(&buffer_[5], 9))
                return false;
            rec_->time = double(ReadSCR2(r)) / 27000000.0;
            // The low three bits of the last byte count 0 to 7 stuffing bytes. They are stepped
            // over here so that Packets() starts right behind the header.
            const std::uint32_t stuffing = r.GetBits(109, 3);
            if (stuffing && !stream_->Skip(stuffing))
                return false;
            rec_->flags |= flags::Iso13818Pack;
            iso13818_ = true;
            return true;
        }
        rec_->flags = 0;
        SetStream(KindEmpty, 0);
        return false;
    }

    void Packets()
    {
        for (;;) {
            // The limit bounds only the search for start codes; a packet whose start code lies
            // before it is read whole, even across it.
            const std::int32_t found = FindStartCodeInStream(stream_, limit_);
            if (found < 0 || std::uint32_t(found) == ProgramEnd)
                return;
            const std::uint32_t c = std::uint32_t(found);
            std::int32_t length = 0;
            if (IsVideoStream(c) || IsMPEGAudioStream(c)) {
                if (!ReadPESPacket(c & 0xFF, stream_, buffer_, &length))
                    continue;
                const bool video = IsVideoStream(c);
                // The low four bits number the stream: 0xE0 is video 0, 0xC1 is audio 1. This must
                // come before State(), which looks the stream up in the record.
                SetStream(video ? KindVideo : KindAudio, std::int32_t(c & 15));
                if (video) {
                    rec_->videoParsed = 1;
                    rec_->audioType = AudioNone;
                    ParseVideoHeaders(rec_, buffer_.data(), length, State());
                } else {
                    rec_->audioType = AudioMPEG;
                    ParseMPEGAudioHeaders(rec_, buffer_.data(), length, State());
                }
                return;
            }
            switch (c) {
            case PrivateStream1:
                // The sub-stream parsing relies on the ISO 13818 PES header layout, so in other
                // packs the packet is skipped and the kind is left to the system header.
                if (!iso13818_) {
                    SkipPESPacket(stream_, &length);
                    return;
                }
                if (ReadPESPacket(c & 0xFF, stream_, buffer_, &length))
                    PrivateStream1Packet(length);
                return;
            case PrivateStream2:
                // Only the second such packet sets the mark, and only if the system header was
                // parsed before it. The body is not skipped; the search runs on through it.
                if (++privateStream2Count_ == 2 && rec_->systemHeader)
                    rec_->systemHeader->navigationPack = 1;
                break;
            case SystemHeaderStart:
                if (ReadPESPacket(c & 0xFF, stream_, buffer_, &length))
                    ParseSystemHeader(rec_, buffer_.data(), length);
                break;
            case PaddingStream:
                SkipPESPacket(stream_, &length);
                return;
            default:
                break;
            }
        }
    }

    void PrivateStream1Packet(std::int32_t length)
    {
        // The sub-stream id is the first byte behind the PES header: 0x81 gives AC3 stream 1, 0xA1
        // gives LPCM stream 1. Other ids set no stream, and Run() falls back on the system header.
        const CBitReader r(buffer_.data(), 0, length * 8);
        const CMPEG2PESHeader pes(r);
        const std::uint32_t sub = r.GetBits(pes.headerLength * 8, 8);
        if (sub >= 0x80 && sub <= 0x9F) {
            SetStream(KindAudio, std::int32_t(sub & 15));
            rec_->audioType = AudioAC3;
            ParseAC3Headers(rec_, buffer_.data(), length, State());
        } else if (sub >= 0xA0 && sub <= 0xBF) {
            SetStream(KindAudio, std::int32_t(sub & 15));
            rec_->audioType = AudioLPCM;
            ParseLPCMHeader(rec_, buffer_.data(), length, State());
        }
    }

    void AssignFromSystemHeader()
    {
        // Bounds of one video and no audio give video 0, and the reverse gives audio 0. Both,
        // neither or no header at all give KindEmpty.
        const CSystemHeaderInfo* h = rec_->systemHeader.get();
        if (h && h->videoBound >= 1 && h->audioBound == 0)
            SetStream(KindVideo, 0);
        else if (h && h->videoBound == 0 && h->audioBound >= 1)
            SetStream(KindAudio, 0);
        else
            SetStream(KindEmpty, 0);
    }

    CPacketInfo* rec_;
    orbx::IReadStream* stream_;
    std::uint64_t limit_;
    std::vector<std::uint8_t>& buffer_;
    CStreamTable* table_;
    bool iso13818_ = false;
    int privateStream2Count_ = 0;
    CStreamState ownState_;
};

} // namespace

// The table may be null. The buffer is scratch space that the caller can pass again for the next
// pack, and its old contents are overwritten.
void ReadPack(CPacketInfo* rec, orbx::IReadStream* stream, std::uint64_t limit,
              std::vector<std::uint8_t>& buffer, CStreamTable* table)
{
    StreamPackReader(rec, stream, limit, buffer, table).Run();
}

} // namespace svcdmpeg
