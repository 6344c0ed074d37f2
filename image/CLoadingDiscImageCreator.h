#pragma once
// The creator of a disc-image project: the project's disc-image component names an image
// file and its format, and the creator loads it through a URL serializer as a sessioned
// image that the writer records unchanged. From the loaded image it works out which
// recordable types can take it and describes it to its option-filter providers. It listens
// to the component: a change of the file or format drops the image and loads the new one
// before the change returns.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "image/CCreatorFilterProviderCache.h"
#include "orbx/IDiscImage.h"
#include "orbx/ILoadingDiscImageCreator.h"
#include "orbx/IDiscImageComponentListener.h"

namespace orbx {

class IDiscImageComponent;
class IEnum;
class IProject;
class IStatusDevice;
class IURLSerializer;

class CLoadingDiscImageCreator final
    : public CInterface_Impl<ILoadingDiscImageCreator, iid::LoadingDiscImageCreator>,
      public IDiscImageComponentListener {
public:
    // statusDevice null: the project family's manager's. Null when a part cannot be made.
    static CLoadingDiscImageCreator* create(IStatusDevice* statusDevice);

    // IInterface, on both faces: 0, 76 and 81 the creator, 112 the listener.
    std::int32_t AddRef() override { return CInterface_Impl::AddRef(); }
    std::int32_t Release() override { return CInterface_Impl::Release(); }
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType) override;  // slot 3
    // Progress 0 and 100 of kind 8 around loading, when no image is held.
    IDiscImage* CreateDiscImage() override;                                  // slot 4
    // Both sizes load the image again first; 0 when it is not sessioned.
    std::int64_t GetImageSizeInBlocks() override;                            // slot 5
    std::int64_t GetImageSizeInBytes() override;                             // slot 6
    std::int64_t BlocksToBytes(std::int64_t) override { return 0; }          // slot 7
    // Refusals: -82 (overwritten in place), -77 (not writable), -82 (blank), -78, origin 31.
    bool CheckTarget(ICDR* disc) override;                                   // slot 8
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override;                 // slot 9
    bool NeedsImageFile(ICDR*) override { return false; }                    // slot 10
    bool NeedsErase(ICDR* disc) override;                                    // slot 11
    // Follows the project's first "DiscImage" component and loads its image.
    bool SetProject(IProject* project) override;                             // slot 12
    // A project with a "DiscImage" component.
    bool AcceptsProject(IProject* project) override;                         // slot 13
    IProject* GetProject() override;                                         // slot 14
    std::int32_t GetImageKind() override { return 1; }                       // slot 15
    bool SetImageKind(std::int32_t kind) override { return kind == 1; }      // slot 16
    // The device handed to the serializer; null: the creator's own.
    void SetStatusDevice(IStatusDevice* device) override;                    // slot 17
    void SetURLSerializer(IURLSerializer* serializer) override;              // slot 18
    IURLSerializer* GetURLSerializer() override;                             // slot 19

    // IDiscImageComponentListener
    bool OnAttached(IInterface*) override { return true; }
    void OnDetached(IInterface*) override { image_.reset(); }
    void OnImageURLChanging(IDiscImageComponent*, IString*) override { image_.reset(); }
    void OnImageFormatChanging(IDiscImageComponent*, IFileFormat*) override { image_.reset(); }
    void OnImageURLChanged(IDiscImageComponent*) override { load(); }
    void OnImageFormatChanged(IDiscImageComponent*) override { load(); }

    const BuildParameters* GetBuildParameters() const { return providers_.GetParameters(); }
    bool IsEnabled() const { return providers_.IsEnabled(); }
    bool HoldsImage() const { return bool(image_); }
    // The type that the last load judged the image by; -1 before one.
    std::int32_t GetImageDiscType() const { return imageDiscType_; }

private:
    CLoadingDiscImageCreator() = default;
    ~CLoadingDiscImageCreator() override;

    // Drops the image and loads the component's file again; whether an image is held.
    bool load();
    // Masks and build parameters from the image just loaded.
    void describe(IDiscImage* image);
    IEnum* discImageComponents(IProject* project);

    Ref<IDiscImage> image_;
    Ref<IURLSerializer> serializer_;
    Ref<IStatusDevice> statusDevice_;
    Ref<IProject> project_;
    Ref<IAcceptableDiscTypes> acceptableDiscTypes_;
    Ref<IDiscImageComponent> component_;
    Ref<IStatusDevice> loadStatusDevice_;
    std::int32_t imageDiscType_ = -1;
    CCreatorFilterProviderCache providers_;
};

} // namespace orbx
