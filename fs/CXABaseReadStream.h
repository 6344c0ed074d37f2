#pragma once
// A byte source laid out as CD-ROM XA mode 2 sectors without sync and header: 2336-byte
// blocks of an 8-byte subheader (file, channel, submode, coding, twice), the user data
// (2048 bytes in form 1, 2324 in form 2; the last sector's rest zero) and zeros where a
// recorded sector holds its EDC/ECC. Each read assembles the regions it passes, in the
// caller's read size; a failure sticks until Rewind.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"

#include <cstdint>

namespace orbx {

namespace xaflags {
inline constexpr std::uint32_t Form2 = 0x002, EndOfRecord = 0x004, NoEndOfFile = 0x008, Video = 0x010,
                               Audio = 0x020, Trigger = 0x040, RealTime = 0x080, Data = 0x100,
                               MPEGCoding = 0x400, MPEGAsVideo = 0x800;
}
namespace xasubmode {
inline constexpr std::uint8_t EndOfRecord = 0x01, Video = 0x02, Audio = 0x04, Data = 0x08, Trigger = 0x10,
                              Form2 = 0x20, RealTime = 0x40, EndOfFile = 0x80;
}

inline constexpr std::uint32_t kXASectorBytes = 2336;
inline constexpr std::uint32_t kXASubheaderBytes = 8;
inline constexpr std::uint32_t kXAForm1UserBytes = 2048, kXAForm2UserBytes = 2324;

class CXABaseReadStream : public CInterface_Impl<IReadStream, iid::ReadStream> {
public:
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    // Up to length bytes, never past GetSize; fewer when the source fails, and 0 for the
    // whole call when a user-data read comes back empty.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;        // slot 3
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }  // slot 4
    bool IsEOF() override;                                                   // slot 5
    bool HasFailed() override;                                               // slot 6
    std::uint64_t GetPosition() override { return position_; }              // slot 7
    void* QuerySource(std::int32_t interfaceNumber) override;                // slot 8
    // False without reading when position + length passes GetSize.
    bool ReadExact(void* buffer, std::uint32_t length) override;            // slot 9
    // False without moving when position + length passes GetSize; otherwise true, also
    // when a failure of the source stopped it (HasFailed tells).
    bool Skip(std::uint32_t length) override;                                // slot 10
    // Whole sectors: ceil(user data size / user bytes) x 2336.
    std::uint64_t GetSize() override;                                        // slot 11
    bool Rewind() override;                                                  // slot 12
    bool IsReadable() override;                                              // slot 13

    virtual std::uint64_t GetUserDataSize();                                 // slot 15
    virtual std::uint32_t ReadSubheader(std::uint8_t* buffer, std::uint32_t remaining);  // slot 16
    virtual std::uint32_t ReadTailFill(std::uint8_t* buffer, std::uint32_t remaining);   // slot 17
    virtual std::uint32_t ReadPadding(std::uint8_t* buffer, std::uint32_t remaining);    // slot 18
    virtual std::uint32_t ReadUserData(std::uint8_t* buffer, std::uint32_t remaining);   // slot 19
    virtual std::uint32_t SkipSubheader(std::uint32_t remaining);            // slot 20
    virtual std::uint32_t SkipTailFill(std::uint32_t remaining);             // slot 21
    virtual std::uint32_t SkipPadding(std::uint32_t remaining);              // slot 22
    // 0 when the source's skip fails.
    virtual std::uint32_t SkipUserData(std::uint32_t remaining);             // slot 23

protected:
    CXABaseReadStream(IReadStream* source, std::uint32_t xaFlags, std::uint8_t fileNumber);
    ~CXABaseReadStream() override = default;

    enum class Region { Subheader, Padding, TailFill, UserData };
    Region regionAt(std::uint64_t position);
    std::uint32_t offsetInSector() const { return std::uint32_t(position_ % kXASectorBytes); }
    bool inLastSector() { return GetSize() <= position_ + kXASectorBytes; }
    // The subheader of the current sector with the end-of-file and end-of-record bits of
    // the last sector, from base.
    void finishSubheader(std::uint8_t (&subheader)[kXASubheaderBytes]);
    std::uint32_t copySubheader(const std::uint8_t (&subheader)[kXASubheaderBytes], std::uint8_t* buffer,
                                std::uint32_t remaining);

    Ref<IReadStream> source_;
    std::uint8_t subheader_[kXASubheaderBytes];
    std::uint32_t flags_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
    std::uint32_t userBytes_;
};

} // namespace orbx
