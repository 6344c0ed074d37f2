#pragma once
// The data-disc image of one new session: one mode-1 track whose blocks are the gap before
// it, the built volume and the padding after it, read as one block stream. The creator
// makes it when nothing of the volume is streamed, builds it once and detaches itself
// before it goes; from then on the image frees what it holds on its own.
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "fs/CISOVolume.h"
#include "image/CSessionedDiscImage_Impl.h"

#include <cstdint>

namespace orbx {

class IDataDiscImageOwner;

class CISOMSDiscImage final : public CSessionedDiscImage_Impl {
public:
    // The owner is not counted; the volume and the target (null: an image file) are.
    CISOMSDiscImage(IDataDiscImageOwner* owner, CISOVolume* volume, ICDR* target);

    // At 1 with the owner attached, the owner hears that only it holds the image.
    std::int32_t Release() override;

    // Lays the volume out at the target's next track and adds the session. False, nothing
    // added, without a volume, with a target that is not ready or takes no further track,
    // and when the volume does not build (the volume is then let go).
    bool Build();
    void DetachOwner() { owner_ = nullptr; }

    // Blocks of zeros behind a volume of that many blocks: the padding base and what
    // reaches the next multiple of 16 (16 more when already there), the track at least
    // 304 blocks long.
    static std::uint64_t PaddingBlocks(std::uint64_t volumeBlocks, std::uint64_t paddingBase);

protected:
    ~CISOMSDiscImage() override;

private:
    IDataDiscImageOwner* owner_;
    Ref<CISOVolume> volume_;
    Ref<ICDR> target_;
};

} // namespace orbx
