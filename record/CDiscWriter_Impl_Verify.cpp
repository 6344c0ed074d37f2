// The comparison after writing: the disc must be the one the write was planned on, then the
// image's verification entries are compared with what the disc gives back.
#include "record/CDiscWriter_Impl.h"

#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ReaderCaps.h"
#include "image/SessionImages.h"
#include "record/VerifyPass.h"

namespace orbx {

namespace {

constexpr std::int32_t kProgressChannel = 2;

} // namespace

bool CDiscWriter_Impl::IsOriginalDisc(ICDR* disc)
{
    if (!PrepareTarget())
        return false;
    return IsPlannedDisc(workingDisc_.get(), disc, statusDevice_.get());
}

bool CDiscWriter_Impl::Verify(ICDR* disc)
{
    if (!IsOriginalDisc(disc))
        return false;
    Ref<ICDReader_Internal> internal = Ref<ICDReader_Internal>::adopt(workingDisc_->GetDrive());
    Ref<ICDWriter> drive = queryAs<ICDWriter>(internal.get(), iid::CDWriter);
    if (!drive)
        return false;
    // The drive reads at its fastest for the comparison, and keeps it so afterwards.
    ReadOptions readOptions;
    const std::int32_t discType = disc->GetDiscType();
    drive->GetReadOptions(discType, &readOptions);
    readOptions.speedFactor = 0;
    drive->SetReadOptions(discType, &readOptions);
    Ref<IStatusDevice> sd = queryAs<IStatusDevice>(drive.get(), iid::StatusDevice);
    if (sd)
        sd->SetProgress(kProgressChannel, 0);
    const bool result = RunVerifyPass(disc);
    if (sd)
        sd->SetProgress(kProgressChannel, 100);
    return result;
}

bool CDiscWriter_Impl::RunVerifyPass(ICDR* disc)
{
    Ref<ICDReader_Internal> internal = Ref<ICDReader_Internal>::adopt(workingDisc_->GetDrive());
    Ref<IStatusDevice> sd = queryAs<IStatusDevice>(internal.get(), iid::StatusDevice);
    Ref<IFragmentedDiscImage> source =
        fragmentedView_ ? fragmentedView_
                        : Ref<IFragmentedDiscImage>::adopt(CreateFragmentsOfSessions(sessionedView_.get(), sd.get()));
    return CompareVerificationEntries(source.get(), disc, sd.get());
}

} // namespace orbx
