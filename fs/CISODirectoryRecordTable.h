#pragma once
// The directory records of one directory of a tree. Build sizes the extent from the sorted
// children (a record that would cross a sector starts the next one) and hands out tables to
// the child directories; the records themselves are written only when the deferred stream
// is first read, with a fresh converter asked in the same order, so the identifiers and
// sizes always agree with the ones Build counted. Files of 4 GiB or more get one record per
// section of 0xFFFFF800 bytes (ECMA-119 multi-extent).
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "fs/CISOVolume.h"
#include "orbx/INameConverter.h"
#include "orbx/INameConverterFactory.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace orbx {

class CISOFilesystem;

class CISOVolume::CISODirectoryRecordTable {
public:
    // A sort entry: the child with where its converted identifier lies in the list's bytes,
    // split for the primary order.
    struct Entry {
        CISONode* node = nullptr;  // the directory holds it
        bool isFile = false;
        std::uint32_t at = 0;       // the identifier's first byte in Entries::bytes
        std::uint16_t length = 0;
        // [0, baseEnd) name, [baseEnd, extensionEnd) extension (from its dot; empty without one)
        std::uint16_t baseEnd = 0, extensionEnd = 0;
        std::uint32_t version = 0;  // primary tree
    };
    // The children's identifiers share one buffer: a folder of n children costs a few
    // allocations rather than several per child, and a build converts every name of every
    // tree twice.
    struct Entries {
        std::vector<Entry> list;
        std::vector<std::uint8_t> bytes;
        const std::uint8_t* identifier(const Entry& e) const { return bytes.data() + e.at; }
        void clear()
        {
            list.clear();
            bytes.clear();
        }
    };

    CISODirectoryRecordTable() = default;
    virtual ~CISODirectoryRecordTable();
    CISODirectoryRecordTable(const CISODirectoryRecordTable&) = delete;
    CISODirectoryRecordTable& operator=(const CISODirectoryRecordTable&) = delete;

    // Sizes the extent, gives each child directory its table and queues it. False when a
    // child's name cannot be converted.
    virtual bool Build(IManager* manager, CISOFilesystem* filesystem, CISODirectoryHierachy* hierarchy,
                       CISODirectoryRecordTable* parent, CISODirectory* directory, INameConverterFactory* factory,
                       std::int32_t dateKind, std::uint16_t directoryNumber, std::deque<CISODirectory*>& pending);
    // The children (or only the directories), each converted with converter, in the tree's
    // order. False when a name cannot be converted.
    virtual bool CollectEntries(INameConverter* converter, Entries& entries, bool directoriesOnly);

    // With a reference.
    IReadStream* GetDataStream();
    std::uint32_t GetSize() const { return size_; }
    std::uint32_t GetLocation() const { return location_; }
    std::uint16_t GetDirectoryNumber() const { return directoryNumber_; }
    const std::uint8_t* GetIdentifier() const { return identifier_; }
    std::int32_t GetIdentifierLength() const { return identifierLength_; }
    void SetIdentifier(const std::uint8_t* bytes, std::int32_t length);
    // Also records the block in the parent table's entry of this directory (not for a root).
    void SetLocation(std::uint32_t block);
    void SetEntryLocation(CISONode* node, std::uint32_t block);
    CISODirectoryRecordTable* GetParentTable() const { return parent_; }
    CISODirectory* GetDirectory() const { return directory_.get(); }

    // The records of a file of size bytes: one, or one per 0xFFFFF800-byte section.
    static std::uint32_t SectionCount(std::uint64_t size);

protected:
    // The children's converted identifiers in the directory's order, unsorted; counted stops
    // at the enumerator's count.
    bool collectIdentifiers(INameConverter* converter, Entries& entries, bool directoriesOnly, bool counted);

private:
    struct ChildEntry {
        CISONode* node;
        std::uint32_t location;
    };
    ChildEntry* findEntry(CISONode* node);
    // The produced records, a stream over them (XA sectors in an XA table).
    IReadStream* writeRecords();
    static IReadStream* produce(void* context);
    static void release(IReadStream* stream, void* context);

    Ref<IManager> manager_;
    CISODirectoryHierachy* hierarchy_ = nullptr;
    Ref<CISODirectory> directory_;
    Ref<INameConverterFactory> factory_;
    CISODirectoryRecordTable* parent_ = nullptr;
    std::vector<ChildEntry> children_;  // sorted by node address
    std::int32_t dateKind_ = 0;
    std::uint32_t size_ = 0;
    std::uint16_t directoryNumber_ = 0;
    std::uint32_t location_ = 0;
    std::uint8_t identifier_[260] = {};
    std::int32_t identifierLength_ = -1;
    Ref<IReadStream> data_;
    bool xa_ = false;
};

class CISOVolume::CISOJolietDirectoryRecordTable final : public CISOVolume::CISODirectoryRecordTable {
public:
    // Joliet order: converted bytes, a proper prefix first.
    bool CollectEntries(INameConverter* converter, Entries& entries, bool directoriesOnly) override;
};

} // namespace orbx
