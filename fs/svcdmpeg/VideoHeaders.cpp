// ISO 11172-2 2.4.2 and ISO 13818-2 6.2 video headers inside one PES packet: the sequence
// header (with its ISO 13818 extension), GOP header and picture header, enough to know the
// picture format and where a random-access point lies.
#include "fs/svcdmpeg/CMPEG1PESHeader.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/ElementaryStreamHeaders.h"
#include "fs/svcdmpeg/StartCodes.h"

#include <cmath>

namespace svcdmpeg {

namespace {

constexpr std::uint32_t PictureStart = 0x100;
constexpr std::uint32_t UserDataStart = 0x1B2;
constexpr std::uint32_t SequenceHeaderStart = 0x1B3;
constexpr std::uint32_t ExtensionStart = 0x1B5;
constexpr std::uint32_t GroupStart = 0x1B8;
constexpr std::uint32_t SequenceExtensionId = 1;
constexpr std::uint32_t VcdVideoBufferSize = 46; // x 1024 bytes
constexpr std::uint32_t VariableBitRate = 0x3FFFF;

// ISO 13818-2 Table 6-4 (frame_rate_value, the same values as ISO 11172-2 2.4.3.2).
double FrameRate(std::uint32_t code)
{
    // Code 0 and codes 9 to 15 give 0, so whoever divides by the rate has to test for it first.
    static const double rates[16] = {0,  24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50,
                                     60000.0 / 1001, 60, 0, 0, 0, 0, 0, 0, 0};
    return rates[code & 15];
}

// ISO 11172-2 2.4.3.2 pel_aspect_ratio.
double PelAspect(std::uint32_t code)
{
    static const double aspects[16] = {0,      1.0,    0.6735, 0.7031, 0.7615, 0.8055,
                                       0.8437, 0.8935, 0.9157, 0.9815, 1.0255, 1.0695,
                                       1.095,  1.1575, 1.2015, 0};
    return aspects[code & 15];
}

// ISO 13818-2 Table 6-3 aspect_ratio_information.
double DisplayAspect(std::uint32_t code)
{
    // These are height over width of the whole picture, 0.75 for 4:3, whereas PelAspect()
    // describes a single pel. Both end up in v_.aspect, so its meaning depends on which branch of
    // SequenceHeader() ran.
    switch (code) {
    case 1: return 1.0;
    case 2: return 0.75;
    case 3: return 0.5625;
    case 4: return 1.0;
    default: return 0.0;
    }
}

// Works through the start codes of one packet and writes straight into the record. A read past the
// end that throws therefore leaves the fields assigned so far in place.
class VideoParser {
public:
    VideoParser(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                CStreamState* state)
        : rec_(rec), v_(rec->stream.video), packet_(packet), length_(length),
          r_(packet, 0, length * 8), state_(state) {}

    void Run()
    {
        v_ = CVideoFields{};
        const CPacketInfo* prev = state_->previous;
        // A packet without a sequence header takes its format and GOP time from the stream's
        // previous parsed video record. The picture time and the random-access mark belong to this
        // packet alone and are cleared below.
        if (prev && prev->IsParsedVideo())
            v_ = prev->stream.video;
        else
            v_.frameRate = 30.0;
        v_.pictureTime = 0.0;
        v_.randomAccess = 0;

        const CMPEG1PESHeader pes(r_);
        if (r_.GetBits(24, 8) != 0xE0)
            rec_->flags &= ~flags::Vcd;
        // A negative position means that the header carries no buffer field, and then nothing is
        // checked. Otherwise the scale bit must be set, for units of 1024 bytes, and the size must
        // be 46.
        if (pes.stdScalePosition >= 0 &&
            (r_.GetBits(pes.stdScalePosition + 1, 13) != VcdVideoBufferSize ||
             !r_.Bit(pes.stdScalePosition)))
            rec_->flags &= ~flags::VcdStructure;

        // Starting behind the PES header keeps its bytes from being taken for start codes.
        std::int32_t pos = pes.headerLength;
        std::int32_t code = FindStartCode(packet_, length_, &pos);
        // Both handlers return the next code already found, hence the continue without another
        // search. The loop ends when the codes run out or a random-access point is found.
        while (code >= 0 && !v_.randomAccess) {
            const std::int32_t at = pos - 4;
            if (std::uint32_t(code) == SequenceHeaderStart) {
                code = SequenceHeader(at, &pos);
                continue;
            }
            if (std::uint32_t(code) == GroupStart) {
                code = GroupOfPictures(at, &pos);
                continue;
            }
            code = FindStartCode(packet_, length_, &pos);
        }
    }

private:
    // Positions in this reader count from the given byte, so with a start code there the first
    // header field is at bit 32.
    CBitReader At(std::int32_t byte) const { return CBitReader(packet_, byte * 8, length_ * 8); }

