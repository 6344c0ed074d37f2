/*
 * Finds where the meaningful fields of a sound seed lie and makes inputs by changing just those,
 * so that a reader gets past its first checks. One layout function each for ISO 9660, ECMA-167,
 * chunk files and CD projects walks a seed and lists its fields with offset, width, byte order and
 * values worth trying. structuredInputAt then draws a seed, a few of its fields and a new value
 * for each. A field that belongs to an ECMA-167 descriptor also names its tag, whose checksums are
 * computed again after the change. Layouts must be built from the same seeds, in the same order.
 */
#include "StructureMutator.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace fuzz {

namespace {

constexpr std::size_t kSector = 2048;
// Bounds on what one seed's walk collects, so that a large seed costs no more than a small one.
constexpr std::size_t kMaxRecords = 4000;
constexpr std::size_t kMaxDirectories = 400;

// Bytes past the end count as zero, so callers may read a field that is cut off. The bytes 34 12
// hex give 0x1234.
std::uint64_t loadLE(const Bytes& b, std::size_t at, std::size_t width)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width && at + i < b.size(); ++i) v |= std::uint64_t(b[at + i]) << (8 * i);
    return v;
}
// Unlike loadLE, a field cut off by the end is not filled up with zeros: if only 12 34 hex remain
// of four bytes, the result is 0x1234.
std::uint64_t loadBE(const Bytes& b, std::size_t at, std::size_t width)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width && at + i < b.size(); ++i) v = v << 8 | b[at + i];
    return v;
}
// Writes only the bytes that exist and never grows the buffer, so the offsets of the other fields
// stay right. Value bits above the width are dropped.
void storeLE(Bytes& b, std::size_t at, std::size_t width, std::uint64_t v)
{
    for (std::size_t i = 0; i < width && at + i < b.size(); ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
void storeBE(Bytes& b, std::size_t at, std::size_t width, std::uint64_t v)
{
    for (std::size_t i = 0; i < width && at + i < b.size(); ++i) b[at + i] = std::uint8_t(v >> (8 * (width - 1 - i)));
}

std::uint16_t crc16(const std::uint8_t* p, std::size_t n)
{
    // CRC-16 of ITU-T V.41 (x^16 + x^12 + x^5 + 1), initial 0, as ECMA-167 7.2.6 defines it.
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Each byte enters at the top of the register and is shifted out bit by bit. The single
        // byte 0x01 starts as 0x0100, reaches 0x8000 after seven shifts and ends as 0x1021; no
        // bytes at all give 0.
        crc = static_cast<std::uint16_t>(crc ^ (p[i] << 8));
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// The sum modulo 256 of the tag's 16 bytes without byte 4, which holds the sum itself. The caller
// must have checked that all 16 bytes lie in the buffer.
std::uint8_t tagChecksum(const Bytes& b, std::size_t tag)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 16; ++i)
        if (i != 4) sum = static_cast<std::uint8_t>(sum + b[tag + i]);
    return sum;
}

// How many bytes after the tag its CRC covers: the 16-bit length at offset 10, cut at the end of
// the buffer. With a tag at 4096, a length of 496 and a buffer of 4300 bytes, 188 remain.
std::size_t crcBytes(const Bytes& b, std::size_t tag)
{
    const std::size_t body = tag + 16;
    const std::size_t length = std::size_t(loadLE(b, tag + 10, 2));
    return body >= b.size() ? 0 : std::min(length, b.size() - body);
}

// The width is that of one number: a field of order Both with width 4 takes 8 bytes, one half for
// each byte order. A tag of -1 means that no checksum depends on the field.
Field field(std::size_t at, std::uint8_t width, Field::Order order = Field::Order::Little, std::int64_t tag = -1,
            std::vector<std::uint64_t> values = {})
{
    Field f;
    f.at = static_cast<std::uint32_t>(at);
    f.width = width;
    f.order = order;
    f.tag = tag;
    f.values = std::move(values);
    return f;
}

// ---- ISO 9660 and Joliet ------------------------------------------------------------

struct IsoWalk {
    IsoWalk(const Bytes& i, bool j, std::uint32_t root, Layout& o) : image(i), joliet(j), rootExtent(root), out(o) {}

    // The image and the list are held by reference and must outlive the walk.
    const Bytes& image;
    bool joliet;
    std::uint32_t rootExtent;
    Layout& out;
    std::size_t records = 0;
    // Extents already entered. Without this set, a directory that leads back to one above it would
    // be walked again and again.
    std::set<std::uint32_t> seen;

    void record(std::size_t r, std::uint32_t parent, std::uint32_t self)
    {
        using O = Field::Order;
        // Extents that turn the tree into a loop when a record gets one of them: the directory
        // above, the directory itself and the root.
        const std::vector<std::uint64_t> loops{parent, self, rootExtent};
        out.push_back(field(r, 1, O::Little, -1, {0, 1, 33, 34, 255}));
        out.push_back(field(r + 1, 1, O::Little, -1, {0, 255}));
        // Fields are drawn evenly from the list, so listing one twice doubles its chance of being
        // changed. The other repeated entries in this code work the same way.
        out.push_back(field(r + 2, 4, O::Both, -1, loops));
        out.push_back(field(r + 2, 4, O::Both, -1, loops));
        out.push_back(field(r + 10, 4, O::Both));
        out.push_back(field(r + 10, 4, O::Both));
        out.push_back(field(r + 25, 1, O::Little, -1, {0, 2, 0x80, 0x82, 0x04}));
        out.push_back(field(r + 28, 2, O::Both));
        out.push_back(field(r + 32, 1, O::Little, -1, {0, 1, 2, 222}));
        if (joliet) {
            // An empty, a slash, a lone surrogate and a version-only name.
            out.push_back(field(r + 33, 2, O::Big, -1, {0x0000, 0x002F, 0xD800, 0xDC00, 0x003B, 0x002E}));
        } else {
            out.push_back(field(r + 33, 1, O::Little, -1, {0, 1, ';', '.', '/'}));
        }
    }

    // The records of a directory's extent; the subdirectories' trees after them.
    void directory(std::uint32_t extent, std::uint32_t length, std::uint32_t parent, int depth)
    {
        // The extent is marked as seen only once the depth and the number of directories allow it,
        // because the insertion comes last. Depth starts at 0 for the root, so nine levels are
        // walked at most.
        if (depth > 8 || seen.size() >= kMaxDirectories || !seen.insert(extent).second) return;
        const std::uint64_t start = std::uint64_t(extent) * kSector;
        if (start >= image.size()) return;
        const std::uint64_t end = std::min<std::uint64_t>(image.size(), start + length);
        struct Sub {
            std::uint32_t extent, length;
        };
        std::vector<Sub> subs;
        // A record needs at least 34 bytes, 33 fixed ones and one of name, so the reads at r + 32
        // and r + 33 below stay inside the image.
        for (std::uint64_t r = start; r + 34 <= end && records < kMaxRecords;) {
            const std::uint8_t len = image[r];
            if (len == 0) {
                // Records do not cross sectors, and a zero length byte marks the unused rest of
                // one. From r = 4000 the walk goes on at 4096.
                r = (r / kSector + 1) * kSector;
                continue;
            }
            if (len < 34 || r + len > end) break;
            record(std::size_t(r), parent, extent);
            ++records;
            const std::uint8_t nameLength = image[r + 32];
            // A name of the single byte 0 or 1 stands for the directory itself or its parent.
            // These records are listed as fields but not followed as subdirectories.
            const bool dot = nameLength == 1 && (image[r + 33] == 0 || image[r + 33] == 1);
            if (!dot && (image[r + 25] & 0x02))
                subs.push_back({std::uint32_t(loadLE(image, r + 2, 4)), std::uint32_t(loadLE(image, r + 10, 4))});
            r += len;
        }
        // Subdirectories wait until the directory's own records are listed, so the record limit
        // cuts off deeper levels before the rest of this one.
        for (const Sub& s : subs) directory(s.extent, s.length, extent, depth + 1);
    }
};

void pathTable(const Bytes& image, std::size_t at, std::uint32_t size, bool bigEndian, std::uint32_t root, Layout& out)
{
    using O = Field::Order;
    const O order = bigEndian ? O::Big : O::Little;
    const std::size_t end = std::min<std::size_t>(image.size(), at + size);
    for (std::size_t p = at, n = 0; p + 8 <= end && n < 200; ++n) {
        const std::uint8_t len = image[p];
        if (len == 0) break;
        out.push_back(field(p, 1, O::Little, -1, {0, 255}));
        out.push_back(field(p + 2, 4, order, -1, {root}));
        // Entries are numbered from 1 while n counts from 0, so n + 1 makes an entry its own
        // parent and n + 2 names the entry after it.
        out.push_back(field(p + 6, 2, order, -1, {0, 1, std::uint64_t(n + 1), std::uint64_t(n + 2)}));
        // Names of odd length are followed by a padding byte: a name of 3 bytes makes an entry of
        // 8 + 3 + 1 = 12.
        p += 8 + len + (len & 1);
    }
}

// ---- ECMA-167 -----------------------------------------------------------------------

bool plausibleTag(const Bytes& b, std::size_t t)
{
    // Tells a descriptor tag from other data by its id, its version, the zero byte at offset 5 and
    // its checksum. The CRC over the body is not compared here.
    if (t + 16 > b.size()) return false;
    const std::uint16_t id = std::uint16_t(loadLE(b, t, 2));
    const std::uint16_t version = std::uint16_t(loadLE(b, t + 2, 2));
    if (!((id >= 1 && id <= 9) || (id >= 256 && id <= 266)) || (version != 2 && version != 3) || b[t + 5] != 0)
        return false;
    return tagChecksum(b, t) == b[t + 4];
}

// The short or long allocation descriptors of an entry: each length and position.
void allocationDescriptors(std::size_t at, std::size_t length, int kind, std::int64_t tag, std::uint64_t blocks, Layout& out)
{
    using O = Field::Order;
    // Kind 0 has short descriptors of 8 bytes and kind 1 long ones of 16. For the other kinds
    // there is no list to walk, only the embedded data of kind 3.
    const std::size_t size = kind == 0 ? 8 : kind == 1 ? 16 : 0;
    if (!size) {
        if (kind == 3) out.push_back(field(at, 1, O::Little, tag));  // embedded data
        return;
    }
    // Only whole descriptors are taken, eight at most: a length of 20 with short ones gives two.
    for (std::size_t i = 0; i < 8 && (i + 1) * size <= length; ++i) {
        const std::size_t d = at + i * size;
        // The top two bits hold the extent's type and the lower 30 its length. The first value is
        // thus the greatest length of type 0, the second a type 1 of length zero, the third a type
        // 3 of length zero.
        out.push_back(field(d, 4, O::Little, tag, {0x3FFFFFFF, 0x40000000, 0xC0000000, blocks * kSector}));
        out.push_back(field(d, 4, O::Little, tag, {0x3FFFFFFF, 0x40000000, 0xC0000000, blocks * kSector}));
        // Positions at the edge of the image: blocks is the first one outside, blocks - 1 the last
        // one inside.
        out.push_back(field(d + 4, 4, O::Little, tag, {blocks, blocks - 1}));
        if (kind == 1) out.push_back(field(d + 8, 2, O::Little, tag, {1, 0xFFFF}));
    }
}

void descriptor(const Bytes& b, std::size_t t, std::uint64_t blocks, const std::vector<std::uint64_t>& directories,
                Layout& out)
{
    using O = Field::Order;
    const std::int64_t tag = std::int64_t(t);
    const std::uint16_t id = std::uint16_t(loadLE(b, t, 2));
    // The bytes under the tag's protection, the 16 of the tag included. The helper below drops
    // fields that reach beyond them, since those bytes may belong to something else.
    const std::size_t body = crcBytes(b, t) + 16;
    auto at = [&](std::size_t off, std::uint8_t width, std::vector<std::uint64_t> values = {}) {
        if (off + width <= body) out.push_back(field(t + off, width, O::Little, tag, std::move(values)));
    };
    const std::vector<std::uint64_t> sizes{kSector, blocks, blocks + 1, blocks * kSector};
    at(12, 4, {0, blocks});  // the tag's own location
    at(10, 2, {0, 1, 0xFFFF});
    switch (id) {
    case 2:  // anchor
        for (std::size_t off : {16, 20, 24, 28}) at(off, 4, sizes);
        break;
    case 5:  // partition
        at(22, 2, {1, 0xFFFF});
        at(184, 4, {0, 5});
        at(188, 4, sizes);
        at(188, 4, sizes);
        at(192, 4, sizes);
        at(192, 4, sizes);
        break;
    case 6: {  // logical volume, with its partition maps
        const std::vector<std::uint64_t> blockSizes{512, 1024, 0x22F, 0x230, 0x260, 4096, 0x3FFFFFFF};
        at(212, 4, blockSizes);
        at(212, 4, blockSizes);
        at(212, 4, blockSizes);
        at(248, 4, sizes);
        at(252, 4, sizes);
        at(256, 2, {1, 0xFFFF});
        at(264, 4, {0, 6, 64, 0x7FFFFFFF});
        at(268, 4, {0, 2, 0x7FFFFFFF});
        at(432, 4, sizes);
        at(436, 4, sizes);
        const std::size_t tableLength = std::size_t(loadLE(b, t + 264, 4));
        // The partition maps start at offset 440 and run for the length stored at 264, cut at the
        // end of the body. Both bytes of a map's head are inside before its length is read.
        for (std::size_t m = 440, n = 0; m + 2 <= std::min(body, 440 + tableLength) && n < 8; ++n) {
            const std::uint8_t length = b[t + m + 1];
            // A map shorter than its own two-byte head cannot be stepped over; a length of 0 would
            // keep m in the same place.
            if (length < 2) break;
            at(m, 1, {1, 2, 3});
            at(m + 1, 1, {0, 6, 64, 255});
            if (b[t + m] == 1) {
                at(m + 4, 2, {1, 0xFFFF});
            } else if (b[t + m] == 2) {
                at(m + 38, 2, {1, 0xFFFF});
                at(m + 40, 2, {0, 1, 32, 0xFFFF});
                // Offset 40 is listed with width 2 and with width 4, because type 2 maps share one
                // head but continue in different layouts.
                at(m + 40, 4, sizes);
                at(m + 42, 1, {0, 4, 255});
                at(m + 44, 4, sizes);
                at(m + 48, 4, sizes);
                at(m + 52, 4, {0, 1, 0x7FFFFFFF});
            }
            m += length;
        }
        break;
    }
    case 7:  // unallocated space
        at(20, 4, {0x7FFFFFFF, 0xFFFFFFFF});
        // Eight words in a row, which are the length and position of the first four extents.
        for (std::size_t off = 24; off < 24 + 8 * 4; off += 4) at(off, 4, sizes);
        break;
    case 9:  // integrity
        at(28, 4, {0, 1, 2});
        at(32, 4, sizes);
        at(36, 4, sizes);
        at(72, 4, {0x7FFFFFFF, 0xFFFFFFFF});
        at(76, 4, {0x7FFFFFFF, 0xFFFFFFFF});
        break;
    case 256:  // file set
        for (std::size_t icb : {400, 448, 464}) {
            at(icb, 4, {0, 1, 0x3FFFFFFF, 0x40000000});
            at(icb + 4, 4, sizes);
            at(icb + 8, 2, {1, 0xFFFF});
        }
        at(400 + 4, 4, sizes);
        break;
    case 257: {  // file identifier
        at(18, 1, {0x02, 0x04, 0x08, 0x0A, 0xFF});
        at(19, 1, {0, 1, 2, 255});
        at(19, 1, {0, 1, 2, 255});
        at(20, 4, {0, 0x3FFFFFFF, 0x40000000});
        // Besides positions at the edge of the image, an identifier may get the position of a
        // known directory, so that a tree leads back into itself.
        std::vector<std::uint64_t> loops = directories;
        loops.insert(loops.end(), sizes.begin(), sizes.end());
        at(24, 4, loops);
        at(24, 4, loops);
        at(28, 2, {1, 0xFFFF});
        at(36, 2, {0, 1, 0xFFFF});
        // The name follows the implementation use area, whose length is stored at 36; with a
        // length of 0 it starts at 38.
        const std::size_t name = 38 + std::size_t(loadLE(b, t + 36, 2));
        at(name, 1, {0, 8, 16, 254, 255});
        at(name + 1, 1, {0, '/', '.'});
        break;
    }
    case 258:  // allocation extent
        at(16, 4, sizes);
        at(20, 4, {0, 0x7FFFFFFF, 0xFFFFFFFF});
        allocationDescriptors(t + 24, std::min<std::size_t>(std::size_t(loadLE(b, t + 20, 4)), body > 24 ? body - 24 : 0),
                              0, tag, blocks, out);
        break;
    case 261:
    case 266: {  // file entry, extended file entry
        const bool extended = id == 266;
        at(27, 1, {0, 4, 5, 250, 251, 252});
        // The lowest three bits choose the kind of the allocation descriptors, so a change makes
        // the reader take the same bytes for another kind.
        at(34, 2, {0, 1, 2, 3, 7});
        at(34, 2, {0, 1, 2, 3, 7});
        at(48, 2, {0, 0xFFFF});
        at(56, 8, {0, blocks * kSector, blocks * kSector + 1, ~0ull, 0x7FFFFFFFFFFFFFFFull});
        at(56, 8, {0, blocks * kSector, blocks * kSector + 1, ~0ull});
        at(64, 8, {0, blocks, ~0ull});
        const std::size_t lea = extended ? 208 : 168;
        at(lea, 4, {0, 4, 0x7FFFFFFF, 0xFFFFFFFF});
        at(lea + 4, 4, {0, 8, 16, 0x7FFFFFFF, 0xFFFFFFFF});
        at(lea + 4, 4, {0, 8, 16, 0x7FFFFFFF, 0xFFFFFFFF});
        // The descriptors follow the extended attributes, whose length stands at lea. With no
        // attributes they start at 176 in a file entry and at 216 in an extended one.
        const std::size_t ads = lea + 8 + std::size_t(loadLE(b, t + lea, 4));
        const std::size_t adLength = std::size_t(loadLE(b, t + lea + 4, 4));
        if (ads < body)
            allocationDescriptors(t + ads, std::min(adLength, body - ads), int(loadLE(b, t + 34, 2) & 7), tag, blocks, out);
        break;
    }
    default:
        break;
    }
    // A few words of any descriptor, for the fields no case above names.
    for (std::size_t off = 16; off + 4 <= std::min<std::size_t>(body, 16 + 4 * 48); off += 16) at(off, 4);
}

// ---- chunk files --------------------------------------------------------------------

bool plausibleId(std::uint32_t id)
{
    // Each byte of an id must be zero or printable ASCII, and an id of four zeros does not count.
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = std::uint8_t(id >> (8 * i));
        if (c != 0 && (c < 0x20 || c > 0x7E)) return false;
    }
    return id != 0;
}

