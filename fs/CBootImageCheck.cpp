#include "fs/CBootImageCheck.h"

#include "orbx/IManager.h"
#include "core/MessageReport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orbx {

namespace {

constexpr std::uint32_t kTableEnd = 64;
constexpr std::uint32_t kPlaceholder = 0xDEADBEEF;
constexpr std::int32_t kTooSmall = -113, kNotPatchable = -114, kSizeRequired = -115;

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

void putLE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

CBootImageCheck::CBootImageCheck(IManager* manager, IStatusDevice* status, bool quiet)
    : manager_(manager), status_(status), quiet_(quiet)
{
}

bool CBootImageCheck::fail(std::int32_t messageId)
{
    failure_ = messageId;
    const bool tolerated = messageId == kNotPatchable && (flags_ & kTableOptional);
    if (!quiet_ && !tolerated)
        reportMessage(status_.get(), 0x20, 1, messageId, {});
    return false;
}

bool CBootImageCheck::CheckBootInfoTable(IReadStream* image, std::uint32_t flags)
{
    flags_ = flags;
    failure_ = 0;
    if (!image)
        return false;
    const std::uint64_t imageSize = image->GetSize();
    if (!(flags & kRequireTable)) {
        if (imageSize < kTableEnd)
            return fail(kTooSmall);
        image_ = Ref<IReadStream>(image);
        length_ = std::uint32_t(imageSize);
        return true;
    }
    if (!image->Rewind())
        return false;
    std::uint8_t head[kTableEnd];
    if (!image->ReadExact(head, kTableEnd))
        return fail(kTooSmall);
    std::uint32_t length = le32(head + 16);
    const std::uint32_t checksum = le32(head + 20);
    if (length == kPlaceholder && checksum == kPlaceholder) {
        if (!(flags & kUseImageSize))
            return fail(kSizeRequired);
        length = std::uint32_t(imageSize);
    } else if (flags & kUseImageSize) {
        length = std::uint32_t(imageSize);
    }
    // A stored length below the table's own end names no image.
    if (length < kTableEnd || imageSize < length)
        return fail(kNotPatchable);
    bool zeros = true, placeholders = true;
    for (std::uint32_t at = 24; at < kTableEnd; at += 4) {
        zeros = zeros && le32(head + at) == 0;
        placeholders = placeholders && le32(head + at) == kPlaceholder;
    }
    if (!zeros && !placeholders)
        return fail(kNotPatchable);
    std::uint32_t sum = 0;
    if (!SumWords(image, std::int32_t(length - kTableEnd), &sum) || !image->Rewind())
        return false;
    if (sum != checksum)
        return fail(kNotPatchable);
    image_ = Ref<IReadStream>(image);
    length_ = length;
    return true;
}

bool CBootImageCheck::SumWords(IReadStream* stream, std::int32_t count, std::uint32_t* checksum)
{
    std::vector<std::uint8_t> piece(blockSize_);
    std::uint32_t sum = *checksum;
    std::int64_t left = count;
    while (left > 0) {
        const std::uint32_t want = std::uint32_t(std::min<std::int64_t>(left, blockSize_));
        const std::uint32_t got = stream->Read(piece.data(), want);
        std::memset(piece.data() + got, 0, blockSize_ - got);
        for (std::uint32_t at = 0; at < blockSize_; at += 4)
            sum += le32(piece.data() + at);
        left -= want;
        if (got < want)
            break;
    }
    *checksum = sum;
    return !stream->HasFailed();
}

IReadStream* CBootImageCheck::PatchBootInfoTable(std::uint32_t** bootImageSector, std::uint32_t** descriptorSector)
{
    if (!image_ || !image_->Rewind())
        return nullptr;
    auto* head = static_cast<std::uint8_t*>(std::calloc(1, kTableEnd));
    if (!head)
        return nullptr;
    if (!image_->ReadExact(head, kTableEnd)) {
        std::free(head);
        return nullptr;
    }
    putLE32(head + 16, length_);
    std::memset(head + 20, 0, kTableEnd - 20);
    std::uint32_t sum = 0;
    if (!SumWords(image_.get(), std::int32_t(length_ - kTableEnd), &sum)) {
        std::free(head);
        return nullptr;
    }
    putLE32(head + 20, sum);
    Ref<IReadStream> table = Ref<IReadStream>::adopt(manager_->CreateBufferReadStream2(head, kTableEnd, 1, status_.get()));
    if (!table) {
        std::free(head);
        return nullptr;
    }
    Ref<IReadStream> rest = Ref<IReadStream>::adopt(
        manager_->CreateSectionedReadStream(image_.get(), kTableEnd, length_ - kTableEnd, status_.get()));
    if (!rest)
        return nullptr;
    IReadStream* parts[] = {table.get(), rest.get()};
    IReadStream* patched = manager_->CreateConcatReadStream(parts, 2, status_.get());
    if (patched) {
        if (bootImageSector)
            *bootImageSector = reinterpret_cast<std::uint32_t*>(head + 12);
        if (descriptorSector)
            *descriptorSector = reinterpret_cast<std::uint32_t*>(head + 8);
    }
    return patched;
}

} // namespace orbx
