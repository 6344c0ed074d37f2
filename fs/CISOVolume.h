#pragma once
// The in-memory model of one data-disc volume: ISO 9660 with optional Joliet, CD-ROM XA,
// El Torito and UDF parts. A new volume starts empty with fresh descriptors; an attached
// one keeps the descriptors, path table and content stream of an existing disc and stays
// locked.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "fs/CSectorSpaceAllocator.h"
#include "orbx/IElToritoBootImage.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "orbx/IFilesystem.h"
#include "fs/ISODate.h"
#include "fs/ISOVolumeParts.h"
#include "orbx/IUDFVolume.h"
#include "orbx/IXAVolume.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace fs {
class CLayoutRegion;
namespace udf {
class UdfVolumeWriter;
}
} // namespace fs

namespace orbx {

class CISODirectory;
class CISONode;
class CISOFile;
class IDVDVideoFolderLayout;

inline constexpr std::int32_t kCISOVolumeIdentity = -4;

class CISOVolume final : public CInterface_Impl<IVolume, iid::Volume>, public IXAVolume, public IUDFVolume {
public:
    using Descriptor = std::array<std::uint8_t, kIsoBlockSize>;

    // The layout of one ISO 9660 tree (primary or Joliet) in a build: its directory record
    // tables and path tables.
    class CISODirectoryHierachy;
    class CISOJolietDirectoryHierachy;
    class CISODirectoryRecordTable;
    class CISOJolietDirectoryRecordTable;
    class CISOPathTable;

    CISOVolume(IManager* manager, IStatusDevice* status, IFilesystem* filesystem, std::uint32_t flags,
               std::uint32_t baseSector);
    CISOVolume(IManager* manager, IStatusDevice* status, IFilesystem* filesystem, IReadStream* content,
               AttachedVolumeParts&& parts, std::uint32_t flags, std::uint32_t baseSector);
    ~CISOVolume() override;

    std::int32_t AddRef() override;                                                  // slot 0
    std::int32_t Release() override;                                                 // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;          // slot 2
    bool Build(std::uint32_t placementFlags) override;                               // slot 3
    IReadStream* GetContentStream() override;                                        // slot 4
    bool Unbuild() override;                                                         // slot 5
    bool IsLocked() override { return locked_; }                                     // slot 6
    IDirectory* GetRootDirectory() override;                                         // slot 7
    void* Reserved() override { return nullptr; }                                    // slot 8
    IString* GetLabel() override;                                                    // slot 9
    bool SetLabel(IString* label) override;                                          // slot 10
    std::int64_t EstimateSize(std::int32_t extraEntries, std::int32_t extraDirectories) override;  // slot 11
    bool SetBaseFromArea(ITrack* area) override;                                     // slot 12
    bool IsBaseOfArea(ITrack* area) override;                                        // slot 13
    INameConverterFactory* CreateNameConverterFactory() override;                    // slot 14

    // IISOVolume / IXAVolume
    bool SetFlags(std::uint32_t flags) override { flags_ = flags; return true; }
    std::uint32_t GetFlags() override { return flags_; }
    bool HasJoliet() override;
    IFile* CreateFile(IString* name, std::int32_t presetSector, IReadStream* data) override;
    IEnum* EnumerateFiles() override;
    void RemoveFile(IFile* file) override;
    bool SetBootImage(IElToritoBootImage* image) override;
    bool SetBootImageStream(IReadStream* stream) override;
    IElToritoBootImage* GetBootImage() override;
    IReadStream* GetBootImageStream() override;
    bool HasBootImage() override { return bool(bootImage_); }
    IFile* CreateXAFile(IString* name, std::int32_t presetSector, IReadStream* data, std::uint32_t xaFlags,
                        std::uint32_t fileNumber) override;

    // IUDFVolume
    std::uint32_t GetUDFLabelEncoding() override { return udfLabelEncoding_; }
    void SetUDFLabelEncoding(std::uint32_t encoding) override { udfLabelEncoding_ = encoding; }

