#pragma once
// The disc-image writer. It holds the creator, the host's options, a working disc on which
// the image is planned and a pristine copy of the target from which a plan starts afresh,
// and the image with its sessioned and fragmented views. Write-once discs are written by the
// drive's sequential write of the planned sessions; every other disc by the writer itself,
// block by block through the random-access area of its one track, fed by a read-ahead image.
//
// The members of the writer live in three files: the targets, the image file, the planning,
// erasing and simulating here (CDiscWriter_Impl.cpp), the disc write and its write thread in
// CDiscWriter_Impl_Write.cpp, the comparison after writing in CDiscWriter_Impl_Verify.cpp.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IFileFormat.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IBufferingFragmentedDiscImage.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IOptions.h"
#include "orbx/OptionKey.h"
#include "record/CInternalOptionsFilterProvider.h"
#include "orbx/IDiscImageWriter.h"
#include "orbx/IProjectOptimizer.h"

#include <vector>

struct WriteOptions;

namespace orbx {

class IStatusDevice;
class IString;

class CDiscWriter_Impl final : public CInterface_Impl<IDiscImageWriter, iid::DiscImageWriter> {
public:
    // Needs the manager of the project family and its URL serializer registry; a writer made
    // without them has no image-file URL or format.
    CDiscWriter_Impl();

    void AddProjectOptimizer(IProjectOptimizer* optimizer) override;         // slot 3
    void RemoveProjectOptimizer(IProjectOptimizer* optimizer) override;      // slot 4
    IEnum* EnumProjectOptimizers() override;                                 // slot 5
    void SetStatusDevice(IStatusDevice* device) override;                    // slot 6
    IStatusDevice* GetStatusDevice() override;                               // slot 7
    bool SetCreator(IDiscImageCreator* creator) override;                    // slot 8
    bool SetTarget(ICDR* disc, std::uint32_t flags) override;                // slot 9
    IOptionsFilterProvider* GetOptionsFilterProvider() override;             // slot 10
    void SetOptions(IOptions* options) override;                             // slot 11
    IOptions* GetOptions() override;                                         // slot 12
    void SetURLSerializer(IURLSerializer* serializer) override;              // slot 13
    IURLSerializer* GetURLSerializer() override;                             // slot 14
    IFileFormat* GetImageFileFormat() override;                              // slot 15
    void SetImageFileFormat(IFileFormat* format) override;                   // slot 16
    void SetImageFileURL(IString* url) override;                             // slot 17
    IString* GetImageFileURL() override;                                     // slot 18
    bool CreateImage() override;                                             // slot 19
    IDiscImage* GetImage() override;                                         // slot 20
    bool ShouldErase() override;                                             // slot 21
    bool Erase(bool* notBlankAfter) override;                                // slot 22
    bool ShouldWriteImageFile() override;                                    // slot 23
    bool WriteImageFile() override;                                          // slot 24
    bool PrepareTarget() override;                                           // slot 25
    ICDR* GetTarget() override;                                              // slot 26
    bool ShouldSimulate() override;                                          // slot 27
    bool Simulate() override;                                                // slot 28
    bool ShouldWriteDisc() override;                                         // slot 29
    // CDiscWriter_Impl_Write.cpp
    bool WriteDisc() override;                                               // slot 30
    bool ShouldVerify() override;                                            // slot 31
    // CDiscWriter_Impl_Verify.cpp
    bool Verify(ICDR* disc) override;                                        // slot 32
    bool Reset() override;                                                   // slot 33
    // CDiscWriter_Impl_Verify.cpp
    bool IsOriginalDisc(ICDR* disc) override;                                // slot 34
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 35

    // The record of the drive's sequential write, from the options, the standard filter and
    // the working disc; testWrite stays 0. Zeroed first.
    void BuildWriteRequest(WriteOptions& request);
    // Bytes of the write buffer: key BufferSize when present and not 0, else the standard
    // filter's default, else 0.
    std::int32_t GetBufferSize();

private:
    ~CDiscWriter_Impl() override;

    // CDiscWriter_Impl_Verify.cpp: the comparison of the image's verification entries with
    // the disc.
    bool RunVerifyPass(ICDR* disc);

    // Option values: 0 without options or for a missing key.
    std::int32_t option(OptionKey key) const;
    bool hasOption(OptionKey key) const;
    // Forgets the image and its views.
    void dropImage();
    // Keeps image with its views; false (nothing kept) when it has neither view.
    bool takeImage(Ref<IDiscImage> image);
    // The working disc is replaced by its own copy, or by the pristine disc's when it has
    // left the drive: the planned sessions of an earlier attempt are gone.
    void replaceWorkingDisc(ICDR* from);
    // The first extension of the format, or null.
    static Ref<IString> mainExtension(IFileFormat* format);
    void deleteImageFile();
    // Sessions of the sessioned view planned on the working disc, write-once road.
    bool planSessions();

    std::vector<IProjectOptimizer*> optimizers_;  // one reference each
    Ref<IStatusDevice> statusDevice_;
    Ref<IDiscImageCreator> creator_;
    Ref<IDiscImage> image_;
    Ref<ISessionedDiscImage> sessionedView_;
    Ref<IFragmentedDiscImage> fragmentedView_;
    // The read-ahead image of the last random-access write, kept until Reset.
    Ref<IBufferingFragmentedDiscImage> readAhead_;
    Ref<ICDR> workingDisc_;
    Ref<ICDR> pristineDisc_;
    bool targetPrepared_ = false;
    Ref<ICDWriter> drive_;
    Ref<IOptions> options_;
    bool imageFileWritten_ = false;
    Ref<IURLSerializer> urlSerializer_;
    Ref<IString> imageFileUrl_;
    Ref<IFileFormat> imageFileFormat_;
    Ref<CInternalOptionsFilterProvider> filterProvider_;
};

} // namespace orbx
