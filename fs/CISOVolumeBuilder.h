#pragma once
// Keeps a volume in step with the file tree of a data project. The builder listens to the
// project's data component, parameters and El Torito component and mirrors every change
// into the volume that its volume provider hands out: folders become directories, files and
// links volume files, with their disc names and three times, and the label, the file-system
// flags and the boot settings follow. When the provider hands out another volume (the
// creator replaces a volume once it has been laid out) the whole tree is entered again.
// The builder never lays the volume out.
//
// One thread at a time; the reference count is plain. Nothing is thrown out of a slot: a
// flags provider that finds no file system leaves the volume's flags as they were and the
// calling thread's last error set.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "fs/CStreamToNodeMap.h"
#include "orbx/INode.h"
#include "orbx/IDataComponentListener.h"
#include "orbx/IElToritoComponentListener.h"
#include "orbx/IProjectParamsListener.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <cstdint>
#include <map>

namespace orbx {

class CISOVolume;
class CISOVolumeBuilder;
class IDataComponent;
class IDataComponentFolder;
class IDataComponentLink;
class IDataComponentNode;
class IDirectory;
class IElToritoComponent;
class IProjectParams;

// Returns the volume to fill with a reference added, or null. A pointer other than the one
// the builder holds means a new, empty volume.
using VolumeProvider = CISOVolume* (*)(void* context, CISOVolumeBuilder* builder);
// The file-system flags for a volume with or without large files; negative when no file
// system fits.
using FlagsProvider = std::int32_t (*)(void* context, bool largeFiles);

class CISOVolumeBuilder final : public CInterface_Impl<IDataComponentListener, iid::DataComponentListener>,
                                public IProjectParamsListener,
                                public IElToritoComponentListener {
public:
    // Files of at least thresholdHigh:thresholdLow bytes count as large.
    CISOVolumeBuilder(IManager* manager, IStatusDevice* status, std::uint32_t thresholdLow,
                      std::uint32_t thresholdHigh);

    std::int32_t AddRef() override;                                                   // slot 0
    std::int32_t Release() override;                                                  // slot 1
    // 0, 54 and 64 give the data-component face, 58 the parameters face, 183 the El Torito face.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;           // slot 2
    // Every face: the attach refreshes the volume, the detach does nothing.
    bool OnAttached(IInterface* source) override;                                     // slot 3
    void OnDetached(IInterface* source) override;                                     // slot 4

    // IDataComponentListener
    void OnFolderAdded(IDataComponent* component, IDataComponentFolder* folder) override;          // slot 5
    bool CanAddFile(IDataComponent* component, IDataComponentFile* file) override;                 // slot 6
    void OnFileAdded(IDataComponent* component, IDataComponentFile* file) override;                // slot 7
    void OnLinkAdded(IDataComponent* component, IDataComponentLink* link) override;                // slot 8
    void OnNodeRemoved(IDataComponent* component, IDataComponentFolder* parent,
                       IDataComponentNode* node) override;                                         // slot 9
    void OnTimeChanging(IDataComponent* component, IDataComponentNode* node, std::int32_t index,
                        FileTimeValue newValue) override;                                          // slot 10
    void OnRenamed(IDataComponent* component, IDataComponentNode* node, IString* oldName,
                   IString* oldConvertedName) override;                                            // slot 11
    void OnAttachedObjectChanging(IDataComponent* component, IDataComponentFile* file,
                                  IInterface* newObject) override;                                 // slot 12
    void OnLabelChanging(IDataComponent* component, IString* newLabel) override;                   // slot 13
    void OnSizeChanging(IDataComponent* component, IDataComponentNode* node, std::int64_t newSize) override;  // slot 14
    void OnSourceChanged(IDataComponent* component, IDataComponentNode* node, std::uint32_t flags,
                         IString* oldSourceUrl, std::int64_t oldSize) override;                    // slot 15
    void OnFilesystemAdded(IDataComponent* component, IString* name) override;                     // slot 16
    void OnFilesystemRemoved(IDataComponent* component, IString* name) override;                   // slot 17

    // IProjectParamsListener: the image mode is not the builder's business; a change of any
    // of the three object parameters may change the file systems.
    void OnImageModeChanging(IProjectParams* params, std::int32_t newMode) override;
    void OnDiscIdChanging(IProjectParams* params, IString* newValue) override;
    void OnDiscTypeNameChanging(IProjectParams* params, IString* newValue) override;
    void OnDiscCategoryNameChanging(IProjectParams* params, IString* newValue) override;

    // IElToritoComponentListener
    void OnBootImageSourceChanging(IElToritoComponent* component, IString* newUrl) override;
    void OnBootOptionsChanging(IElToritoComponent* component, IString* newOptions) override;
    void OnBootImageSourceChanged(IElToritoComponent* component) override {}
    void OnBootOptionsChanged(IElToritoComponent* component) override {}

    // The creator's operations.
    // Detaches from the attached component (and its project's parameters and El Torito
    // component) and attaches to the new one, which may be null.
    void SetDataComponent(IDataComponent* component);
    // The "mmcdisc:" locator of the disc that holds the earlier sessions, or null; with a
    // component attached every link's volume file is made again against it.
    void SetBaseDiscLocator(IString* locator);
    // Referenced, or null.
    IString* GetBaseDiscLocator();
    // A null provider releases the volume and forgets every node.
    void SetVolumeProvider(VolumeProvider provider, void* context);
    void SetFlagsProvider(FlagsProvider provider, void* context);
    // Bit 0: a read failure in a file's source stops that file's data (flag 0x40). The
    // volume is rebuilt from an emptied root. True.
    bool SetOptions(std::uint32_t options);
    // Referenced; the volume is rebuilt from an emptied root.
    void SetStatusDevice(IStatusDevice* status);
    // Referenced.
    IReadStreamLocatorMap* GetLocatorMap();
    // The builder's own map, not counted: it lives as long as the builder.
    CStreamToNodeMap* GetStreamToNodeMap() { return &streamToNode_; }
    bool HasLargeFiles() const { return largeFiles_ != 0; }
    // Releases the volume; the node map stays as it is.
    void DropVolume();
    // False, the volume's flags untouched, when the flags provider finds no file system.
    bool ApplyFilesystemFlags();

    // What the volume files of the tree are made with.
    IManager* manager() const { return manager_.get(); }
    IStatusDevice* constructionStatusDevice() const { return constructionStatus_.get(); }
    IStatusDevice* statusDevice() const { return status_.get(); }
    IString* baseDiscLocator() const { return baseDisc_.get(); }
    IReadStreamLocatorMap* locatorMap() const { return locators_.get(); }
    // The volume node made for a node of the tree, null when there is none; not counted.
    INode* FindVolumeNode(IDataComponentNode* node) const;

private:
    ~CISOVolumeBuilder() override;

    enum class Refreshed { Same, Rebuilt, None };
    struct Entry {
        Ref<IDataComponentNode> node;
        Ref<INode> volumeNode;
        // Whether this node raised the large-file count, so that only it lowers it again.
        bool countedLarge = false;
    };

    IDataComponentListener* dataFace() { return this; }
    IProjectParamsListener* paramsFace() { return this; }
    IElToritoComponentListener* elToritoFace() { return this; }

    Refreshed refresh();
    Ref<CISOVolume> getVolume(bool quiet);
    void adoptVolume(Ref<CISOVolume> volume);
    void rebuild(bool clear);
    void applyFlags();
    void applyElTorito();
    void clearNodeMap();
    Entry* find(IDataComponentNode* node);
    Ref<IDirectory> directoryOf(IDataComponentNode* node);
    void enter(IDataComponentNode* node, INode* volumeNode);
    void copyTimes(IDataComponentNode* node, INode* volumeNode);
    void countIfLarge(IDataComponentNode* node, INode* volumeNode);
    void forget(IDataComponentNode* node);
    void removeFolderTree(IDataComponentNode* folder);
    void walk(IDataComponentFolder* root, std::int32_t kinds, bool relink);
    static bool namesProjectPath(IString* source);
    // source: the child's source as the walk asked it, or null to ask it here.
    void enterChild(IInterface* child, IString* source);
    void detachComponent();
    // A failure of the flags provider during a slot becomes the thread's last error when
    // the slot ends.
    void raiseFlagsFailure();

    void folderAdded(IDataComponentFolder* folder);
    bool canAddFile(IDataComponentFile* file);
    // knownSource: the node's source when the caller asked it already, or null.
    void fileAdded(IDataComponent* component, IDataComponentFile* file, IString* knownSource = nullptr);
    void linkAdded(IDataComponent* component, IDataComponentLink* link, IString* knownSource = nullptr);
    void nodeRemoved(IDataComponentFolder* parent, IDataComponentNode* node);
    void paramsChanging();
    void bootImageChanging(IString* url);
    void bootOptionsChanging(IString* options);

    Ref<CISOVolume> volume_;
    VolumeProvider volumeProvider_ = nullptr;
    void* volumeContext_ = nullptr;
    FlagsProvider flagsProvider_ = nullptr;
    void* flagsContext_ = nullptr;
    Ref<IDataComponent> component_;
    Ref<IManager> manager_;
    Ref<IReadStreamLocatorMap> locators_;
    std::map<IDataComponentNode*, Entry> nodes_;
    Ref<IString> baseDisc_;
    Ref<IStatusDevice> constructionStatus_;
    Ref<IStatusDevice> status_;
    std::uint32_t options_ = 0;
    std::int32_t largeFiles_ = 0;
    std::uint64_t threshold_;
    Ref<IReadStream> bootStream_;
    Ref<IString> bootOptions_;
    CStreamToNodeMap streamToNode_;
    bool flagsFailed_ = false;
};

} // namespace orbx
