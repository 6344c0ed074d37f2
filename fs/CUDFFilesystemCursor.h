#pragma once
// A cursor over one directory of a UDF volume that the enumerator opened: the File
// Identifier Descriptors whose names match a pattern, each entry's size, times and data
// runs, cursors over sub-directories and snapshots. Nothing thrown by the reader leaves a
// slot: a damaged directory or entry answers as no entry, null or 0.
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "fs/CFilesystemObject.h"
#include "orbx/IFilesystemObjectExtents.h"
#include "fs/NamePattern.h"
#include "fs/UdfVolumeContext.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace fs::udf {
class CNodeIterator;
}

namespace orbx {

class CUDFFilesystemCursor final : public IFilesystemCursor, public IFilesystemObjectExtents {
public:
    // Takes a reference to the context and owns the iterator (not loaded yet); the other
    // interfaces are held. pattern as the ISO cursors take it ("*.*" everything).
    CUDFFilesystemCursor(IManager* manager, UdfVolumeContext* context, IReadStreamLocatorMap* locators,
                         fs::udf::CNodeIterator* directory, IString* directoryUrl, IString* pattern,
                         IString* flatSlicePrefix);

    std::int32_t AddRef() override { return ++count_; }                                   // slot 0
    std::int32_t Release() override;                                                       // slot 1
    // 0, 92 and 93 give the cursor, 185 its extents; nothing else (no ISO identifier).
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;                // slot 2

    IString* GetName() override;                                                           // slot 3
    // which 0 the modification time, 1 the attribute time, 2 the access time of the entry;
    // zero without an entry, for a zero timestamp and for any other which.
    FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) override;           // slot 4
    // Folder: the directory URL, "/" and the escaped UTF-8 name; file: the flat-slice prefix
    // with "(offset,length)" for the first data run and "slice(offset,length)" for each
    // more, "(0,0)" without data.
    IString* GetURI() override;                                                            // slot 5
    // The file entry's information length; 0 when it cannot be opened.
    std::uint64_t GetSize() override;                                                      // slot 6
    bool IsFolder() override;                                                              // slot 7
    bool IsEnd() override;                                                                 // slot 8
    IFilesystemObject* Clone() override;                                                   // slot 9
    bool Reset() override;                                                                 // slot 10
    // Null for a folder whose file entry is this directory's or one above it, which would
    // list for ever.
    IFilesystemCursor* OpenChildren() override;                                            // slot 11
    // The next entry whose name matches, those whose name decodes to nothing and files whose
    // data would run past the container's end left out; false at the end, where the cursor
    // stays until Reset.
    bool Next() override;                                                                  // slot 12
    // Nothing to give back: Next goes on.
    void Close() override {}                                                               // slot 13
    virtual void DeletingDestructor(std::uint32_t flags);                                 // slot 14

    // The data runs of the current entry, adjacent extents merged.
    bool PrepareExtents() override;
    void ReleaseExtents() override { extents_.clear(); }
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetExtentCount() override { return extents_.size(); }
    std::uint64_t GetExtentLength(std::uint64_t index) override;
    std::uint64_t GetExtentOffset(std::uint64_t index) override;

private:
    ~CUDFFilesystemCursor();
    bool current() const;
    // The ICB of a directory: partition reference and block.
    using Place = std::pair<std::int32_t, std::uint64_t>;

    // Clipped to the entry's information length: the extents may claim more.
    std::vector<CFilesystemObject::Extent> runs();
    IString* uri();
    bool listed();

    std::int32_t count_ = 1;
    Ref<IManager> manager_;
    Ref<IString> patternText_;
    UdfVolumeContext* context_;
    Ref<IReadStreamLocatorMap> locators_;
    Ref<IString> directoryUrl_;
    std::unique_ptr<fs::udf::CNodeIterator> directory_;
    Ref<IString> flatSlicePrefix_;
    bool restart_ = true;
    NamePatternRegEx pattern_;
    std::vector<CFilesystemObject::Extent> extents_;
    // The directories this one was opened from, outermost first.
    std::vector<Place> ancestors_;
};

} // namespace orbx