// Whether [from, to) is a sequence of chunks that fills it exactly.
bool holdsChunks(const Bytes& b, std::size_t from, std::size_t to)
{
    std::size_t p = from;
    while (p + 12 <= to) {
        if (!plausibleId(std::uint32_t(loadLE(b, p, 4)))) return false;
        const std::uint64_t size = loadLE(b, p + 4, 8);
        // The size is compared with the room left, so that a huge 64-bit size cannot wrap p around
        // and make the walk go on.
        if (size > to - p - 12) return false;
        p += 12 + std::size_t(size);
    }
    // An empty range is not a sequence of chunks, and neither is one with 1 to 11 bytes left over,
    // too few for the head of another chunk.
    return p == to && to > from;
}

// A chunk is a 4-byte id, an 8-byte size and its payload. A payload that is itself a row of chunks
// is walked in turn, any other gives its first words. All ids met are gathered for chunkLayout to
// hand out.
void chunks(const Bytes& b, std::size_t from, std::size_t to, std::vector<std::uint64_t>& ids, int depth, Layout& out)
{
    using O = Field::Order;
    for (std::size_t p = from; p + 12 <= to && out.size() < kMaxRecords;) {
        const std::uint64_t size = loadLE(b, p + 4, 8);
        if (size > to - p - 12) break;
        ids.push_back(loadLE(b, p, 4));
        const std::size_t payload = p + 12;
        // The room from the payload to the end of the enclosing range: a size equal to it swallows
        // the following chunks, and one more byte reaches outside.
        const std::uint64_t room = to - payload;
        // Left without values on purpose: chunkLayout recognises the id fields by that and fills
        // them in once all ids are known.
        out.push_back(field(p, 4, O::Little));
        out.push_back(field(p + 4, 8, O::Little, -1, {size + 1, size - 1, room, room + 1, 0x8000000000000000ull}));
        out.push_back(field(p + 4, 8, O::Little, -1, {size + 1, size - 1, room, room + 1}));
        if (depth < 6 && holdsChunks(b, payload, payload + std::size_t(size))) {
            chunks(b, payload, payload + std::size_t(size), ids, depth + 1, out);
        } else {
            for (std::size_t w = 0; w < 8 && (w + 1) * 4 <= size; ++w)
                out.push_back(field(payload + 4 * w, 4, O::Little, -1, {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 2048, 2352}));
        }
        p = payload + std::size_t(size);
    }
}

