#pragma once
// Small UDF volumes laid out byte by byte for the reader's tests: the recognition sequence,
// an anchor at 256, main and reserve descriptor sequences, one partition of 128 blocks at
// block 272, and the partition maps asked for. The file set descriptor, the directories and
// the file entries lie in the content partition (one of the maps); file data in the main
// partition. A virtual map gets a UDF 1.50 VAT in the session's last block, a metadata map a
// metadata file at partition block 0 whose one extent holds the content blocks, a sparable
// map its sparing tables at blocks 260 on.
//
// Every descriptor is built from the standards' field positions here, not by the library's
// writer, so that the reader is judged against an independent layout.
#include "fs/udf/DescriptorTag.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace udftest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint64_t kBlock = 2048;
inline constexpr std::uint64_t kImageBlocks = 400;
inline constexpr std::uint64_t kPartitionStart = 272;
inline constexpr std::uint64_t kPartitionLength = kImageBlocks - kPartitionStart;
inline constexpr std::uint64_t kMainSequence = 32, kReserveSequence = 64, kSparingTables = 260;
// Partition block of the first content block (block 0 holds a metadata file when there is one).
inline constexpr std::uint64_t kContentStart = 1;

struct Map {
    enum Kind { Type1, Sparable, Virtual, Metadata } kind = Type1;
    std::uint16_t partitionNumber = 0;
    std::uint8_t sparingTables = 1;  // sparable maps
};

struct Entry {
    std::string name;  // 8-bit characters
    Bytes data;        // a file's bytes
    bool directory = false;
    std::vector<Entry> children;
    std::uint32_t icbLength = kBlock;  // the length its FID gives the ICB extent
};

struct Spec {
    std::uint16_t revision = 0x0201;
    std::vector<Map> maps{Map{}};
    std::size_t contentMap = 0;        // the map the file set and directories lie in
    std::vector<std::uint16_t> partitionDescriptors{0};
    bool primary = true;
    std::uint8_t osClass = 4;
    std::uint32_t rootIcbLength = kBlock;
    std::vector<Entry> root;
    std::int64_t vatLength = -1;       // the VAT entry's information length; -1: 36 + 4n
    const char* implementation = "*HandMade";
    std::uint16_t implementationValues[2] = {0, 0};  // the suffix's words at 2-3 and 4-5
    // The partition header's unallocated space bitmap extent (length, position); length 0:
    // none.
    std::uint32_t bitmapLength = 0, bitmapPosition = 0;
    // A second primary, partition (number 0, starting at block 0) and logical volume
    // descriptor (OS class 9) after the first ones.
    bool duplicates = false;
};

namespace detail {

inline void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void put64(std::uint8_t* p, std::uint64_t v)
{
    put32(p, std::uint32_t(v));
    put32(p + 4, std::uint32_t(v >> 32));
}

} // namespace detail

// ECMA-167 3/7.2: identifier, version, checksum, serial, CRC over the length bytes after the
// tag, location.
inline void finishTag(std::uint8_t* d, std::uint16_t id, std::uint32_t location, std::uint32_t length,
                      std::uint16_t version = 2)
{
    detail::put16(d, id);
    detail::put16(d + 2, version);
    detail::put16(d + 6, 1);
    detail::put16(d + 10, length - 16);
    detail::put32(d + 12, location);
    const std::uint32_t crc = fs::udf::CalcDescriptorCrc(d + 16, std::int32_t(length - 16));
    detail::put16(d + 8, crc);
    std::uint8_t sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum = std::uint8_t(sum + d[i]);
    d[4] = sum;
}

class HandMadeVolume {
public:
    explicit HandMadeVolume(const Spec& spec) : spec_(spec), image_(kImageBlocks * kBlock, 0) { build(); }

    Bytes& image() { return image_; }
    std::uint8_t* block(std::uint64_t b) { return image_.data() + b * kBlock; }
    // Source block of the content block k (0 the file set descriptor, 1 the root's entry, 2 its
    // directory data, then each entry's, depth first).
    std::uint64_t contentBlock(std::uint64_t k) const { return kPartitionStart + kContentStart + k; }
    std::uint64_t vatBlock() const { return kImageBlocks - 1; }
    // Recomputes the CRC and checksum of the descriptor at d after a patch.
    static void refresh(std::uint8_t* d)
    {
        finishTag(d, std::uint16_t(d[0] | d[1] << 8), std::uint32_t(d[12] | d[13] << 8 | d[14] << 16) | std::uint32_t(d[15]) << 24,
                  std::uint32_t(d[10] | d[11] << 8) + 16, std::uint16_t(d[2] | d[3] << 8));
    }

private:
    using Byte = std::uint8_t;

