/*
 * Serves an erase project: create assembles an empty image, a list of masks for erasable targets
 * and a set of build parameters, and the other methods hand these out or test against them. The
 * parameters are in the provider cache before create returns, so each provider made later starts
 * with them. CheckTarget reports a refusal to the device given to create, not to the one given to
 * SetStatusDevice.
 */
#include "image/CEraseDiscImageCreator.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "core/MessageReport.h"
#include "disc/AcceptableDiscTypes.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IProject.h"
#include "core/ProjectManager.h"

#include <cstring>
#include <new>

namespace orbx {

namespace {

constexpr std::int32_t kNotErasable = -81;
constexpr std::int32_t kTargetCheckOrigin = 31;
constexpr std::int32_t kErrorKind = 1;

// An erase writes nothing: no sessions or tracks, erase modes offered, formatting left to
// the drive.
BuildParameters eraseParameters()
{
    // In the filter provider, eraseJob holds Simulate at 0 and limits EraseMode to 1 to 2, a track
    // kind other than Mode1 holds Verify at 0, and formattingAllowed keeps FormatMode from being
    // held at 0.
    BuildParameters p;
    p.imageKind = 1;
    p.trackKind = TrackKind::Mixed;
    p.eraseJob = true;
    p.formattingAllowed = true;
    return p;
}

} // namespace

CEraseDiscImageCreator* CEraseDiscImageCreator::create(IStatusDevice* statusDevice)
{
    auto* creator = new (std::nothrow) CEraseDiscImageCreator;
    if (!creator)
        return nullptr;
    Ref<CEraseDiscImageCreator> hold = Ref<CEraseDiscImageCreator>::adopt(creator);
    // The image is made with the throwing new, so a failure arrives as bad_alloc; on each early
    // return hold releases the half-built creator.
    try {
        creator->image_ = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        creator->statusDevice_ = Ref<IStatusDevice>::adopt(ProjectStatusDevice(statusDevice));
        creator->acceptableDiscTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
        if (!creator->acceptableDiscTypes_)
            return nullptr;
        // One accepting mask is enough, so the second mask widens the list and does not narrow the
        // first.
        creator->acceptableDiscTypes_->AddMask(nullptr, nullptr, -1, 1, 1, -1);
        creator->acceptableDiscTypes_->AddMask("CD-RW", "CD", -1, -1, -1, -1);
        creator->loadStatusDevice_ = creator->statusDevice_;
        creator->providers_.SetParameters(eraseParameters());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return hold.detach();
}

CEraseDiscImageCreator::~CEraseDiscImageCreator()
{
    // The resets fix the release order, with the image first. Left to implicit destruction,
    // members would go in reverse order of declaration and the image last.
    image_.reset();
    loadStatusDevice_.reset();
    statusDevice_.reset();
    project_.reset();
    acceptableDiscTypes_.reset();
}

IOptionsFilterProviderAndListener* CEraseDiscImageCreator::GetOptionsFilterProvider(ICDWriter* drive,
                                                                                   std::int32_t discType)
{
    return providers_.GetProvider(drive, discType);
}

IDiscImage* CEraseDiscImageCreator::CreateDiscImage()
{
    image_->AddRef();
    return image_.get();
}

bool CEraseDiscImageCreator::CheckTarget(ICDR* disc)
{
    if (acceptableDiscTypes_->AcceptsDisc(disc, nullptr))
        return true;
    // A refused null disc is reported as type -1, which the unsigned property carries as
    // 0xFFFFFFFF.
    const std::int32_t discType = disc ? disc->GetDiscType() : -1;
    reportMessage(statusDevice_.get(), kTargetCheckOrigin, kErrorKind, kNotErasable,
                  {{"DT", PropertyType::Int, static_cast<std::uint32_t>(discType)}});
    return false;
}

IAcceptableDiscTypes* CEraseDiscImageCreator::GetAcceptableDiscTypes()
{
    // The caller gets a clone, so changes made to it do not alter the list that CheckTarget
    // consults.
    return acceptableDiscTypes_->Clone();
}

bool CEraseDiscImageCreator::SetProject(IProject* project)
{
    project_ = Ref<IProject>(project);
    return true;
}

bool CEraseDiscImageCreator::AcceptsProject(IProject* project)
{
    IManager* manager = ProjectManager();
    if (!project || !manager)
        return false;
    Ref<IString> type = Ref<IString>::adopt(project->GetType());
    Ref<IString> erase = Ref<IString>::adopt(manager->CreateStringWUTF8(L"project.erasedisc", -1));
    const char* a = type ? type->GetA() : nullptr;
    const char* b = erase ? erase->GetA() : nullptr;
    // A missing string on either side means the project is not accepted, and keeps null away from
    // _stricmp.
    return a && b && _stricmp(a, b) == 0;
}

IProject* CEraseDiscImageCreator::GetProject()
{
    if (project_)
        project_->AddRef();
    return project_.get();
}

void CEraseDiscImageCreator::SetStatusDevice(IStatusDevice* device)
{
    // Null puts back the device the creator was made with.
    loadStatusDevice_ = device ? Ref<IStatusDevice>(device) : statusDevice_;
}

} // namespace orbx
