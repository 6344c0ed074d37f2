#pragma once
// The layout of one session of a disc image as the writer, the image files and the disc
// object read it: how the session's data stream is laid out and, per track, its mode, gaps,
// addresses, sector format, control nibble and number. Track operations take an index i
// from 0 below GetTrackCount and do not check it. No operation fails.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ISessionDescriptor : public IInterface {
public:
    virtual std::int32_t GetTrackCount() = 0;                                // slot 3
    virtual std::int32_t GetReadMode() = 0;                                  // slot 4
    virtual std::int32_t GetBlockSize() = 0;                                 // slot 5
    virtual std::int32_t GetLeadInInfo() = 0;                                // slot 6
    virtual std::int32_t GetLeadInLength() = 0;                              // slot 7
    // The lead-out pair is not stored: always -2 and 0.
    virtual std::int32_t GetLeadOutInfo() = 0;                               // slot 8
    virtual std::int32_t GetLeadOutLength() = 0;                             // slot 9
    virtual std::int32_t GetTrackNumber(std::int32_t i) = 0;                 // slot 10
    virtual std::int32_t GetControl(std::int32_t i) = 0;                     // slot 11
    virtual std::int32_t GetTrackMode(std::int32_t i) = 0;                   // slot 12
    virtual std::int32_t GetTrackStart(std::int32_t i) = 0;                  // slot 13
    virtual std::int32_t GetTrackLength(std::int32_t i) = 0;                 // slot 14
    virtual std::int32_t GetPregap(std::int32_t i) = 0;                      // slot 15
    virtual std::int32_t GetSectorFormat(std::int32_t i) = 0;                // slot 16
    // Bit 2 of the control nibble clear.
    virtual bool IsAudioTrack(std::int32_t i) = 0;                           // slot 17
    // control & 12 equals 4.
    virtual bool IsDataTrack(std::int32_t i) = 0;                            // slot 18

protected:
    ~ISessionDescriptor() = default;
};

} // namespace orbx
