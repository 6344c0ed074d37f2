// The readers of what drives and discs give: sense data, CD-Text packs, ISO 9660 volumes and
// UDF volume structures.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "orbx/Ref.h"

#include <memory>
#include "orbx/IString.h"
#include "device/SenseInfo.h"
#include "disc/CCDText_Impl.h"
#include "tests/support/CDRStub.h"
#include "fs/CException.h"
#include "fs/IBlockSource.h"
#include "fs/ISORecords.h"
#include "fs/ISOVolumeParts.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/UdfVolumeReader.h"
#include "fs/udf/VolumeStructure.h"

namespace fuzz {

namespace {

std::vector<Bytes> senseSeeds()
{
    // The second seed carries a progress value: 0x80 marks the field as valid and 0x4000 of 65536
    // is a quarter done. The last one stops after 8 bytes, before the place of the additional
    // sense code at byte 12, so the decoder meets a short reply even without mutation.
    return {
        // fixed, medium not present
        {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x00, 0, 0, 0, 0},
        // fixed with progress (SKSV)
        {0xF0, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x04, 0x07, 0, 0x80, 0x40, 0x00},
        // descriptor layout
        {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 8, 0x02, 0x06, 0, 0, 0x80, 0x12, 0x34, 0},
        {0x71, 0, 0x03, 0, 0, 0, 0, 0},
    };
}

Outcome feedSense(const Bytes& input)
{
    // One instance serves the whole run. The decoder gets the placed bytes rather than the input,
    // so that a read past their end faults.
    static GuardedBytes guarded;
    const std::uint8_t* data = nullptr;
    if (!guarded.place(input, data)) return Outcome::Clean;
    SenseInfo info = DecodeSense(data, static_cast<std::uint32_t>(input.size()));
    // The results are dropped: the calls are there to run the lookups with whatever key, code and
    // qualifier the mutated bytes decode to.
    SenseKeyName(info.key);
    SenseToDiscState(&info);
    return Outcome::Success;
}

std::vector<Bytes> isoSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* name : {"libcdio/copying.iso", "libcdio/joliet.iso", "libcdio/bad-dir.iso", "libcdio/malformed.iso",
                             "libcdio/malformed2.iso", "libcdio/multi_extent_8k.iso", "libcdio/deep-directory.iso"}) {
        // A data file that cannot be had gives empty bytes and is left out, so this list can be
        // shorter than the names or even empty.
        Bytes b = testData(name);
        if (!b.empty()) seeds.push_back(std::move(b));
    }
    return seeds;
}

