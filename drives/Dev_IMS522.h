#pragma once
// The IMS 522: the 521 with disc at once. The host sends the disc layout (0xED), then writes
// the lead-in, the first pregap, the program area and the lead-out as 2352-byte blocks at the
// drive's position; 0xEE gives the lengths of lead-in and lead-out.
#include <cstdint>

#include "drives/Dev_IMS521.h"

class Dev_IMS522 : public Dev_IMS521 {
public:
    explicit Dev_IMS522(ScsiManager* manager);
    ~Dev_IMS522() override = default;

    const std::uint32_t* getWriteSpeeds() override;                      // slot 20: always 1, 2
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 1
    // Page 0x23 with the speed bit; underrun protection as the caller left it.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    bool supportsDao() override;                                         // slot 68: true
    // At most 12 tracks: the layout's length is one byte.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    bool endDao(TrackList* tracks) override;                             // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352
    // 0xEE: lead-in and lead-out lengths in blocks; both 0 and false on failure.
    virtual bool readLeadLengths(std::uint32_t* leadIn, std::uint32_t* leadOut);  // slot 75

    std::uint32_t leadOutLength() const { return leadOutLength_; }

    static constexpr int kMaxLayoutTracks = 12;

protected:
    std::uint8_t speedByte(const WriteParameters& in) override;
    // The all-pages form of the HP recorders: the speed byte at offset speedAt of the reply,
    // mapped by the class.
    std::int32_t getAllPages(WriteParameters* out, std::uint32_t speedAt);
    // Page 0x23 (and 0x21 with withPage21) behind the header and block descriptor.
    std::int32_t setAllPages(const WriteParameters* in, std::uint32_t withPage21);
    virtual std::int16_t speedFromReply(std::uint8_t value);
    // Bytes 18 and 20 of page 0x23 for the speed code; the reply just read is in the buffer.
    virtual void putSpeed(std::uint8_t* list, std::int16_t speedCode);

    std::uint32_t leadOutLength_ = 0;
};
