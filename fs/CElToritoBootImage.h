#pragma once
// An El Torito boot image description, and its one-line text form
// "bootimage.raw:platform;emulation;sectors;segment;".
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IElToritoBootImage.h"

namespace orbx {

class IManager;

class CElToritoBootImage final : public CInterface_Impl<IElToritoBootImage, iid::ElToritoBootImage> {
public:
    // References id (may be null).
    CElToritoBootImage(IString* id, std::uint32_t emulation, std::uint32_t platform, std::uint32_t loadSegment,
                       std::uint32_t sectorCount);

    IString* GetIdString() override;                                         // slot 3
    std::uint32_t GetEmulation() override { return emulation_; }             // slot 4
    std::uint32_t GetPlatform() override { return platform_; }               // slot 5
    std::uint32_t GetLoadSegment() override { return loadSegment_; }         // slot 6
    std::uint32_t GetSectorCount() override { return sectorCount_; }         // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 8

private:
    ~CElToritoBootImage() override = default;

    Ref<IString> id_;
    std::uint32_t emulation_;
    std::uint32_t platform_;
    std::uint32_t loadSegment_;
    std::uint32_t sectorCount_;
};

// "x86", "ppc", "mac", "efi" for 0, 1, 2, 0xEF; null for any other value.
const char* ElToritoPlatformName(std::int32_t platform);
// "noemulation", "120disk", "144disk", "288disk", "harddisk" for 0 to 4; else null.
const char* ElToritoEmulationName(std::int32_t emulation);

// The image a "bootimage.raw:" text names, with one reference; null for any other text (the
// names compare exactly; fields after the fourth are ignored; ";" runs count as one).
CElToritoBootImage* ParseElToritoBootOptions(IString* text);
// The text of an image, ending with ";"; null when its platform or emulation has no name.
IString* FormatElToritoBootOptions(IManager* manager, IElToritoBootImage* image);

} // namespace orbx