// ---- value choice -------------------------------------------------------------------

std::uint64_t load(const Bytes& b, const Field& f)
{
    // For order Both the little-endian half speaks for the field.
    return f.order == Field::Order::Big ? loadBE(b, f.at, f.width) : loadLE(b, f.at, f.width);
}

void store(Bytes& b, const Field& f, std::uint64_t v)
{
    switch (f.order) {
    case Field::Order::Little: storeLE(b, f.at, f.width, v); break;
    case Field::Order::Big: storeBE(b, f.at, f.width, v); break;
    case Field::Order::Both:
        // Both halves get the same value, so a reader that compares them is satisfied and goes on
        // to use the number.
        storeLE(b, f.at, f.width, v);
        storeBE(b, f.at + f.width, f.width, v);
        break;
    }
}

// A field with values of its own takes one of them in a third of the draws. Otherwise one of
// twelve choices is made: limits, the image's size in bytes or sectors, a neighbour of the old
// value, or a random number. The value may be wider than the field, since storing cuts it:
// 0x7FFFFFFF becomes 0xFF in one byte.
std::uint64_t choose(Mutator& m, const Field& f, const Bytes& b)
{
    const std::uint64_t old = load(b, f);
    if (!f.values.empty() && m.below(3) == 0) return f.values[m.below(f.values.size())];
    switch (m.below(12)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 0x7FFFFFFF;
    case 3: return 0xFFFFFFFF;
    case 4: return 0x80000000;
    case 5: return b.size();
    case 6: return b.size() + 1;
    case 7: return b.size() / kSector;
    case 8: return b.size() / kSector + 1;
    case 9: return old + 1;
    case 10: return old - 1;
    default: return m.random();
    }
}

} // namespace

