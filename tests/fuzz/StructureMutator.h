#pragma once
// Damaged inputs that keep their structures' own checks sound: a field of a descriptor, a
// directory record, a file identifier or a chunk is set to a value that readers must doubt
// (0, 1, 0x7FFFFFFF, 0xFFFFFFFF, the image's size and one more, an ancestor's extent), and
// the structure around it is sealed again (an ECMA-167 tag's CRC and checksum, both copies of
// an ISO 9660 both-byte-order number). A byte mutation stops at the first check it breaks;
// these reach the reader's decisions behind the checks.
#include "Mutator.h"

#include <cstdint>
#include <vector>

namespace fuzz {

struct Field {
    enum class Order : std::uint8_t { Little, Big, Both };
    std::uint32_t at = 0;
    std::uint8_t width = 4;  // bytes of one copy: 1, 2, 4 or 8
    Order order = Order::Little;
    // The start of the ECMA-167 tag whose CRC and checksum cover the field; -1 for none.
    std::int64_t tag = -1;
    // Values that mean something at this place beyond the general ones: the extent of the
    // folder's parent or of the root (a folder loop), another chunk's id.
    std::vector<std::uint64_t> values;
};
using Layout = std::vector<Field>;

// The fields of the volume descriptors and of every directory record and path-table entry
// the trees reach, for the primary tree and for a Joliet one.
Layout isoLayout(const Bytes& image);
// The fields of every ECMA-167 descriptor whose tag is sound: anchors, volume and partition
// descriptors with their partition maps, file set descriptors, file entries with their
// allocation descriptors, file identifiers.
Layout udfLayout(const Bytes& image);
// Both of the above: an image that carries ISO 9660 and UDF.
Layout discLayout(const Bytes& image);
// The sizes and ids of a chunk file's chunks at every level, and the first words of each
// payload that holds no chunks.
Layout chunkLayout(const Bytes& file);
// The header and the session and track records of a CD project file.
Layout cdProjectLayout(const Bytes& file);

// The CRC and checksum of the ECMA-167 tag at that offset, from its bytes as they are now;
// the CRC covers the tag's own CRC length, cut at the end of the bytes.
void sealTag(Bytes& bytes, std::size_t tag);
// Whether the tag at that offset has a sound checksum and a CRC that matches its bytes.
bool tagIsSealed(const Bytes& bytes, std::size_t tag);

// The input of a numbered step: one to three fields of one seed set, each field's structure
// sealed again (now and then left broken, so that the check itself is reached), and now and
// then one byte mutation on top. A seed without fields takes the byte mutator's input.
Bytes structuredInputAt(std::uint64_t seed, std::uint64_t index, const std::vector<Bytes>& seeds,
                        const std::vector<Layout>& layouts);

} // namespace fuzz
