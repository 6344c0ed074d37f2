// The disc write: write-once discs by the drive's sequential write of the planned sessions,
// every other disc block by block through the random-access area of its one track.
#include "record/CDiscWriter_Impl.h"

#include "orbx/InterfaceNumbers.h"
#include "disc/DiscOverwriteClass.h"
#include "orbx/DriveExports.h"
#include "orbx/IDiscType.h"
#include "orbx/WriteOptions.h"
#include "record/RandomAccessWrite.h"

namespace orbx {

bool CDiscWriter_Impl::WriteDisc()
{
    if (!PrepareTarget() || !drive_)
        return false;
    Ref<IInterface> info = Ref<IInterface>::adopt(workingDisc_->GetDiscInfo(2, iid::DiscType));
    Ref<IDiscType> type = queryAs<IDiscType>(info.get(), iid::DiscType);
    if (!type)
        return false;
    if (GetDiscOverwriteClass(workingDisc_.get()) == OverwriteClass::Sequential) {
        if (!sessionedView_)
            return false;
        WriteOptions request;
        BuildWriteRequest(request);
        request.simulate = 0;
        if (!drive_->CanDiscBeWritten(workingDisc_.get(), &request, 0))
            return false;
        const bool written = drive_->WriteDisc(workingDisc_.get(), &request);
        ORBX_ClearDiscCacheByDrive(drive_.get());
        return written;
    }
    RandomAccessWrite job;
    job.disc = workingDisc_.get();
    job.drive = drive_.get();
    job.sessioned = sessionedView_.get();
    job.fragmented = fragmentedView_.get();
    job.options = options_.get();
    job.bufferSize = GetBufferSize();
    job.discType = type->GetDiscType();
    readAhead_.reset();
    return WriteRandomAccess(job, readAhead_);
}

} // namespace orbx