Layout isoLayout(const Bytes& image)
{
    using O = Field::Order;
    Layout out;
    // Volume descriptors start at sector 16, one in each sector. The walk ends at the terminator
    // of type 255, at a sector without the CD001 mark or after 32 sectors.
    for (std::size_t s = 16; s < 48 && (s + 1) * kSector <= image.size(); ++s) {
        const std::size_t d = s * kSector;
        if (std::string_view(reinterpret_cast<const char*>(&image[d + 1]), 5) != "CD001") break;
        const std::uint8_t type = image[d];
        if (type == 255) break;
        if (type == 0) {
            // A boot record has no directory tree; only the pointer to its boot catalog is listed.
            out.push_back(field(d + 71, 4, O::Little));
            continue;
        }
        if (type != 1 && type != 2) continue;
        // Joliet is a supplementary descriptor with an escape sequence that starts with %/ and has
        // names of two bytes a character. Other descriptors of type 2 are walked with one-byte
        // names.
        const bool joliet = type == 2 && image[d + 88] == '%' && image[d + 89] == '/';
        out.push_back(field(d + 80, 4, O::Both));
        out.push_back(field(d + 120, 2, O::Both));
        out.push_back(field(d + 124, 2, O::Both));
        out.push_back(field(d + 128, 2, O::Both, -1, {512, 1024, 2048, 4096, 0, 1}));
        out.push_back(field(d + 132, 4, O::Both));
        out.push_back(field(d + 140, 4, O::Little));
        out.push_back(field(d + 148, 4, O::Big));
        const std::uint32_t root = std::uint32_t(loadLE(image, d + 156 + 2, 4));
        IsoWalk walk{image, joliet, root, out};
        // The root's record lies inside the volume descriptor itself; the root is its own parent.
        walk.record(d + 156, root, root);
        walk.directory(root, std::uint32_t(loadLE(image, d + 156 + 10, 4)), root, 0);
        const std::uint32_t tableSize = std::uint32_t(loadLE(image, d + 132, 4));
        // The path table exists twice, little-endian and big-endian, with one common size. Each
        // copy is found through the pointer in its own byte order.
        pathTable(image, std::size_t(loadLE(image, d + 140, 4)) * kSector, tableSize, false, root, out);
        pathTable(image, std::size_t(loadBE(image, d + 148, 4)) * kSector, tableSize, true, root, out);
    }
    return out;
}

