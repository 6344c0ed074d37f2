#pragma once
// The image creator of data discs: the "Data" component of a project becomes one new
// session with an ISO 9660 / Joliet / UDF volume. It keeps the volume in step with the tree
// through its volume builder, may continue a disc that already holds sessions (the new
// volume follows them and imports their files) or rewrite the file systems of a disc
// written in place, may take file data from streams that are read once, and decides which
// discs and file-system combinations the project can go onto.
//
// One object, one plain count, several faces: 0/76/105 the data-disc creator, 58 the
// parameters listener, 173 the streamed face, 77/78/170 the multisession face. No lock: the
// host's thread and the writer's calling thread take turns.
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "orbx/IFilesystem.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "image/CCreatorFilterProviderCache.h"
#include "image/FilesystemFlags.h"
#include "image/IDataDiscImageOwner.h"
#include "orbx/IISO9660Settings.h"
#include "orbx/IImageStreamListener.h"
#include "orbx/IMultisessionDiscImageCreator.h"
#include "orbx/IStreamedDiscImageCreator.h"
#include "orbx/IUDFSettings.h"
#include "orbx/IDataComponent.h"
#include "orbx/IProject.h"
#include "orbx/IProjectParams.h"
#include "orbx/IProjectParamsListener.h"
#include "orbx/IWeakReadStream.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CISODataComponentNameConverter;
class CISOMSDiscImage;
class CISOMSFragmentedDiscImage;
class CISOVolume;
class CISOVolumeBuilder;
class CStatusDeviceFilter;
class IDataComponentNameConverter;

// The creator's main face under a name of its own: the multisession face carries a second
// IDataDiscImageCreator, and only this way can the main one be named.
class CISOMSImageCreatorFace : public IDataDiscImageCreator {
protected:
    ~CISOMSImageCreatorFace() = default;
};