Outcome feedIsoAttach(const Bytes& input)
{
    try {
        BytesReadStream* stream = new BytesReadStream(input);
        // The reference from new passes to held, which releases it on return and on a throw. The
        // raw pointer stays usable as long as held lives.
        auto held = orbx::Ref<orbx::IReadStream>::adopt(stream);
        orbx::AttachedVolumeParts parts;
        return orbx::ReadAttachedVolumeParts(stream, 0, parts) ? Outcome::Success : Outcome::Clean;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

// The directories below the root, two levels down, as a reader of the volume walks them.
Outcome feedIsoDirectory(const Bytes& input)
{
    // Sectors 0 to 16 must be there, 34816 bytes, since the root record is taken straight from the
    // input below without the stream's checks.
    if (input.size() < 17 * 2048) return Outcome::Clean;
    try {
        BytesReadStream* stream = new BytesReadStream(input);
        auto held = orbx::Ref<orbx::IReadStream>::adopt(stream);
        // The primary volume descriptor is in sector 16 and has the 34-byte root directory record
        // at offset 156: bytes 32924 to 32957 of the image.
        const std::uint8_t* root = input.data() + 16 * 2048 + 156;
        std::vector<orbx::IsoRecord> level{orbx::IsoRecord(root, root + 34)};
        bool allRead = true;
        // The first round reads the root, the second its subdirectories; what the second finds is
        // collected but not read. The limit also ends the walk when a mutated directory points
        // back to one above it.
        for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
            std::vector<orbx::IsoRecord> below;
            for (const auto& dir : level) {
                std::vector<orbx::IsoRecord> records;
                if (!orbx::ReadDirectoryRecords(manager(), stream, 0, dir, records)) {
                    // One unreadable directory makes the outcome Clean, but its siblings are still
                    // walked.
                    allRead = false;
                    continue;
                }
                // Byte 25 holds the file flags and bit 2 marks a directory; the size is checked
                // first because a record may be shorter. The self and parent records are skipped,
                // as they would lead back to directories already read.
                for (auto& r : records)
                    if (r.size() > 25 && (r[25] & 2) && !orbx::IsSelfRecord(r.data()) && !orbx::IsParentRecord(r.data()))
                        below.push_back(std::move(r));
            }
            level = std::move(below);
        }
        return allRead ? Outcome::Success : Outcome::Clean;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

// Shows the input as a volume of 2048-byte blocks. A partial block at the end does not count: 5000
// bytes are 2 blocks, and the last 904 bytes cannot be reached. It keeps a reference only, so the
// input must outlive it.
class BlockSource final : public fs::IBlockSource {
public:
    explicit BlockSource(const Bytes& bytes) : bytes_(bytes) {}
    std::uint64_t GetFirstBlock() override { return 0; }
    std::uint64_t GetBlockCount() override { return bytes_.size() / 2048; }
    std::uint64_t GetBlockSize() override { return 2048; }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override
    {
        // Compared by subtraction because first + count can wrap: with 10 blocks, first 9 and the
        // largest 64-bit count add up to 8, which would pass. The check of first comes before it,
        // so that the subtraction cannot go below zero.
        if (first > GetBlockCount() || count > GetBlockCount() - first) throw fs::CException();
        std::memcpy(buffer, bytes_.data() + first * 2048, count * 2048);
    }

private:
    const Bytes& bytes_;
};

std::vector<Bytes> udfSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* name : {"libcdio/test-udf1.iso", "libcdio/udf102.iso"}) {
        Bytes b = testData(name);
        if (!b.empty()) seeds.push_back(std::move(b));
    }
    return seeds;
}

Outcome feedUdf(const Bytes& input)
{
    try {
        BlockSource source(input);
        std::uint64_t blocks = source.GetBlockCount();
        std::uint64_t at256 = 0, atEnd = 0;
        // The anchors found are not used further; the sequence reader below searches the same
        // block range by itself.
        fs::udf::FindAnchors(source, 0, blocks, at256, atEnd);
        std::vector<std::uint8_t> vrs;
        fs::udf::ReadVolumeRecognitionSequence(source, 0, vrs);
        std::vector<std::uint8_t> anchor;
        std::uint64_t location = 0;
        std::vector<std::uint8_t> sequence = fs::udf::ReadMainVolumeDescriptorSequence(source, 0, blocks, anchor, location);
        if (sequence.empty()) return Outcome::Clean;
        static GuardedBytes guarded;
        const std::uint8_t* data = nullptr;
        // The sequence is a buffer of its own, so it is placed again before a guard page: a tag
        // read past its end then faults instead of reading the heap.
        if (!guarded.place(sequence, data)) return Outcome::Clean;
        const std::uint8_t* end = data + sequence.size();
        for (const std::uint8_t* d = data; d; d = fs::udf::GetNextDescriptor(d, end, 2048)) {
            // What is left from this descriptor to the end, so it shrinks as the loop advances: of
            // 32768 bytes, 30720 remain at offset 2048. One bad tag ends the walk as Clean.
            auto available = static_cast<std::int32_t>(end - d);
            if (!fs::udf::CheckDescriptorTag(d, available)) return Outcome::Clean;
            fs::udf::GetTagIdentifier(d, available);
        }
        return Outcome::Success;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

std::vector<Bytes> udfOpenSeeds()
{
    std::vector<Bytes> seeds;
    Bytes b = testData("libcdio/udf102.iso");
    if (!b.empty()) seeds.push_back(std::move(b));
    return seeds;
}

// The whole open, then what a reader of the volume does: the root and its subdirectories
// walked with every entry's size and extents, a path looked up, the free space listed.
Outcome feedUdfOpen(const Bytes& input)
{
    try {
        BlockSource source(input);
        fs::udf::UdfVolumeReader reader;
        reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), nullptr);
        // Declared after the source and the reader, so the child iterators are destroyed before
        // the reader they came from.
        std::vector<std::unique_ptr<fs::udf::CNodeIterator>> children;
        for (fs::udf::CNodeIterator* it = reader.GetRoot(); it->HasCurrent(); it->MoveNext()) {
            it->GetName();
            it->GetInformationLength();
            if (fs::udf::CEnumExtents* e = it->EnumAllocationDescriptors()) {
                // A mutated chain of extents can be very long, so at most 1000 of them are visited
                // for each entry.
                for (int n = 0; e->HasCurrent() && n < 1000; e->MoveNext(), ++n)
                    e->LengthBytes();
                e->Release();
            }
            // At most four subdirectories are kept, to bound the work on an input. OpenChild may
            // give null, for which nothing is added.
            if (children.size() < 4)
                if (fs::udf::CNodeIterator* child = it->OpenChild())
                    children.emplace_back(child);
        }
        for (auto& child : children)
            for (child->Load(); child->HasCurrent(); child->MoveNext())
                child->GetInformationLength();
        // The path mixes both separators on purpose of the path splitter. The temporary owner
        // deletes the result at the end of the statement and accepts a null.
        std::unique_ptr<fs::udf::CNodeIterator>(reader.FindPath(L"/a/b\\c"));
        if (fs::udf::SpaceBitmapRef* bitmap = reader.GetSpaceBitmapRef(reader.GetMainPartitionIndex()))
            std::unique_ptr<fs::udf::CEnumExtentsVector>(fs::udf::EnumerateFreeSpace(*bitmap));
        return Outcome::Success;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

std::vector<Bytes> cdTextSeeds()
{
    std::vector<Bytes> seeds;
    if (Bytes album = testData("libcdio/cdtext.cdt"); !album.empty())
        seeds.push_back(std::move(album));
    // A double-byte title running into a second pack, in block 3.
    Bytes wide(36, 0);
    // Two packs of 18 bytes, both for track 1. In 0xB0 the top bit means double-byte text, the
    // next three bits are block 3 and the low four are character position 0. The second pack has
    // 0xB6, position 6, because the 12 text bytes of the first hold six double-byte characters.
    wide[0] = wide[18] = 0x80;
    wide[1] = wide[19] = 1;
    wide[3] = 0xB0;
    wide[21] = 0xB6;
    for (int i = 0; i < 12; i += 2)
        wide[4 + i] = static_cast<std::uint8_t>('A' + i);
    seeds.push_back(std::move(wide));
    return seeds;
}

// Reports 99 tracks, the most a CD can have, so that the texts of all track numbers can belong to
// the disc.
class ManyTracks final : public orbxtest::CDRStub {
public:
    std::int32_t GetTrackCount() override { return 99; }
};

Outcome feedCdText(const Bytes& input)
{
    static ManyTracks disc;
    static GuardedBytes guarded;
    const std::uint8_t* data = nullptr;
    if (!guarded.place(input, data)) return Outcome::Clean;
    // Only whole packs are counted: 40 bytes are 2 packs, and the 4 bytes left over are not
    // announced to the parser.
    auto text = orbx::Ref<orbx::ICDText>::adopt(new orbx::CCDText_Impl(
        manager(), &disc, data, static_cast<std::int32_t>(input.size() / 18), true));
    bool any = false;
    for (std::int32_t b = 0; b < text->GetTextBlockCount(); ++b) {
        text->SetTextBlock(b);
        // Track 0 stands for the disc's own text and 100 is one past the last possible track, so
        // each block gets 6 times 101 lookups, the last of every type out of range.
        for (std::int32_t type = 0x80; type <= 0x85; ++type)
            for (std::int32_t track = 0; track <= 100; ++track) {
                const auto s = orbx::Ref<orbx::IString>::adopt(track ? text->GetTrackText(track, type)
                                                                      : text->GetDiscText(type));
                // The lookup above runs every time; only the check of its string is skipped once a
                // text was found.
                any = any || (s && s->GetLength() > 0);
            }
    }
    return any ? Outcome::Success : Outcome::Clean;
}

} // namespace

const Driver kCdTextDriver{"cd-text", cdTextSeeds, feedCdText};
const Driver kSenseDriver{"sense", senseSeeds, feedSense};
const Driver kIsoAttachDriver{"iso-attach", isoSeeds, feedIsoAttach};
const Driver kIsoDirectoryDriver{"iso-directory", isoSeeds, feedIsoDirectory};
const Driver kUdfDriver{"udf", udfSeeds, feedUdf};
const Driver kUdfOpenDriver{"udf-open", udfOpenSeeds, feedUdfOpen};
// Shares feedUdfOpen with the driver above, but starts from both UDF images and also passes
// udfLayout.
const Driver kUdfOpenFieldsDriver{"udf-open-fields", udfSeeds, feedUdfOpen, udfLayout};

} // namespace fuzz