    // What a build leaves for a taker that outlives the volume's next build: the content
    // stream and the hierarchies whose records it reads. The descriptor sectors the stream
    // reads are copies it owns, so the result needs nothing of the volume itself. Deleted by
    // the taker.
    struct BuildResult {
        Ref<IReadStream> content;
        std::vector<std::unique_ptr<CISODirectoryHierachy>> hierarchies;
        // The UDF structures' blocks, which the content stream reads.
        std::unique_ptr<fs::CLayoutRegion> udfRoot;
        ~BuildResult();
    };

    // The volume's own operations that follow its first table.
    // out: a new BuildResult when the volume holds a content stream, else null.
    virtual bool TakeBuildResult(void** out);
    virtual void SetBaseSector(std::uint32_t sector);
    virtual bool IsBuilt() { return built_; }

    bool IsAttached() const { return attached_; }
    std::uint32_t GetStartSector() const { return std::uint32_t(startSector_); }
    void SetStartSector(std::int32_t sector) { startSector_ = sector; }
    void SetAlignment(std::uint32_t sectors) { alignment_ = sectors; }
    std::uint32_t GetBaseSector() const { return baseSector_; }
    std::uint32_t GetUDFRevision() const;
    IDVDVideoFolderLayout* GetDVDVideoFolderLayout() { return dvdLayout_.get(); }
    // Replaces the layout (tests put a stand-in in its place).
    void SetDVDVideoFolderLayout(std::unique_ptr<IDVDVideoFolderLayout> layout);
    // The build's progress: each placed file advances it by the step, up to 100.
    void SetProgressStep(double step) { progressStep_ = step; }
    void AdvanceProgress(std::int32_t files);
    std::int64_t GetVolumeBytes() const { return volumeBytes_; }
    void AddExtent(std::uint32_t start, std::uint32_t length) { extraExtents_.push_back({start, length}); }
    // The merged sector runs of a build: list 0 file data, 1 file-system structures, 2 never
    // filled. Out-of-range lists and pairs answer 0.
    std::uint32_t GetAreaExtentCount(std::uint32_t list) const;
    std::uint32_t GetAreaExtentStart(std::uint32_t list, std::uint32_t i) const;
    std::uint32_t GetAreaExtentLength(std::uint32_t list, std::uint32_t i) const;
    // Held with a reference, the old one released; null clears it.
    void SetContinuedDiscInfo(IFilesystemDiscInfo* info) { continuedDiscInfo_ = Ref<IFilesystemDiscInfo>(info); }
    IFilesystemDiscInfo* GetContinuedDiscInfo() const { return continuedDiscInfo_.get(); }
    // Written into the terminator when the target disc is blank, and kept as the primary
    // volume identifier of the next build as it stands: readers show the label from there,
    // and the level-1 names would turn its space into an underscore.
    void SetEmptyMediaLabel();
    bool HasEmptyMediaLabel() const { return emptyMediaLabel_; }
    // The disc-information file's sector and length in sectors; -1 and 0 without one.
    std::int64_t GetDiscInfoLocation() const { return discInfoLocation_; }
    std::int64_t GetDiscInfoSectors() const { return discInfoSectors_; }
    // Where a continued disc's build put the second copy of the descriptor set; 0 and 0
    // without one.
    std::int64_t GetDescriptorCopyStart() const { return descriptorCopyStart_; }
    std::int64_t GetDescriptorCopyLength() const { return descriptorCopyLength_; }
    // The UDF volume recognition sequence (ECMA-167 2/9.1) of the volume's revision, four
    // sectors: BEA01, NSR02 or NSR03, TEA01 and a zero sector.
    void FillRecognitionSequence();
    const std::uint8_t* GetRecognitionSequence() const { return recognition_.data(); }
    // The UDF side of the build. MarkAllocations takes every placed run of the sector space
    // into the UDF layout's root store, so that the UDF writer lays nothing there;
    // BuildUDFTree plans the UDF layout and makes an entry for every node of the tree, and
    // reserves the UDF structures' sectors; WriteUDFDescriptors gives every file entry the
    // extents of its placed data, writes the volume structures and puts the UDF blocks into
    // the sector space. Both answer false when the UDF writer fails.
    void MarkAllocations();
    // Raises the start sector so that the UDF partition, which begins at it, lies above the
    // recognition sequence, the descriptor sequences, the integrity sequence and the anchor
    // at 256; for the revisions whose partition start comes down to the alignment, onto an
    // aligned sector, so that coming down never reaches the anchor.
    void RaiseUDFDataStart();
    bool BuildUDFTree();
    bool WriteUDFDescriptors();
    // The UDF main volume descriptor sequence's sector of the last build; 0 without UDF.
    std::int64_t GetUDFSequenceLocation() const { return udfSequenceLocation_; }
    // Places the descriptor set from sector s on: each hierarchy's descriptor (the boot record
    // after the first), the terminator, the recognition sequence with UDF. s comes back past
    // them. False, -107 sent, when a sector is taken.
    bool PlaceDescriptors(std::int32_t& s);
    // A stream over a copy of bytes of the volume's own buffers (a descriptor, the boot
    // record, the terminator, the recognition sequence), owned by the stream: a taken build
    // result reads it after the volume is gone or built anew. The build brings every copy
    // up to date once it has filled the fields known only at its end. Null when out of memory.
    IReadStream* CreateSectorCopyStream(const std::uint8_t* source, std::uint32_t bytes);