    // Returns the start code to go on with, *pos behind it.
    std::int32_t SequenceHeader(std::int32_t at, std::int32_t* pos)
    {
        seenSequence_ = true;
        const double gopTime = v_.gopTime, pictureTime = v_.pictureTime;
        const std::uint8_t randomAccess = v_.randomAccess;
        const CBitReader s = At(at);
        std::int32_t code = FindStartCode(packet_, length_, pos);
        // With no further code the value is -1, which as unsigned equals none of the constants,
        // and *pos is then not used.
        const bool extension = std::uint32_t(code) == ExtensionStart &&
                               At(*pos - 4).GetBits(32, 4) == SequenceExtensionId;
        if (extension) {
            // ISO 13818-2 6.2.2.1 and 6.2.2.3: the extension follows the header and its
            // quantiser matrices.
            std::int32_t h = 12;
            // Bit 94 announces a 64-byte intra matrix, which fills bits 95 to 606 and moves the
            // second matrix flag from bit 95 to 607. The header is thus 12, 76 or 140 bytes long,
            // and e is the first bit behind the extension's start code.
            const bool intra = s.Bit(94);
            if (intra)
                h += 64;
            if (s.Bit(intra ? 607 : 95))
                h += 64;
            const std::int32_t e = h * 8 + 32;
            // The extension supplies the two bits above the 12 in the sequence header: 1920 with
            // extension bits 0 stays 1920, and bits of 1 would add 4096.
            v_.width = s.GetBits(32, 12) + 4096 * s.GetBits(e + 15, 2);
            v_.height = s.GetBits(44, 12) + 4096 * s.GetBits(e + 17, 2);
            const std::uint32_t rate = s.GetBits(e + 19, 12) << 18 | s.GetBits(64, 18);
            // Units of 400 bit/s become kbit/s: 2880 gives 1152. The value for a variable rate is
            // stored as -1.
            v_.bitRate = rate == VariableBitRate ? -1.0 : double(rate) * 400.0 / 1000.0;
            v_.aspect = DisplayAspect(s.GetBits(56, 4));
            // Without an extension the header is decoded only in an ISO 11172 pack; elsewhere the
            // format carried over by Run() stays.
            v_.frameRate = FrameRate(s.GetBits(60, 4));
        } else if (rec_->flags & flags::Iso11172Pack) {
            v_.width = s.GetBits(32, 12);
            v_.height = s.GetBits(44, 12);
            v_.bitRate = double(s.GetBits(64, 18)) * 400.0 / 1000.0;
            v_.aspect = PelAspect(s.GetBits(56, 4));
            v_.frameRate = FrameRate(s.GetBits(60, 4));
        }
        v_.gopTime = gopTime;
        v_.pictureTime = pictureTime;
        v_.randomAccess = randomAccess;
        // Behind an extension the search goes on as usual; a GOP header straight behind the
        // sequence header is handled at once; anything else there is passed over.
        if (extension || std::uint32_t(code) == GroupStart || code < 0)
            return extension ? FindStartCode(packet_, length_, pos) : code;
        return FindStartCode(packet_, length_, pos);
    }

    std::int32_t GroupOfPictures(std::int32_t at, std::int32_t* pos)
    {
        // Needs the frame rate, which an earlier SequenceHeader() call or Run() has set. A time
        // code of 0 h 1 min 2 s and picture 15 at 30 pictures per second gives 62.5 seconds.
        const CBitReader g = At(at);
        const bool dropFrame = g.Bit(32);
        v_.gopTime = double(g.GetBits(33, 5)) * 3600 + double(g.GetBits(38, 6)) * 60 +
                     double(g.GetBits(45, 6));
        // Drop-frame time codes count whole frames, so 30000/1001 is rounded to 30.
        const double f = dropFrame ? std::round(v_.frameRate) : v_.frameRate;
        if (f != 0)
            v_.gopTime += double(g.GetBits(51, 6)) / f;
        // Without a sequence header earlier in this packet decoding cannot start here, so the GOP
        // header supplies only its time.
        if (!seenSequence_)
            return FindStartCode(packet_, length_, pos);
        for (;;) {
            const std::int32_t code = FindStartCode(packet_, length_, pos);
            if (std::uint32_t(code) == UserDataStart || std::uint32_t(code) == ExtensionStart)
                continue;
            if (std::uint32_t(code) == PictureStart) {
                const CBitReader p = At(*pos - 4);
                // Picture type 1 is an intra picture. Its temporal reference is its display
                // position in the group: 2 at 25 pictures per second adds 0.08 seconds to the GOP
                // time.
                if (p.GetBits(42, 3) == 1) {
                    const std::uint32_t temporalReference = p.GetBits(32, 10);
                    v_.pictureTime = v_.frameRate != 0
                                         ? v_.gopTime + double(temporalReference) / v_.frameRate
                                         : v_.gopTime;
                    v_.randomAccess = 1;
                    // Ends the loop in Run(), so the first random-access point in the packet is
                    // the one recorded.
                    return -1;
                }
            }
            // Any code that is not an intra picture ends this GOP's chance and is passed over;
            // Run() goes on with the code behind it.
            return code < 0 ? code : FindStartCode(packet_, length_, pos);
        }
    }

    CPacketInfo* rec_;
    CVideoFields& v_;
    const std::uint8_t* packet_;
    std::int32_t length_;
    CBitReader r_;
    CStreamState* state_;
    // Set by SequenceHeader() and never cleared, so it holds for the rest of the packet.
    bool seenSequence_ = false;
};

} // namespace

// The state must not be null, though its previous record may be.
void ParseVideoHeaders(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                       CStreamState* state)
{
    VideoParser(rec, packet, length, state).Run();
}

} // namespace svcdmpeg