class CISOMSImageCreator final : public CISOMSImageCreatorFace,
                                 public IStreamedDiscImageCreator,
                                 public IProjectParamsListener,
                                 public IMultisessionDataDiscImageCreator {
public:
    // A file of this many bytes or more fits none of the ISO 9660 family.
    static constexpr std::int64_t kBigFileThreshold = std::int64_t(1) << 32;

    // statusDevice null: the project family's manager's. Null when the manager is missing
    // or memory runs out. The project may be null.
    static CISOMSImageCreator* create(IManager* manager, IProject* project, IStatusDevice* statusDevice);
    // For the factory: the project family's manager, no project.
    static CISOMSImageCreator* create(IStatusDevice* statusDevice);

    // IInterface, on every face.
    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // IDiscImageCreator
    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType) override;  // slot 3
    IDiscImage* CreateDiscImage() override;                                  // slot 4
    std::int64_t GetImageSizeInBlocks() override;                            // slot 5
    // The volume's estimate for the present tree and 150 blocks; 0 without a project.
    std::int64_t GetImageSizeInBytes() override;                             // slot 6
    std::int64_t BlocksToBytes(std::int64_t blocks) override { return blocks * 2048; }  // slot 7
    bool CheckTarget(ICDR* disc) override;                                   // slot 8
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override;                 // slot 9
    bool NeedsImageFile(ICDR* disc) override;                                // slot 10
    bool NeedsErase(ICDR* disc) override;                                    // slot 11
    bool SetProject(IProject* project) override;                             // slot 12
    bool AcceptsProject(IProject* project) override;                         // slot 13
    IProject* GetProject() override;                                         // slot 14
    std::int32_t GetImageKind() override { return imageKind_; }              // slot 15
    bool SetImageKind(std::int32_t kind) override;                           // slot 16
    void SetStatusDevice(IStatusDevice* device) override;                    // slot 17

    // IDataDiscImageCreator
    std::int32_t CheckFileSize(IString* sourceUrl, std::int64_t size) override;  // slot 18
    bool IsFilesystemAvailable(IString* name) override;                      // slot 19
    std::int64_t GetFreeSpace(std::int32_t extraFiles, std::int32_t extraFolders,
                              std::int64_t capacityBlocks) override;         // slot 20
    IUDFSettings* GetUDFSettings() override;                                 // slot 21
    bool SetUDFSettings(IUDFSettings* settings) override;                    // slot 22
    IUDFSettings* GetDefaultUDFSettings() override;                          // slot 23
    IISO9660Settings* GetISO9660Settings() override;                         // slot 24
    bool SetISO9660Settings(IISO9660Settings* settings) override;            // slot 25
    IISO9660Settings* GetDefaultISO9660Settings() override;                  // slot 26
    bool StartsFreshDisc() override;                                         // slot 27
    bool IsDVDVideoLayoutActive() override;                                  // slot 28
    void SetDVDVideoLayout(bool active) override;                            // slot 29
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 30

    // IStreamedDiscImageCreator
    std::int32_t AddStream(IInterface* stream, double weight) override;
    std::int32_t GetStreamCount() override { return std::int32_t(streams_.size()); }
    IInterface* GetStream(std::int32_t index) override;
    double GetStreamWeight(std::int32_t index) override { return streams_[std::size_t(index)].weight; }
    IString* GetStreamLocator(std::int32_t index) override;
    void RemoveStreamAt(std::int32_t index) override;
    void RemoveStream(IInterface* stream) override;
    void SetStreamController(IImageStreamListener* controller) override;
    IImageStreamListener* GetStreamController() override;

    // IProjectParamsListener
    bool OnAttached(IInterface*) override { return true; }
    void OnDetached(IInterface*) override {}
    void OnImageModeChanging(IProjectParams* params, std::int32_t newMode) override;
    void OnDiscIdChanging(IProjectParams* params, IString* newValue) override;
    void OnDiscTypeNameChanging(IProjectParams* params, IString* newValue) override;
    void OnDiscCategoryNameChanging(IProjectParams* params, IString* newValue) override;

    // ISourceDiscImageCreator
    IAcceptableDiscTypes* GetSourceAcceptableDiscTypes() override;
    bool CheckSource(ICDR* disc) override;
    bool SetSource(ICDR* disc) override;
    bool IsSourceDisc(ICDR* disc) override;
    ICDR* GetSource() override;

    // IMultisessionDiscImageCreator
    std::int64_t GetSessionStartInBytes() override { return sessionStart_ * 2048; }
    std::int64_t GetFreeSpaceInBytes() override;
    std::int64_t GetFreeSpaceFor(std::int32_t extraFiles, std::int32_t extraFolders) override;
    std::int64_t EstimateGrowth(std::int32_t extraFiles, std::int32_t extraFolders) override;
    void SetOverwrite(bool overwrite) override;
    bool GetOverwrite() override { return overwrite_; }
    void ClearAcceptableDiscTypes(bool primary) override;
    void AddAcceptableDiscType(bool primary, const char* typeName, const char* categoryName, std::int32_t blank,
                               std::int32_t writable, std::int32_t erasable, std::int64_t minimumBlocks) override;

    // The class's own operations.
    // The standard converter for the project's file systems, referenced; null without a
    // project or when no combination is possible.
    IDataComponentNameConverter* CreateNameConverter();
    // Let the held image go (null: whichever is held); a held volume may be laid out again.
    void ReleaseFragmentedImage(IInterface* image);
    void ReleaseSessionedImage(IInterface* image);
    void ReleaseImages();

    // What the tests and the writer's neighbours read of the current state.
    const BuildParameters* GetBuildParameters() const { return providers_.GetParameters(); }
    CISOVolumeBuilder* GetBuilder() const { return builder_.get(); }
    // The file-system flags of the project on the current source (fs_flag::None when no
    // combination is possible), with the builder's large-file flag.
    std::uint32_t ComputeFilesystemFlags();
    // The multisession face (77, 78, 170), not counted.
    IMultisessionDataDiscImageCreator* multisessionFace() { return this; }

