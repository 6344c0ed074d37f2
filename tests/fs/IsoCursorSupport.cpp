#include "IsoCursorSupport.h"

#include "orbx/IString.h"
#include "fs/ISOVolumeParts.h"

#include <algorithm>
#include <cstring>

using namespace orbx;

namespace fstest {

IsoImage::IsoImage(std::vector<std::uint8_t> bytes, std::uint64_t offset) : bytes_(std::move(bytes)), offset_(offset)
{
    container_ = memoryStream(bytes_);
    volumeStream_ = Ref<IReadStream>::adopt(
        manager()->CreateSectionedReadStream(container_.get(), offset, bytes_.size() - offset, nullptr));
    filesystem_ = Ref<CISOFilesystem>::adopt(new CISOFilesystem(manager(), 0x19));
    Ref<IVolume> v = Ref<IVolume>::adopt(
        filesystem_->AttachVolumeAt(volumeStream_.get(), std::uint32_t(offset / 2048), nullptr));
    if (v)
        v->QueryInterface(kCISOVolumeIdentity, volume_.out());
    locators_ = Ref<IReadStreamLocatorMap>::adopt(manager()->CreateReadStreamLocatorMap());
}

Ref<IFilesystemCursor> IsoImage::cursorAt(bool joliet, std::uint64_t block, const std::string& pattern)
{
    Ref<IString> prefix = str("embobj:image.iso#flat:slice");
    Ref<IString> url = str(joliet ? "embobj:image.iso#fs@0:/joliet" : "embobj:image.iso#fs@0:/iso9660");
    Ref<IString> p = str(pattern.c_str());
    CFilesystemCursorBase::Where where{filesystem_.get(), volume_.get(), locators_.get(), volumeStream_.get(),
                                       2048, block, prefix.get(), url.get(), p.get(), 0x19};
    if (joliet)
        return Ref<IFilesystemCursor>::adopt(new CFilesystemCursorJoliet(where));
    return Ref<IFilesystemCursor>::adopt(new CFilesystemCursor(where));
}

Ref<IFilesystemCursor> IsoImage::cursor(bool joliet, const std::string& pattern, const std::string& path)
{
    if (!volume_)
        return nullptr;
    std::uint32_t extent = 0;
    if (joliet) {
        volume_->SetFlags(9);
        const std::wstring wide(path.begin(), path.end());
        if (!volume_->LookupJolietPath(wide.c_str(), &extent))
            return nullptr;
    } else {
        volume_->SetFlags(1);
        if (!volume_->LookupPath(path.c_str(), &extent))
            return nullptr;
    }
    return cursorAt(joliet, extent, pattern);
}

std::vector<std::uint8_t> DirectoryRecord(const std::string& identifier, std::uint32_t extent, std::uint32_t size,
                                          std::uint8_t flags)
{
    const std::size_t length = 33 + identifier.size() + (identifier.size() % 2 == 0 ? 1 : 0);
    std::vector<std::uint8_t> r(length);
    r[0] = std::uint8_t(length);
    for (int i = 0; i < 4; ++i) {
        r[2 + i] = std::uint8_t(extent >> (8 * i));
        r[9 - i] = std::uint8_t(extent >> (8 * i));
        r[10 + i] = std::uint8_t(size >> (8 * i));
        r[17 - i] = std::uint8_t(size >> (8 * i));
    }
    const std::uint8_t date[7] = {104, 3, 12, 2, 18, 3, 236};  // 2004-03-12 02:18:03 at -5 h
    std::memcpy(r.data() + 18, date, 7);
    r[25] = flags;
    r[28] = 1;
    r[31] = 1;
    r[32] = std::uint8_t(identifier.size());
    std::memcpy(r.data() + 33, identifier.data(), identifier.size());
    return r;
}

std::vector<std::uint8_t> ImageWithRoot(const std::vector<std::vector<std::uint8_t>>& rootBlocks)
{
    // Up to block 40 at least: the hand-made files' data (block 30 on) lies inside the image,
    // since the cursors leave out files whose data the image does not hold.
    const std::size_t blocks = std::max<std::size_t>(kRootBlock + rootBlocks.size() + 2, 40);
    std::vector<std::uint8_t> image(blocks * 2048);
    auto block = [&](std::size_t n) { return image.data() + n * 2048; };
    auto le32 = [](std::uint8_t* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = std::uint8_t(v >> (8 * i));
    };
    std::uint8_t* pvd = block(16);
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
    le32(pvd + 132, 10);
    le32(pvd + 140, 18);
    pvd[151] = 19;
    const auto root = DirectoryRecord(std::string(1, '\0'), kRootBlock, std::uint32_t(rootBlocks.size() * 2048), 2);
    std::memcpy(pvd + 156, root.data(), 34);
    std::uint8_t* terminator = block(17);
    terminator[0] = 255;
    std::memcpy(terminator + 1, "CD001", 5);
    terminator[6] = 1;
    // Path tables of the root alone, L and M.
    block(18)[0] = 1;
    le32(block(18) + 2, kRootBlock);
    block(18)[6] = 1;
    block(19)[0] = 1;
    block(19)[5] = kRootBlock;
    block(19)[7] = 1;
    for (std::size_t k = 0; k < rootBlocks.size(); ++k)
        std::memcpy(block(kRootBlock + k), rootBlocks[k].data(), std::min<std::size_t>(rootBlocks[k].size(), 2048));
    return image;
}

std::vector<std::string> ListNames(IFilesystemCursor* cursor)
{
    std::vector<std::string> names;
    while (cursor && cursor->Next())
        names.push_back(take(cursor->GetName()));
    return names;
}

} // namespace fstest
