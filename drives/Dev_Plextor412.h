#pragma once
// The Plextor 412: the Panasonic 7502's command set with a 60-byte write parameters list, the
// speed code from the capabilities page, a blank disc reported at address 0, a pause after the
// disc-at-once page and the first pregap written unchecked, and SYNCHRONIZE CACHE sent twice.
#include <cstdint>

#include "drives/Dev_Panasonic7502.h"

class Dev_Plextor412 : public Dev_Panasonic7502 {
public:
    using Dev_Panasonic7502::Dev_Panasonic7502;
    ~Dev_Plextor412() override = default;

    // Page 0x2A twice (the current write speed at reply bytes 36-37), then page 5.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // SYNCHRONIZE CACHE twice; 0.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // SYNCHRONIZE CACHE twice; true.
    bool endDao(TrackList* tracks) override;                             // slot 70

    static constexpr std::uint32_t kDaoPageSettleMs = 10000;

protected:
    const char* traceName() const override;
    std::uint8_t pageLength() const override;                            // 0x32: 60 bytes
    void readSpeedCode(WriteParameters* out) override;
    void traceSetConfig(int point, const WriteParameters& in) override;
    bool clearsTrackReply() const override;
    // The drive's -150 for a blank disc becomes 0.
    std::int32_t reportedAddress(std::int32_t address) override;
    std::uint32_t daoPageSettleMs() const override;
    bool checksPregapWrites() const override;
    bool sendsEveryFactor() const override;                              // the common form
    // The speed code from the capabilities page's current write speed in speed factors.
    virtual void applyReportedSpeed(std::uint32_t factor, WriteParameters* out);
};
