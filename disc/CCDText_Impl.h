#pragma once
// The CD-Text a disc carried when it was read: the texts of every block, parsed from the
// 18-byte packs of READ TOC format 5 and kept apart from the disc, which may change later.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDText.h"

#include <cstdint>
#include <map>
#include <vector>

namespace orbx {

class ICDR;

// The CD-Text of the disc in the drive, read anew: null when the drive reads no structure, when
// a different disc is in the drive now, or when the disc carries no CD-Text.
ICDText* ReadDiscCDText(IManager* manager, ICDR* disc);

class CCDText_Impl final : public CInterface_Impl<ICDText, iid::CDText> {
public:
    // packCount packs of 18 bytes; readOnly for a complete disc, whose texts cannot be written.
    CCDText_Impl(IManager* manager, ICDR* disc, const std::uint8_t* packs, std::int32_t packCount, bool readOnly);

    std::int32_t GetTextBlockCount() override { return static_cast<std::int32_t>(blocks_.size()); }  // slot 3
    std::int32_t GetTextBlock() override { return current_; }               // slot 4
    void SetTextBlock(std::int32_t block) override;                         // slot 5
    bool IsReadOnly() override { return readOnly_; }                        // slot 6
    ICDR* GetDisc() override;                                               // slot 7
    IString* GetDiscText(std::int32_t packType) override;                   // slot 8
    IString* GetTrackText(std::int32_t track, std::int32_t packType) override;  // slot 9
    bool SetDiscText(std::int32_t packType, IString* text) override;        // slot 10
    bool SetTrackText(std::int32_t track, std::int32_t packType, IString* text) override;  // slot 11
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 12

private:
    using Texts = std::map<std::int32_t, Ref<IString>>;
    struct TextBlock {
        Texts disc;
        std::vector<Texts> tracks;  // entry i for track i + 1
    };

    ~CCDText_Impl() override;
    void parsePack(const std::uint8_t* pack, const std::uint8_t* previous);
    // The pack's text from character `from` to its first zero character or its end.
    Ref<IString> packText(const std::uint8_t* pack, std::int32_t from) const;
    Ref<IString> textOf(std::int32_t track, std::int32_t packType);
    Ref<IString> joined(IString* a, IString* b, IString* c) const;
    // Track 0 names the disc's texts.
    Texts* textsOf(std::int32_t track);
    bool store(std::int32_t track, std::int32_t packType, IString* text);

    IManager* manager_;
    bool readOnly_ = false;
    ICDR* disc_;
    std::int32_t current_ = 0;
    std::vector<TextBlock> blocks_;
};

} // namespace orbx