Layout udfLayout(const Bytes& image)
{
    Layout out;
    const std::uint64_t blocks = image.size() / kSector;
    std::vector<std::size_t> tags;
    std::vector<std::uint64_t> directories;
    // Tags are searched at every multiple of 4, not only at sector starts, because file
    // identifiers follow one another inside a sector with that alignment.
    for (std::size_t t = 0; t + 16 <= image.size(); t += 4) {
        if (!plausibleTag(image, t)) continue;
        tags.push_back(t);
        const std::uint16_t id = std::uint16_t(loadLE(image, t, 2));
        // Bit 0x02 marks an identifier that names a directory, and the word at 24 is the position
        // of its entry. The root's position comes from the file set below.
        if (id == 257 && (image[t + 18] & 0x02) && t + 28 <= image.size()) directories.push_back(loadLE(image, t + 24, 4));
        if (id == 256 && t + 408 <= image.size()) directories.push_back(loadLE(image, t + 404, 4));
    }
    std::sort(directories.begin(), directories.end());
    directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
    if (directories.size() > 16) directories.resize(16);
    // The fields are listed in a second pass, when all directories are known, so an early
    // descriptor can be pointed at a later directory.
    for (std::size_t t : tags) {
        if (out.size() >= kMaxRecords * 4) break;
        descriptor(image, t, blocks, directories, out);
    }
    return out;
}