    const Spec spec_;
    Bytes image_;
    std::uint64_t contentBlocks_ = 0;  // content blocks laid out so far
    std::uint64_t dataNext_ = 0;       // next partition block for file data
    std::vector<std::uint32_t> vat_;   // content block -> partition block

    bool virtualContent() const { return spec_.maps[spec_.contentMap].kind == Map::Virtual; }
    bool metadataContent() const { return spec_.maps[spec_.contentMap].kind == Map::Metadata; }
    std::uint16_t mainIndex() const
    {
        for (std::size_t k = 0; k < spec_.maps.size(); ++k)
            if (spec_.maps[k].kind == Map::Type1 || spec_.maps[k].kind == Map::Sparable)
                return std::uint16_t(k);
        return 0;
    }
    // The block a reference in the content partition names for content block k.
    std::uint32_t contentRef(std::uint64_t k) const
    {
        return virtualContent() || metadataContent() ? std::uint32_t(k) : std::uint32_t(kContentStart + k);
    }
    std::uint64_t newContentBlock()
    {
        vat_.push_back(std::uint32_t(kContentStart + contentBlocks_));
        return contentBlocks_++;
    }

    static void longAd(Byte* p, std::uint32_t length, std::uint32_t block, std::uint16_t partition)
    {
        detail::put32(p, length);
        detail::put32(p + 4, block);
        detail::put16(p + 8, partition);
    }
    static void dstring(Byte* field, std::size_t size, const std::string& text)
    {
        field[0] = 8;
        std::memcpy(field + 1, text.data(), text.size());
        field[size - 1] = Byte(text.size() + 1);
    }
    static void regid(Byte* p, const char* id) { std::memcpy(p + 1, id, std::strlen(id)); }

    // ECMA-167 4/14.9 File Entry with one long descriptor (or embedded data, or none).
    void fileEntry(Byte* e, std::uint32_t location, std::uint8_t fileType, std::uint64_t length,
                   const Bytes* embedded, std::uint32_t adBlock, std::uint16_t adPartition, std::uint32_t adType = 1,
                   std::uint32_t adLength = ~0u)
    {
        detail::put16(e + 20, 4);   // strategy
        detail::put16(e + 24, 1);   // maximum entries
        e[27] = fileType;
        detail::put16(e + 34, embedded ? 3 : adType);
        detail::put32(e + 36, 0xFFFFFFFFu);
        detail::put32(e + 40, 0xFFFFFFFFu);
        detail::put32(e + 44, 0x14A5);
        detail::put16(e + 48, 1);
        detail::put64(e + 56, length);
        detail::put64(e + 64, embedded ? 0 : (length + kBlock - 1) / kBlock);
        detail::put32(e + 108, 1);
        regid(e + 128, "*HandMade");
        std::uint32_t lad = 0;
        if (embedded) {
            std::memcpy(e + 176, embedded->data(), embedded->size());
            lad = std::uint32_t(embedded->size());
        } else if (length) {
            if (adType == 0) {
                detail::put32(e + 176, adLength == ~0u ? std::uint32_t(length) : adLength);
                detail::put32(e + 180, adBlock);
                lad = 8;
            } else {
                longAd(e + 176, adLength == ~0u ? std::uint32_t(length) : adLength, adBlock, adPartition);
                lad = 16;
            }
        }
        detail::put32(e + 172, lad);
        finishTag(e, 261, location, 176 + lad);
    }

    // ECMA-167 4/14.4 File Identifier Descriptor; returns its size.
    static std::uint32_t fid(Byte* f, std::uint8_t characteristics, const std::string& name, std::uint32_t icbLength,
                             std::uint32_t icbBlock, std::uint16_t icbPartition, std::uint32_t location)
    {
        const std::uint32_t lfi = name.empty() ? 0 : std::uint32_t(name.size() + 1);
        const std::uint32_t size = (38 + lfi + 3) / 4 * 4;
        detail::put16(f + 16, 1);
        f[18] = characteristics;
        f[19] = Byte(lfi);
        longAd(f + 20, icbLength, icbBlock, icbPartition);
        if (lfi) {
            f[38] = 8;
            std::memcpy(f + 39, name.data(), name.size());
        }
        finishTag(f, 257, location, size);
        return size;
    }

    Byte* content(std::uint64_t k) { return block(contentBlock(k)); }

