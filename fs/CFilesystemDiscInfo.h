#pragma once
// Which file systems a disc carries and where their structures lie: ISO 9660 (its levels and
// long names), Joliet, UDF with its revision, partition, metadata and anchors, the El Torito
// boot image, the volume recognition sequence and, on discs this library wrote, the
// disc-information file. The region map never holds two regions over one block.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "fs/DiscInfoFile.h"
#include "orbx/IElToritoBootImage.h"
#include "orbx/IFilesystem.h"
#include "orbx/IFilesystemDiscInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orbx {

class ICDRom;

class CFilesystemDiscInfo final : public CInterface_Impl<IFilesystemDiscInfo, iid::FilesystemDiscInfo> {
public:
    enum RegionKind : std::uint32_t {
        kSystemArea = 0,
        kFirstAnchor = 1,
        kSecondAnchor = 2,
        kRecognition = 3,
        kVolume = 4,
        kMetadata = 5,
        kGap = 6,
    };
    struct Region {
        std::uint64_t start;
        std::uint64_t length;
        std::uint32_t kind;
        friend bool operator==(const Region&, const Region&) = default;
    };

    // Empty: no regions or names; the indexes, revision, boot sector and size all ones. A
    // null status device stands for the library's default one.
    CFilesystemDiscInfo(IManager* manager, IStatusDevice* status);

    // Reads the disc once, through the 2048-byte blocks of its data (disc slot 21 with 8)
    // and whether it is blank (slot 58 of its interface 9). Nothing it meets is thrown: a
    // volume that cannot be read is left out, the rest still found.
    void Analyze(ICDRom* disc);

    std::uint32_t GetRegionCount() override { return std::uint32_t(regions_.size()); }  // slot 3
    // Slots 4 to 6 answer 0 and slot 7 all ones for an index past the last region.
    std::uint64_t GetRegionStart(std::uint32_t index) override;                          // slot 4
    std::uint64_t GetRegionEnd(std::uint32_t index) override;                            // slot 5
    std::uint64_t GetRegionLength(std::uint32_t index) override;                         // slot 6
    std::uint32_t GetRegionKind(std::uint32_t index) override;                           // slot 7
    std::int32_t GetRecognitionRegion() override { return recognitionRegion_; }          // slot 8
    std::int32_t GetFirstAnchorRegion() override { return firstAnchorRegion_; }          // slot 9
    std::int32_t GetSecondAnchorRegion() override { return secondAnchorRegion_; }        // slot 10
    // Null without a sequence.
    const std::uint8_t* GetRecognitionSequence() override;                               // slot 11
    std::int32_t GetRecognitionSequenceSize() override { return std::int32_t(recognition_.size()); }  // slot 12
    std::uint64_t GetMainSequenceLocation() override { return mainSequenceLocation_; }  // slot 13
    // Major number in the high byte, minor in the low one, both BCD: 2.50 is 0x0250.
    std::uint32_t GetUdfRevision() override { return udfRevision_; }                    // slot 14
    // The file read from the disc written again into a new stream; null without one.
    IReadStream* GetDiscInfoFile() override;                                             // slot 15
    std::uint64_t GetDiscInfoLocation() override { return discInfoLocation_; }          // slot 16
    IElToritoBootImage* GetBootImage() override;                                         // slot 17
    std::uint64_t GetBootImageSector() override { return bootImageSector_; }            // slot 18
    std::uint64_t GetBootImageSize() override { return bootImageSize_; }                // slot 19
    // The names found, each once whatever its case, in the order found.
    IEnum* GetFilesystemNames() override;                                                // slot 20
    void DeletingDestructor(std::uint32_t flags) override;                               // slot 21

    // Cuts what the region overlaps out of the regions there; an empty one adds nothing.
    void AddRegion(std::uint64_t start, std::uint64_t length, std::uint32_t kind);
    void AddName(const char* name);
    const std::vector<Region>& Regions() const { return regions_; }

private:
    ~CFilesystemDiscInfo() override;
    bool analyzeIso(IReadStream* bytes, IBlockReadStream* blocks);
    bool analyzeUdf(IReadStream* bytes);
    void fillGaps();
    std::int32_t indexOf(std::uint32_t kind) const;

    Ref<IManager> manager_;
    std::vector<std::uint8_t> recognition_;
    std::uint32_t udfRevision_ = ~0u;
    std::vector<Region> regions_;
    std::int32_t recognitionRegion_ = -1;
    std::int32_t firstAnchorRegion_ = -1;
    std::int32_t secondAnchorRegion_ = -1;
    std::uint64_t mainSequenceLocation_ = 0;
    std::unique_ptr<std::vector<DiscInfoSession>> discInfoFile_;
    std::uint64_t discInfoLocation_ = 0;
    Ref<IElToritoBootImage> bootImage_;
    std::uint64_t bootImageSector_ = ~0ull;
    std::uint64_t bootImageSize_ = ~0ull;
    std::vector<Ref<IString>> names_;
    Ref<IStatusDevice> status_;
    Ref<IFilesystem> filesystem_;
};

} // namespace orbx
