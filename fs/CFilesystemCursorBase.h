#pragma once
// A cursor over the directory records of one directory of an ISO 9660 volume: the primary
// hierarchy or the Joliet one. It reads the volume stream block by block through one buffer
// and keeps no tree; the current entry answers the object, extent and identifier questions.
//
// A record is taken only when it lies inside its 2048-byte block and holds its identifier;
// anything else ends the block. The records of a file recorded in several extents are one
// entry: their sizes summed, one extent per record.
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "fs/CFilesystemObject.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "orbx/IFilesystemObjectExtents.h"
#include "orbx/IISOFilesystemObject.h"
#include "fs/NamePattern.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbx {

class CFilesystemCursorBase : public IFilesystemCursor, public IFilesystemObjectExtents, public IISOFilesystemObject {
public:
    // What both cursor classes are made from, in this order; every interface is held.
    struct Where {
        CISOFilesystem* filesystem;
        CISOVolume* volume;
        IReadStreamLocatorMap* locators;
        IReadStream* volumeStream;  // the container from the volume's start block on
        std::uint64_t blockSize;    // 2048
        std::uint64_t directoryBlock;  // absolute block of the directory's extent
        IString* flatSlicePrefix;   // "embobj:" container "#flat:slice"
        IString* directoryUrl;      // without a trailing "/"
        IString* pattern;
        std::uint32_t flags;
    };

    std::int32_t AddRef() override { return ++count_; }                                   // slot 0
    std::int32_t Release() override;                                                       // slot 1
    // 0, 92 and 93 give the cursor, 185 its extents, 186 its identifier.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;                // slot 2

    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;           // slot 4
    // Folder: the directory URL, "/" and the escaped name; file: the flat-slice prefix
    // with "(offset,length)" for the first extent and "slice(offset,length)" for each more.
    IString* GetURI() override;                                                            // slot 5
    std::uint64_t GetSize() override;                                                      // slot 6
    bool IsFolder() override;                                                              // slot 7
    bool IsEnd() override { return !entry_; }                                             // slot 8
    // A snapshot of the current entry; an empty one without an entry; null when the URI
    // gives no locator.
    IFilesystemObject* Clone() override;                                                   // slot 9
    // Back to before the first entry.
    bool Reset() override;                                                                 // slot 10
    // A cursor of the same class over the current folder, with the same pattern; null for a
    // folder whose extent is this directory's or one above it, which would list for ever.
    IFilesystemCursor* OpenChildren() override;                                            // slot 11
    // The next record whose identifier matches, associated files left out, and so are those
    // whose name decodes to nothing (as "." and ".." are) and files whose data would run past
    // the container's end. False at the end, after which the cursor is reset and the next call
    // starts again.
    bool Next() override;                                                                  // slot 12
    void Close() override;                                                                 // slot 13
    virtual void DeletingDestructor(std::uint32_t flags);                                 // slot 14
    virtual bool MatchName(const std::uint8_t* identifier, std::uint8_t length) = 0;      // slot 15

    bool PrepareExtents() override { return bool(entry_); }
    void ReleaseExtents() override {}
    std::uint64_t GetBlockSize() override { return blockSize_; }
    // No extent for an empty file.
    std::uint64_t GetExtentCount() override;
    std::uint64_t GetExtentLength(std::uint64_t index) override;
    std::uint64_t GetExtentOffset(std::uint64_t index) override;

    virtual ~CFilesystemCursorBase();

protected:
    explicit CFilesystemCursorBase(const Where& where);

    // The current entry's first record: at least 33 bytes and its identifier.
    const std::uint8_t* record() const { return entry_ ? entry_->record.data() : nullptr; }
    std::uint8_t identifierLength() const { return entry_ ? entry_->record[32] : 0; }
    const std::uint8_t* identifier() const { return entry_ ? entry_->record.data() + 33 : nullptr; }
    IManager* manager() const { return manager_.get(); }
    CISOVolume* volume() const { return volume_.get(); }
    Where childWhere(std::uint64_t directoryBlock, IString* directoryUrl) const;
    // The name as it goes into a folder's URI, before escaping.
    virtual std::string UrlName() = 0;
    virtual CFilesystemCursorBase* MakeChild(const Where& where) = 0;
    // Whether the identifier gives a name at all, as GetName decodes it.
    virtual bool HasName(const std::uint8_t* identifier, std::uint8_t length) const = 0;

    NamePatternRegEx pattern_;

private:
    struct Entry {
        std::vector<std::uint8_t> record;
        std::uint64_t size = 0;
        std::uint64_t firstOffset = 0;  // of the first record's extent, also for an empty file
        std::vector<CFilesystemObject::Extent> extents;  // those with data
        bool folder = false;
    };

    bool openDirectory();
    bool readFirstBlock();
    bool readNextBlock();
    bool recordFits(std::size_t at) const;
    bool step();
    bool skipParentRecord();
    void takeEntry();
    bool sameIdentifier(std::size_t at) const;
    void addExtent(std::size_t at);
    bool insideContainer() const;

    std::int32_t count_ = 1;
    Ref<CISOFilesystem> filesystem_;
    Ref<CISOVolume> volume_;
    Ref<IManager> manager_;
    Ref<IReadStreamLocatorMap> locators_;
    Ref<IString> flatSlicePrefix_;
    Ref<IString> directoryUrl_;
    Ref<IString> patternText_;
    std::uint32_t flags_;
    std::uint64_t volumeStartBlock_;
    std::uint64_t directoryBlock_;
    // The extents of the directories this one was opened from, outermost first.
    std::vector<std::uint64_t> ancestors_;
    Ref<IReadStream> volumeStream_;
    Ref<IReadStream> directoryStream_;
    std::uint64_t blockSize_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    // Offset in the buffer of the record the walk stands on; kNone before the first.
    static constexpr std::size_t kNone = ~std::size_t(0);
    std::size_t at_ = kNone;
    // The walk stands on a record that the next Next examines before it moves on.
    bool pending_ = false;
    std::unique_ptr<Entry> entry_;
};

} // namespace orbx