    // The directory's entry at content block entryBlock, its data in a block of its own.
    void directory(std::uint64_t entryBlock, std::uint64_t parentBlock, const std::vector<Entry>& children)
    {
        const std::uint16_t cp = std::uint16_t(spec_.contentMap);
        const std::uint64_t dataBlock = newContentBlock();
        // The children's entries first, so that their blocks are known.
        std::vector<std::uint64_t> entries;
        for (const Entry& child : children) {
            const std::uint64_t b = newContentBlock();
            entries.push_back(b);
            if (child.directory) {
                directory(b, entryBlock, child.children);
            } else {
                const std::uint64_t first = dataNext_;
                std::memcpy(block(kPartitionStart + first), child.data.data(), child.data.size());
                dataNext_ += (child.data.size() + kBlock - 1) / kBlock;
                fileEntry(content(b), contentRef(b), 5, child.data.size(), nullptr, std::uint32_t(first), mainIndex());
            }
        }
        Byte* data = content(dataBlock);
        std::uint32_t at = fid(data, 0x0A, "", kBlock, contentRef(parentBlock), cp, contentRef(dataBlock));
        for (std::size_t k = 0; k < children.size(); ++k)
            at += fid(data + at, children[k].directory ? 0x02 : 0x00, children[k].name, children[k].icbLength,
                      contentRef(entries[k]), cp, contentRef(dataBlock));
        fileEntry(content(entryBlock), contentRef(entryBlock), 4, at, nullptr, contentRef(dataBlock), cp);
    }

    // ECMA-167 3/10.5 Partition Descriptor.
    void partitionDescriptor(std::uint64_t b, std::uint32_t number, std::uint16_t partition, std::uint64_t start)
    {
        using detail::put32;
        Byte* d = block(b);
        put32(d + 16, number);
        detail::put16(d + 20, 1);
        detail::put16(d + 22, partition);
        regid(d + 24, spec_.revision >= 0x0200 ? "+NSR03" : "+NSR02");
        // ECMA-167 4/14.3 Partition Header Descriptor in the contents use: the unallocated
        // space bitmap's extent at its byte 8.
        put32(d + 64, spec_.bitmapLength);
        put32(d + 68, spec_.bitmapPosition);
        put32(d + 184, 1);
        put32(d + 188, std::uint32_t(start));
        put32(d + 192, std::uint32_t(kPartitionLength));
        finishTag(d, 5, std::uint32_t(b), 512);
    }

    // ECMA-167 3/10.6 Logical Volume Descriptor.
    void logicalVolumeDescriptor(std::uint64_t b, std::uint32_t number, const std::vector<Byte>& maps,
                                 std::uint64_t fsd, std::uint8_t osClass)
    {
        using detail::put16;
        using detail::put32;
        Byte* d = block(b);
        put32(d + 16, number);
        dstring(d + 84, 128, "HANDMADE");
        put32(d + 212, std::uint32_t(kBlock));
        regid(d + 216, "*OSTA UDF Compliant");
        put16(d + 240, spec_.revision);
        longAd(d + 248, std::uint32_t(kBlock), contentRef(fsd), std::uint16_t(spec_.contentMap));
        put32(d + 264, std::uint32_t(maps.size()));
        put32(d + 268, std::uint32_t(spec_.maps.size()));
        regid(d + 272, spec_.implementation);
        d[296] = osClass;
        put16(d + 298, spec_.implementationValues[0]);
        put16(d + 300, spec_.implementationValues[1]);
        std::memcpy(d + 440, maps.data(), maps.size());
        finishTag(d, 6, std::uint32_t(b), std::uint32_t(440 + maps.size()));
    }