// Runs both walks, since one image can carry both file systems; the walk that finds nothing adds
// nothing.
Layout discLayout(const Bytes& image)
{
    Layout out = isoLayout(image);
    Layout udf = udfLayout(image);
    out.insert(out.end(), udf.begin(), udf.end());
    return out;
}

Layout chunkLayout(const Bytes& file)
{
    using O = Field::Order;
    Layout out;
    if (file.size() < 16) return out;
    const std::uint64_t body = loadLE(file, 8, 8);
    out.push_back(field(0, 1, O::Little, -1, {0, 'X'}));
    out.push_back(field(8, 8, O::Little, -1, {body + 1, body - 1, 0x8000000000000000ull}));
    std::vector<std::uint64_t> ids;
    // The end of the chunks as the header states it, cut at the end of the file: a stated body of
    // 1000 in a file of 500 bytes gives 16 + 484 = 500.
    const std::size_t end = 16 + std::size_t(std::min<std::uint64_t>(body, file.size() - 16));
    chunks(file, 16, end, ids, 0, out);
    // An id may become another chunk's: a reader then meets a chunk where it expects another.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Of the fields listed here, only the ids have width 4 and no values. An id that is zero or
    // unprintable keeps its empty list and gets a general value instead.
    for (Field& f : out)
        if (f.width == 4 && f.values.empty() && plausibleId(std::uint32_t(loadLE(file, f.at, 4)))) f.values = ids;
    return out;
}

