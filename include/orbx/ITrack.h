#pragma once
// One track of a disc: its place, kind and content streams. Addresses and lengths are in
// blocks.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IBlockReadStream;
class ICDRom;
class IReadStream;
class ISession;
class IString;

class ITrack : public IInterface {
public:
    virtual bool IsReserved3() = 0;                                                   // slot 3
    virtual bool IsReserved4() = 0;                                                   // slot 4
    virtual std::int32_t GetReserved5() = 0;                                          // slot 5
    virtual std::int32_t GetTrackNumber() = 0;                                        // slot 6
    virtual void GetLengthMSF(std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames) = 0;  // slot 7
    virtual std::int64_t GetLength() = 0;                                             // slot 8
    virtual void GetStartMSF(std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames) = 0;   // slot 9
    virtual std::int64_t GetStart() = 0;                                              // slot 10
    virtual std::int32_t GetTrackType() = 0;                                          // slot 11
    virtual bool IsAudio() = 0;                                                       // slot 12
    virtual bool IsData() = 0;                                                        // slot 13
    virtual bool IsReserved14() = 0;                                                  // slot 14
    // True for a track that holds recorded data (not one made for writing).
    virtual bool IsRecorded() = 0;                                                    // slot 15
    // The track's content as bytes, with a reference; null when it has none.
    virtual IReadStream* GetReadStream() = 0;                                         // slot 16
    virtual IBlockReadStream* GetBlockReadStream() = 0;                               // slot 17
    virtual std::int64_t GetBlockSize() = 0;                                          // slot 18
    virtual std::int64_t GetReserved19() = 0;                                         // slot 19
    virtual std::int64_t GetPregap() = 0;                                             // slot 20
    virtual std::int32_t GetControl() = 0;                                            // slot 21
    virtual ICDRom* GetDisc() = 0;                                                    // slot 22
    virtual ISession* GetSession() = 0;                                               // slot 23
    // The layout of the blocks of the track's streams.
    virtual std::int32_t GetSectorFormat() = 0;                                       // slot 24
    // False for a recorded track.
    virtual bool SetPregap(std::int64_t blocks) = 0;                                  // slot 25
    virtual bool CanSetPregap(std::int64_t blocks) = 0;                               // slot 26
    // 0: failed block reads are reported; 1: they deliver zero bytes.
    virtual bool SetReadErrorMode(std::int32_t mode) = 0;                             // slot 27
    // The format the track has on the disc or was created with.
    virtual std::int32_t GetNativeSectorFormat() = 0;                                 // slot 28
    virtual IString* GetLocator() = 0;                                                // slot 29
    virtual IString* GetLocatorInFormat(std::int32_t sectorFormat) = 0;               // slot 30
    virtual bool RebuildStreams() = 0;                                                // slot 31

protected:
    ~ITrack() = default;
};

} // namespace orbx