    void build()
    {
        using detail::put16;
        using detail::put32;
        // ECMA-167 2/9.1 volume recognition: BEA01, NSR02 or NSR03, TEA01.
        const char* nsr = spec_.revision >= 0x0200 ? "NSR03" : "NSR02";
        for (auto [b, id] : {std::pair{16, "BEA01"}, std::pair{17, nsr}, std::pair{18, "TEA01"}}) {
            std::memcpy(block(std::uint64_t(b)) + 1, id, 5);
            block(std::uint64_t(b))[6] = 1;
        }

        // The file set and the tree; file data from the first partition block after them.
        std::uint64_t count = 2;
        auto countTree = [&](auto&& self, const std::vector<Entry>& entries) -> void {
            ++count;  // the directory's data
            for (const Entry& e : entries) {
                ++count;
                if (e.directory)
                    self(self, e.children);
            }
        };
        countTree(countTree, spec_.root);
        dataNext_ = kContentStart + count;
        const std::uint64_t fsd = newContentBlock(), rootEntry = newContentBlock();
        directory(rootEntry, rootEntry, spec_.root);
        // ECMA-167 4/14.1 File Set Descriptor.
        Byte* f = content(fsd);
        dstring(f + 112, 128, "HANDMADE");
        longAd(f + 400, spec_.rootIcbLength, contentRef(rootEntry), std::uint16_t(spec_.contentMap));
        finishTag(f, 256, contentRef(fsd), 512);

        std::vector<Byte> maps;
        for (const Map& m : spec_.maps) {
            const std::size_t at = maps.size();
            if (m.kind == Map::Type1) {
                maps.resize(at + 6);
                maps[at] = 1;
                maps[at + 1] = 6;
                put16(&maps[at + 2], 1);
                put16(&maps[at + 4], m.partitionNumber);
                continue;
            }
            maps.resize(at + 64);
            Byte* p = &maps[at];
            p[0] = 2;
            p[1] = 64;
            put16(p + 36, 1);
            put16(p + 38, m.partitionNumber);
            if (m.kind == Map::Sparable) {
                regid(p + 4, "*UDF Sparable Partition");
                put16(p + 40, 32);
                p[42] = m.sparingTables;
                put32(p + 44, std::uint32_t(kBlock));
                for (std::uint32_t k = 0; k < m.sparingTables && k < 4; ++k) {
                    put32(p + 48 + 4 * k, std::uint32_t(kSparingTables + k));
                    // UDF 2.2.12 sparing table without reallocations.
                    Byte* t = block(kSparingTables + k);
                    regid(t + 16, "*UDF Sparing Table");
                    finishTag(t, 0, std::uint32_t(kSparingTables + k), 56);
                }
            } else if (m.kind == Map::Virtual) {
                regid(p + 4, "*UDF Virtual Partition");
            } else {
                regid(p + 4, "*UDF Metadata Partition");
                put32(p + 40, 0);
                put32(p + 44, 0xFFFFFFFFu);
                put32(p + 48, 0xFFFFFFFFu);
            }
        }
        for (const Map& m : spec_.maps) {
            // UDF 2.2.13: the metadata file, its one extent over the content blocks.
            if (m.kind == Map::Metadata)
                fileEntry(block(kPartitionStart), 0, 250, contentBlocks_ * kBlock, nullptr, std::uint32_t(kContentStart),
                          mainIndex(), 0);
            // UDF 2.2.11 (1.50 form): the entries, then a 36-byte trailer, embedded in the entry.
            if (m.kind == Map::Virtual) {
                Bytes vat(vat_.size() * 4 + 36, 0);
                for (std::size_t k = 0; k < vat_.size(); ++k)
                    put32(&vat[4 * k], vat_[k]);
                regid(&vat[4 * vat_.size()], "*UDF Virtual Alloc Tbl");
                put32(&vat[4 * vat_.size() + 32], 0xFFFFFFFFu);
                const std::uint64_t length = spec_.vatLength < 0 ? vat.size() : std::uint64_t(spec_.vatLength);
                fileEntry(block(vatBlock()), std::uint32_t(kPartitionLength - 1), 0, length, &vat, 0, 0);
            }
        }

        for (std::uint64_t sequence : {kMainSequence, kReserveSequence}) {
            std::uint64_t b = sequence;
            std::uint32_t number = 1;
            if (spec_.primary) {
                // ECMA-167 3/10.1 Primary Volume Descriptor.
                Byte* d = block(b);
                put32(d + 16, number++);
                dstring(d + 24, 32, "HANDMADE");
                regid(d + 344, "*HandMade Application");
                d[376] = 0x21;
                regid(d + 388, "*HandMade");
                finishTag(d, 1, std::uint32_t(b++), 512);
            }
            for (std::uint16_t n : spec_.partitionDescriptors)
                partitionDescriptor(b++, number++, n, kPartitionStart);
            logicalVolumeDescriptor(b++, number++, maps, fsd, spec_.osClass);
            if (spec_.duplicates) {
                // Later copies with other contents: none of them may count.
                Byte* d = block(b);
                put32(d + 16, 1);
                regid(d + 344, "*Second Application");
                finishTag(d, 1, std::uint32_t(b++), 512);
                partitionDescriptor(b++, number++, 0, 0);
                logicalVolumeDescriptor(b++, 1, maps, fsd, 9);
            }
            finishTag(block(b), 8, std::uint32_t(b), 512);
        }
        // ECMA-167 3/10.2 Anchor Volume Descriptor Pointer.
        Byte* a = block(256);
        put32(a + 16, std::uint32_t(16 * kBlock));
        put32(a + 20, std::uint32_t(kMainSequence));
        put32(a + 24, std::uint32_t(16 * kBlock));
        put32(a + 28, std::uint32_t(kReserveSequence));
        finishTag(a, 2, 256, 512);
    }
};

} // namespace udftest