Layout cdProjectLayout(const Bytes& file)
{
    using O = Field::Order;
    Layout out;
    if (file.size() < 56) return out;
    const std::uint64_t size = loadLE(file, 16, 4);
    out.push_back(field(16, 4, O::Little, -1, {56, size + 1, size - 1, file.size()}));
    // A session record has 36 bytes, so a table at size - 35 ends one byte past the stated size.
    // The track table below uses size - 31 for its records of 32 bytes.
    out.push_back(field(20, 8, O::Little, -1, {0, 56, size, size - 35}));
    out.push_back(field(28, 8, O::Little, -1, {0, 56, size, size - 31}));
    out.push_back(field(44, 4, O::Little, -1, {0, 1, 2}));
    out.push_back(field(48, 4, O::Little, -1, {0, 2, 0x7FFFFFFF}));
    out.push_back(field(52, 4, O::Little, -1, {0, 2, 99, 0x7FFFFFFF}));
    const std::uint64_t sessions = loadLE(file, 20, 8), tracks = loadLE(file, 28, 8);
    const std::uint64_t sessionCount = loadLE(file, 48, 4), trackCount = loadLE(file, 52, 4);
    // The count and the position come from the seed, so each record must fit in the file before
    // its fields are listed, and eight are enough.
    for (std::uint64_t i = 0; i < sessionCount && i < 8 && sessions + (i + 1) * 36 <= file.size(); ++i) {
        const std::size_t r = std::size_t(sessions + i * 36);
        out.push_back(field(r, 4, O::Little, -1, {0, 32, 37}));
        out.push_back(field(r + 4, 8, O::Little, -1, {0, file.size(), ~0ull}));
        out.push_back(field(r + 12, 8, O::Little, -1, {0, size, file.size(), ~0ull}));
        for (std::size_t off : {20, 24, 28}) out.push_back(field(r + off, 4, O::Little));
        out.push_back(field(r + 32, 4, O::Little, -1, {0, trackCount, trackCount + 1, 0xFFFFFFFF}));
    }
    for (std::uint64_t i = 0; i < trackCount && i < 16 && tracks + (i + 1) * 32 <= file.size(); ++i) {
        const std::size_t r = std::size_t(tracks + i * 32);
        out.push_back(field(r, 4, O::Little, -1, {0, 36}));
        for (std::size_t off = 4; off < 32; off += 4) out.push_back(field(r + off, 4, O::Little));
    }
    return out;
}