    const std::uint8_t* GetPrimaryDescriptor() const { return primary_; }
    const std::uint8_t* GetJolietDescriptor() const { return joliet_; }
    // Null for an attached volume whose descriptors hold no boot record before the Joliet one.
    const std::uint8_t* GetBootRecordDescriptor() const { return bootRecord_ ? bootRecord_->data() : nullptr; }
    const std::uint8_t* GetTerminatorDescriptor() const { return terminator_.data(); }
    IFilesystem* GetFilesystem();
    IManager* GetManager();

    ZonedTime GetCreationTime() const;
    ZonedTime GetModificationTime() const;

    // The extent of the directory at a "/"-separated path of the attached volume's primary
    // hierarchy (case-insensitive), from its L path table.
    bool LookupPath(const char* path, std::uint32_t* extent) const;
    // The same over the Joliet hierarchy, whose path table is read from the content stream.
    bool LookupJolietPath(const wchar_t* path, std::uint32_t* extent);
    // A directory record's identifier without its version, as a string.
    IString* MakeRecordName(const std::uint8_t* record, bool joliet, bool utf8);

    // Every directory of the tree, breadth-first from the root, for a build's hierarchies;
    // also finds the first directory below the deepest level ECMA-119 allows.
    void CollectDirectories();
    // hierarchy 0 primary, 1 Joliet, 2 UDF: the README root alone for the ISO trees when
    // there is one, else the collected directories.
    std::int32_t GetDirectoryCount(std::int32_t hierarchy) const;
    CISODirectory* GetDirectory(std::int32_t hierarchy, std::int32_t i) const;
    void AddHierarchy(std::unique_ptr<CISODirectoryHierachy> hierarchy);
    std::size_t GetHierarchyCount() const { return hierarchies_.size(); }
    CISODirectoryHierachy* GetHierarchy(std::size_t i) const { return hierarchies_[i].get(); }
    CSectorSpaceAllocator* GetAllocator() const { return allocator_.get(); }
    // Sends an error or warning (severity 1 error, 4 warning) to the status device unless it
    // filters it, and makes it the thread's last error.
    void ReportError(std::int32_t messageId, std::int32_t severity);

    // Without references, for the nodes and the build.
    IManager* manager() const { return manager_.get(); }
    IStatusDevice* statusDevice() const { return status_.get(); }
    CISODirectory* GetRootNode() const { return root_.get(); }
    const std::vector<Ref<CISOFile>>& GetStandaloneFiles() const { return standaloneFiles_; }

    void AddNodeCounts(std::int32_t files, std::int32_t directories)
    {
        fileCount += files;
        directoryCount += directories;
    }
    void AddFileBytes(std::int64_t bytes) { fileBytes += bytes; }