private:
    struct StreamEntry {
        Ref<IInterface> stream;
        Ref<IWeakReadStream> weak;  // its answer to 161, null when it gives none
        double weight;
    };

    // What the images ask of their creator, on a member of its own: their question of free
    // space differs in its type from the multisession face's.
    class COwner final : public IDataDiscImageOwner {
    public:
        explicit COwner(CISOMSImageCreator& creator) : creator_(creator) {}
        void OnImageReleased(IInterface* image) override;
        // Only the entries that have a weak-stream face.
        std::int32_t GetWeakStreamCount() override;
        IWeakReadStream* GetWeakStream(std::int32_t i) override;
        double GetWeakStreamWeight(std::int32_t i) override;
        std::uint64_t GetFreeSpaceInBytes() override;

    private:
        const StreamEntry* weakEntry(std::int32_t i) const;
        CISOMSImageCreator& creator_;
    };

    CISOMSImageCreator(IManager* manager, IStatusDevice* statusDevice);
    ~CISOMSImageCreator();
    bool construct(IProject* project);

    IDataDiscImageCreator* primaryFace() { return static_cast<CISOMSImageCreatorFace*>(this); }

    // Building (binding, volume, images, sessions).
    Ref<CISOVolume> makeVolume();
    void resetVolume();
    static CISOVolume* provideVolume(void* context, CISOVolumeBuilder* builder);
    static std::int32_t provideFlags(void* context, bool largeFiles);
    void pushBuildParameters(std::int32_t imageMode);
    void updateSessionStart();
    std::int32_t currentImageMode();
    bool hasBigFile(IDataComponent* component);
    Ref<IDataComponent> firstDataComponent(IProject* project);
    // The parameters' image mode, disc-type and category names onto the held image.
    void applyImageSetters();

    // Checks and file-system choice.
    std::uint32_t filesystemFlags(IDataComponent* component, bool big);
    bool isFilesystemPossible(ICDR* source, const char* name, bool big);
    bool isFilesystemPossible(ICDR* source, IString* name, bool big);
    std::int32_t targetCategory(IDataComponent* component);
    void report(std::int32_t origin, std::int32_t id, ICDR* disc);
    void reportBare(std::int32_t origin, std::int32_t id);
    template <class Settings> bool selectSettings(Ref<Settings>& selected, Settings* candidate);

    std::int32_t count_ = 1;
    COwner owner_{*this};
    Ref<IAcceptableDiscTypes> primaryDiscTypes_;
    Ref<IAcceptableDiscTypes> secondaryDiscTypes_;
    std::int32_t imageKind_ = 0;
    Ref<IStatusDevice> statusDevice_;
    Ref<CISOMSDiscImage> sessionedImage_;
    Ref<CISOMSFragmentedDiscImage> fragmentedImage_;
    Ref<CISOVolumeBuilder> builder_;
    Ref<IFilesystem> filesystem_;
    Ref<CISOVolume> volume_;
    Ref<IManager> manager_;
    Ref<CStatusDeviceFilter> defaultStatusDevice_;
    Ref<ICDR> source_;
    Ref<IProject> project_;
    Ref<IDataComponent> dataComponent_;
    Ref<IProjectParams> params_;
    CCreatorFilterProviderCache providers_;
    Ref<IFilesystemDiscInfo> previousFilesystemsInUse_;
    Ref<IFilesystemDiscInfo> sourceFilesystems_;
    bool overwrite_ = false;
    std::int64_t sessionStart_ = 0;
    std::int64_t bigFileThreshold_ = kBigFileThreshold;
    std::vector<StreamEntry> streams_;
    Ref<IImageStreamListener> streamController_;
    Ref<IISO9660Settings> defaultISOSettings_;
    Ref<IISO9660Settings> isoSettings_;
    Ref<IUDFSettings> defaultUDFSettings_;
    Ref<IUDFSettings> udfSettings_;
    bool dvdVideoLayout_ = false;
};

} // namespace orbx