// Makes a changed descriptor pass its checks again. The CRC is written first, because the checksum
// covers the two bytes that hold it. The covered length is read from the tag as it now stands, so
// a changed length is sealed too.
void sealTag(Bytes& bytes, std::size_t tag)
{
    if (tag + 16 > bytes.size()) return;
    storeLE(bytes, tag + 8, 2, crc16(bytes.data() + tag + 16, crcBytes(bytes, tag)));
    bytes[tag + 4] = tagChecksum(bytes, tag);
}

// Checks both sums as sealTag writes them; a tag that does not fit in the buffer is not sealed.
bool tagIsSealed(const Bytes& bytes, std::size_t tag)
{
    if (tag + 16 > bytes.size() || tagChecksum(bytes, tag) != bytes[tag + 4]) return false;
    return loadLE(bytes, tag + 8, 2) == crc16(bytes.data() + tag + 16, crcBytes(bytes, tag));
}

Bytes structuredInputAt(std::uint64_t seed, std::uint64_t index, const std::vector<Bytes>& seeds,
                        const std::vector<Layout>& layouts)
{
    // The generator starts from the seed and the index alone, so any single input can be made
    // again without those before it.
    Mutator m(seed ^ (index * 0xD1B54A32D192ED03ull) ^ 0x5EEDF1E1D5ull);
    const std::size_t s = std::size_t(m.below(seeds.size()));
    // A seed in which no fields were found still gives an input, by the unstructured way, which
    // draws its seed anew from the whole list.
    if (s >= layouts.size() || layouts[s].empty()) return inputAt(seed, index, seeds);
    Bytes b = seeds[s];
    const Layout& fields = layouts[s];
    // One to three changes. They keep the length of the copy, so the offsets taken from the seed
    // stay valid for the whole loop.
    for (std::uint64_t n = 1 + m.below(3); n > 0; --n) {
        const Field& f = fields[std::size_t(m.below(fields.size()))];
        store(b, f, choose(m, f, b));
        // One seal in sixteen is left broken: the reader's own check must refuse it.
        if (f.tag >= 0 && m.below(16) != 0) sealTag(b, std::size_t(f.tag));
    }
    // One input in four gets a plain damage step as well. It must come last, because it can insert
    // or remove bytes and so shift the fields, and no seal is renewed after it.
    if (m.below(4) == 0) m.damage(b, seeds);
    return b;
}

} // namespace fuzz