    // Files outside the tree and the sizes of the tree, which nodes keep current.
    std::int32_t fileCount = 0;
    std::int32_t directoryCount = 0;
    std::int64_t fileBytes = 0;

private:
    void initCommon();
    IFile* registerFile(CISOFile* file, IString* name);
    void newDescriptor(Descriptor& d, std::uint8_t type, const ZonedTime& now);
    ZonedTime descriptorDate(std::size_t offset) const;
    bool buildSteps(std::uint32_t placementFlags);
    bool makeHierarchies();
    bool makeReadmeRoot();
    void report(bool capped);
    bool aborted();
    bool placeOrReport(IReadStream* item, std::int32_t sector, std::int32_t kind);
    // stream wrapped as XA sectors of the flags in an XA volume; null stays null.
    IReadStream* asVolumeSectors(IReadStream* stream, std::uint32_t xaFlags);
    void fillAreaExtents();
    bool placeContinuedRegions(std::int32_t blockSize);
    bool placeDescriptorCopy();
    bool placeDiscInfoFile();
    // The warning that the ISO 9660 tree goes deeper than ECMA-119 allows, naming the folder
    // by its path from the root; it is no error, so the last error stays as it was.
    void tellFolderTooDeep(CISODirectory* folder);
    void refreshSectorCopies();

    bool locked_ = false;
    bool attached_ = false;
    std::uint32_t udfLabelEncoding_ = 16;
    std::uint32_t flags_;
    Ref<IString> label_;
    Ref<IManager> manager_;
    Ref<IStatusDevice> status_;
    std::vector<IsoRecord> descriptors_;
    Descriptor terminator_{};
    bool emptyMediaLabel_ = false;
    std::vector<std::uint8_t> recognition_;
    std::unique_ptr<Descriptor> bootRecord_;
    std::int64_t volumeBytes_ = 0;
    Ref<IFilesystem> filesystem_;
    Ref<IReadStream> content_;
    Descriptor ownPrimary_{};
    Descriptor ownJoliet_{};
    std::uint8_t* primary_ = nullptr;
    std::uint8_t* joliet_ = nullptr;
    std::vector<IsoRecord> pathTable_;
    bool built_ = false;
    std::uint32_t baseSector_;
    std::uint32_t alignment_ = 32;
    std::unique_ptr<CSectorSpaceAllocator> allocator_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> extraExtents_;
    std::int64_t startSector_ = 257;
    std::unique_ptr<IDVDVideoFolderLayout> dvdLayout_;
    Ref<IElToritoBootImage> bootImage_;
    Ref<IReadStream> bootImageStream_;
    Ref<CISODirectory> root_;
    std::vector<Ref<CISOFile>> standaloneFiles_;
    Ref<IFilesystemDiscInfo> continuedDiscInfo_;
    std::array<std::vector<std::pair<std::uint32_t, std::uint32_t>>, 3> areaExtents_;
    std::vector<Ref<CISODirectory>> directories_;
    Ref<CISODirectory> firstTooDeep_;
    Ref<CISODirectory> readmeRoot_;
    std::vector<std::unique_ptr<CISODirectoryHierachy>> hierarchies_;
    // The copies the build's streams own, and the buffers they copy, until the build ends.
    struct SectorCopy {
        Ref<IReadStream> stream;
        const std::uint8_t* source;
        std::uint8_t* copy;
        std::uint32_t bytes;
    };
    std::vector<SectorCopy> sectorCopies_;
    double progress_ = 0;
    double progressStep_ = 0;
    std::int64_t discInfoLocation_ = -1;
    std::int64_t discInfoSectors_ = 0;
    std::int64_t descriptorCopyStart_ = 0;
    std::int64_t descriptorCopyLength_ = 0;
    std::int64_t udfSequenceLocation_ = 0;
    std::int64_t previousMainSequence_ = 0;
    // The UDF layout and its writer, for a build with a UDF flag; the writer goes first.
    std::unique_ptr<fs::CLayoutRegion> udfRoot_;
    std::unique_ptr<fs::udf::UdfVolumeWriter> udfWriter_;
};

} // namespace orbx
