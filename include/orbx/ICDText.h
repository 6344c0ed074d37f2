#pragma once
// A disc's CD-Text: per text block, the disc's texts and each track's, by pack type.
#include "orbx/IInterface.h"
#include "orbx/IString.h"

#include <cstdint>

namespace orbx {

class ICDR;

// The pack types that carry texts.
namespace cd_text_pack {
inline constexpr std::int32_t Title = 0x80;
inline constexpr std::int32_t Performer = 0x81;
inline constexpr std::int32_t Songwriter = 0x82;
inline constexpr std::int32_t Composer = 0x83;
inline constexpr std::int32_t Arranger = 0x84;
inline constexpr std::int32_t Message = 0x85;
} // namespace cd_text_pack

class ICDText : public IInterface {
public:
    virtual std::int32_t GetTextBlockCount() = 0;                           // slot 3
    virtual std::int32_t GetTextBlock() = 0;                                // slot 4
    // Selects the block the text operations work on; an index outside the blocks is ignored.
    virtual void SetTextBlock(std::int32_t block) = 0;                      // slot 5
    virtual bool IsReadOnly() = 0;                                          // slot 6
    virtual ICDR* GetDisc() = 0;                                            // slot 7
    virtual IString* GetDiscText(std::int32_t packType) = 0;                // slot 8
    // Tracks count from 1.
    virtual IString* GetTrackText(std::int32_t track, std::int32_t packType) = 0;  // slot 9
    virtual bool SetDiscText(std::int32_t packType, IString* text) = 0;     // slot 10
    virtual bool SetTrackText(std::int32_t track, std::int32_t packType, IString* text) = 0;  // slot 11
    virtual void DeletingDestructor(std::uint32_t flags) = 0;               // slot 12

protected:
    ~ICDText() = default;
};

} // namespace orbx
