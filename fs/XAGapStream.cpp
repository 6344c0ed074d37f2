/*
 * Fills a gap with up to three streams in order, moving start and length forward after each, and
 * joins them when there is more than one.
 */
#include "fs/XAGapStream.h"

#include "orbx/IManager.h"
#include "fs/CISOVolume.h"
#include "fs/CXAReadStream.h"

#include <vector>

namespace orbx {

namespace {

constexpr std::uint32_t kGapXAFlags = xaflags::Data | xaflags::NoEndOfFile;

} // namespace

IReadStream* CreateXAGapStream(CISOVolume* volume, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                               IStatusDevice* sd)
{
    if (!volume || blockSize == 0)
        return nullptr;
    IManager* manager = volume->manager();
    std::vector<Ref<IReadStream>> parts;
    if (start % blockSize != 0 && length > 0) {
        // With blocks of 2336, start 3000 lies 664 bytes into a block, so head is 1672 and start
        // moves to 4672. A length shorter than head becomes 0.
        const std::uint64_t head = blockSize - start % blockSize;
        parts.push_back(Ref<IReadStream>::adopt(manager->CreateNullStream(head, sd)));
        start += head;
        length = length > head ? length - head : 0;
    }
    if (length > blockSize) {
        const std::uint64_t blocks = length / blockSize;
        Ref<IReadStream> zeros = Ref<IReadStream>::adopt(manager->CreateNullStream(blocks * kXAForm1UserBytes, sd));
        parts.push_back(Ref<IReadStream>::adopt(new CXAReadStream(zeros.get(), kGapXAFlags, 0)));
        start += blocks * blockSize;
        length -= blocks * blockSize;
    }
    // start is on a block boundary by now, so this part is one whole block.
    if (length > 0)
        parts.push_back(Ref<IReadStream>::adopt(manager->CreateNullStream(blockSize - start % blockSize, sd)));
    for (const Ref<IReadStream>& p : parts)
        if (!p)
            return nullptr;
    // Null means failure, so an empty gap gets an empty stream instead.
    if (parts.empty())
        return manager->CreateNullStream(0, sd);
    if (parts.size() == 1)
        return parts.front().detach();
    // Borrowed pointers: parts must keep its references until the joining call returns.
    std::vector<IReadStream*> raw;
    for (const Ref<IReadStream>& p : parts)
        raw.push_back(p.get());
    return manager->CreateConcatReadStream(raw.data(), std::uint32_t(raw.size()), sd);
}

} // namespace orbx
