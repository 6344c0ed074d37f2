/*
 * Passes the folder populator's calls on to an inner callback, when there is one, and measures the
 * file that begins at the boot image. Objects reach observe through OnObjectDone, after the inner
 * callback has had them, and the result builds up in bootFileSize_ as the copy goes on.
 */
#include "image/CFilesystemCopyNodeProcessor.h"

#include "orbx/IFilesystemObjectExtents.h"
#include "orbx/IFilesystemObject.h"

#include <algorithm>

namespace orbx {

void CFilesystemCopyNodeProcessor::OnBegin()
{
    if (inner_)
        inner_->OnBegin();
}

void CFilesystemCopyNodeProcessor::OnEnterFolder(IDataComponentFolder* folder)
{
    if (inner_)
        inner_->OnEnterFolder(folder);
}

void CFilesystemCopyNodeProcessor::OnObjectDone(IDataComponentNode* node, IFilesystemObject* object,
                                                IFilesystemObject* existing, std::uint32_t result)
{
    if (inner_)
        inner_->OnObjectDone(node, object, existing, result);
    if (object)
        observe(object);
}

bool CFilesystemCopyNodeProcessor::ShouldReplace(IInterface* subject, IFilesystemObject* existing)
{
    return inner_ ? inner_->ShouldReplace(subject, existing) : true;
}

bool CFilesystemCopyNodeProcessor::IsCancelled()
{
    return inner_ && inner_->IsCancelled();
}

void CFilesystemCopyNodeProcessor::OnEnd()
{
    if (inner_)
        inner_->OnEnd();
}

void CFilesystemCopyNodeProcessor::observe(IFilesystemObject* object)
{
    if (bootImageLocation_ < 0)
        return;
    auto extents = queryAs<IFilesystemObjectExtents>(object, iid::FilesystemObjectExtents);
    if (!extents || !extents->PrepareExtents())
        return;
    // The block number is turned into a byte offset: block 20 with 2048-byte blocks matches a
    // first extent at 40960. If several objects match, the largest size stays.
    if (extents->GetExtentCount() > 0
        && extents->GetExtentOffset(0) == extents->GetBlockSize() * static_cast<std::uint64_t>(bootImageLocation_))
        bootFileSize_ = std::max(bootFileSize_, static_cast<std::int64_t>(object->GetSize()));
    // Reached with or without a match, so each successful PrepareExtents gets its release.
    extents->ReleaseExtents();
}

void CFilesystemCopyNodeProcessor::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CFilesystemCopyNodeProcessor();
}

} // namespace orbx
