#pragma once
// What the library knows of the disc in a drive: the replies that describe its layout as the
// drive gave them, and the type the library decided on. Immutable once its maker has filled
// it; Allocate only adds buffers that are missing.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

// Buffer kinds of ICDInfo::Allocate.
enum class CDInfoBuffer : std::int32_t {
    DiscInformation = 0,     // 34 bytes
    SessionInformation = 1,  // 12 bytes
    Pma = 2,                 // count x 15, count stored
    Toc = 3,                 // count x 8 + 4
    TrackInformation = 4,    // count x 34, count stored
    FullToc = 5,             // count x 11 + 4
    CDTextPacks = 6,         // count x 18, count stored
    LayerSizes = 8,          // count x 8, count stored
};

class ICDInfo : public IInterface {
public:
    // An independent deep copy; null when memory runs out.
    virtual ICDInfo* Clone() = 0;                                            // slot 3
    // Creates the buffer of that kind (see CDInfoBuffer) when it does not exist yet; false
    // when it exists, the kind is unknown or memory runs out. The new buffer is cleared.
    virtual bool Allocate(std::int32_t kind, std::uint32_t count) = 0;       // slot 4

    // The getters hand out the object's own buffers, without a reference or a copy: they live
    // as long as the object. A missing buffer is null with its count as stored.
    virtual std::uint8_t* GetDiscInformation() = 0;                          // slot 5
    virtual std::uint8_t* GetSessionInformation() = 0;                       // slot 6
    virtual std::uint32_t GetPmaCount() = 0;                                 // slot 7
    virtual std::uint8_t* GetPma() = 0;                                      // slot 8
    virtual std::uint32_t GetTocCount() = 0;                                 // slot 9
    virtual std::uint8_t* GetToc() = 0;                                      // slot 10
    virtual std::uint32_t GetTrackCount() = 0;                               // slot 11
    virtual std::uint8_t* GetTrackInformation() = 0;                         // slot 12
    virtual std::uint32_t GetCapacity() = 0;                                 // slot 13
    virtual std::uint32_t GetFullTocCount() = 0;                             // slot 14
    virtual std::uint8_t* GetFullToc() = 0;                                  // slot 15
    virtual std::uint32_t GetCDTextPackCount() = 0;                          // slot 16
    virtual std::uint8_t* GetCDTextPacks() = 0;                              // slot 17
    virtual const char* GetDiscTypeName() = 0;                               // slot 18
    virtual const char* GetFamilyName() = 0;                                 // slot 19
    virtual std::int32_t GetDiscTypeIndex() = 0;                             // slot 20
    virtual std::int32_t GetCategory() = 0;                                  // slot 21
    virtual bool IsErasable() = 0;                                           // slot 22
    virtual std::uint32_t GetLayerCount() = 0;                               // slot 23
    // 0 for an index at or above GetLayerCount.
    virtual std::uint64_t GetLayerSize(std::uint32_t index) = 0;             // slot 24
    virtual std::uint64_t GetReadCompatibilityAddress() = 0;                 // slot 25
    virtual std::uint64_t GetCapacity64() = 0;                               // slot 26
    virtual std::uint64_t GetLastAddress() = 0;                              // slot 27
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 28

protected:
    ~ICDInfo() = default;
};

} // namespace orbx
