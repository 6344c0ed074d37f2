#pragma once
// The boot-info table of an El Torito boot image (the 56 bytes at byte 8 that boot loaders
// made for the mkisofs method expect the disc writer to fill): its check and its patch.
// Table fields, little-endian: 8 the primary descriptor's sector, 12 the image's sector,
// 16 the image's length, 20 the sum of the image's 32-bit words from byte 64 on, 24-63
// reserved. 0xDEADBEEF in length and checksum marks a table never filled in.
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"

#include <cstdint>

namespace orbx {

class IManager;

class CBootImageCheck {
public:
    // flags of CheckBootInfoTable; kTableOptional: an image whose table is not valid (-114)
    // may still be used as it is, so that failure sends no message and leaves the last error
    // alone (GetFailure tells it).
    static constexpr std::uint32_t kUseImageSize = 1, kRequireTable = 2, kTableOptional = 4;

    // quiet: failures send no message and leave the last error alone (a disc's image that
    // has no table is no error when it is only looked at).
    CBootImageCheck(IManager* manager, IStatusDevice* status, bool quiet = false);

    // Without kRequireTable only the size is checked (-113 under 64 bytes). With it the
    // table must be valid: -113 when its 64 bytes cannot be read, -115 for a placeholder
    // without kUseImageSize, -114 for a length below 64 or past the image, a reserved area
    // that is neither zeros nor DEADBEEF words, or a wrong checksum. True keeps the image.
    bool CheckBootInfoTable(IReadStream* image, std::uint32_t flags);
    // Adds the little-endian 32-bit words of count bytes from the stream's position, read
    // in 2048-byte pieces, a short last piece zero-filled. False when the stream failed.
    bool SumWords(IReadStream* stream, std::int32_t count, std::uint32_t* checksum);
    // After a successful check: the image with its table filled (length and checksum), and
    // where the two sector fields lie, which the caller fills once the image is placed
    // (before the stream's first bytes are read). Null on a read failure.
    IReadStream* PatchBootInfoTable(std::uint32_t** bootImageSector, std::uint32_t** descriptorSector);

    std::uint32_t GetBootFileLength() const { return length_; }
    // The message id of the last check's failure, 0 after a success or a failure without one.
    std::int32_t GetFailure() const { return failure_; }

private:
    bool fail(std::int32_t messageId);

    Ref<IManager> manager_;
    Ref<IStatusDevice> status_;
    bool quiet_;
    std::uint32_t flags_ = 0;
    std::int32_t failure_ = 0;
    Ref<IReadStream> image_;
    std::uint32_t length_ = 0;
    std::uint32_t blockSize_ = 2048;
};

} // namespace orbx
