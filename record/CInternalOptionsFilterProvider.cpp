/*
 * Builds the options filter for recording one disc in one drive by chaining three filters: general
 * rules for the disc type, the image creator's own filter, and the drive's capabilities. SetTarget
 * takes the creator and disc, derives the drive and disc type from the disc, and subscribes to the
 * creator's provider. The chain is not cached: GetOptionsFilter assembles it anew on each call,
 * and listeners are told when the target or the creator's filter changes. AllowsSimulation
 * consults that chain and falls back to the bare drive and disc rules when there is none.
 */
#include "record/CInternalOptionsFilterProvider.h"

#include "core/DiscType.h"
#include "orbx/OrbxExports.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "orbx/WriterCaps.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IBuildOptionsFilter.h"
#include "orbx/IOptionsFilterChain.h"
#include "orbx/OptionKey.h"
#include "options/OptionsFactories.h"
#include "record/PhysicalMemory.h"

#include <vector>

namespace orbx {

namespace {

constexpr std::int32_t kDvdMinusRw = 7;
constexpr std::int32_t kDvdMinusRwRestrictedOverwrite = 10;
constexpr std::int32_t kDvdPlusR = 6, kDvdPlusRDl = 9, kBdR = 14, kBdRRandom = 15;
// Limits of the transfer buffer in bytes: 64 KiB and 512 MiB.
constexpr std::int32_t kSmallestBuffer = 0x10000;
constexpr std::int32_t kLargestBuffer = 0x20000000;

void range(IBuildOptionsFilter& b, OptionKey key, std::int32_t min, std::int32_t max, std::int32_t defaultValue)
{
    b.SetRange(keyNumber(key), min, max, defaultValue);
}
void offByDefault(IBuildOptionsFilter& b, OptionKey key) { range(b, key, 0, 1, 0); }
void onByDefault(IBuildOptionsFilter& b, OptionKey key) { range(b, key, 0, 1, 1); }
// With minimum and maximum both 0, the key stays known to the filter but 1 falls outside its
// range.
void heldOff(IBuildOptionsFilter& b, OptionKey key) { range(b, key, 0, 0, 0); }

void list(IBuildOptionsFilter& b, OptionKey key, const std::vector<std::int32_t>& values, std::int32_t defaultValue)
{
    b.SetList(keyNumber(key), values.data(), static_cast<std::int32_t>(values.size()), defaultValue);
}

Ref<IOptionsFilter> finished(IBuildOptionsFilter& b)
{
    b.Finish();
    return Ref<IOptionsFilter>::adopt(b.GetFilter());
}

// What needs no hardware knowledge: the steps of a recording, the disc type's erase and
// format modes, and the transfer buffer.
Ref<IOptionsFilter> generalFilter(std::int32_t discType, bool needsErase)
{
    Ref<IBuildOptionsFilter> b = Ref<IBuildOptionsFilter>::adopt(CreateBuildOptionsFilter());
    // A null here makes GetOptionsFilter give up the whole chain, not just this part of it.
    if (!b)
        return nullptr;
    b->Begin();
    offByDefault(*b, OptionKey::WriteImageFile);
    onByDefault(*b, OptionKey::WriteDisc);
    offByDefault(*b, OptionKey::Verify);
    onByDefault(*b, OptionKey::ZeroFillOnReadError);
    onByDefault(*b, OptionKey::EjectAfterWrite);
    onByDefault(*b, OptionKey::CheckDiscChange);
    onByDefault(*b, OptionKey::CheckBeforeWrite);
    offByDefault(*b, OptionKey::LockTray);
    // When an erase is needed, 0 is missing from the list and the default moves to 1, so the host
    // cannot choose 0.
    if (!ORBX_IsDiscTypeEraseable(discType))
        list(*b, OptionKey::EraseMode, {0}, 0);
    else if (needsErase)
        list(*b, OptionKey::EraseMode, {1, 2}, 1);
    else
        list(*b, OptionKey::EraseMode, {0, 1, 2}, 0);
    // AllowsSimulation repeats this rule for the case without a chain; the two must stay in step.
    if (needsErase)
        heldOff(*b, OptionKey::Simulate);
    else
        offByDefault(*b, OptionKey::Simulate);
    if (ORBX_IsDiscTypeFormatable(discType))
        offByDefault(*b, OptionKey::FormatMode);
    else
        heldOff(*b, OptionKey::FormatMode);
    range(*b, OptionKey::BufferSize, kSmallestBuffer, kLargestBuffer, defaultTransferBufferBytes(totalPhysicalMemory()));
    return finished(*b);
}

// The drive's write capabilities for the disc type, as the filter reads them.
WriterCaps writerCaps(ICDWriter& drive, std::int32_t discType)
{
    // Zeroed because nothing below checks whether the drive filled it in; a field left alone then
    // reads as a missing capability.
    WriterCaps caps{};
    // A DVD-RW is written as in restricted overwrite, which never simulates.
    const bool restrictedOverwrite = discType == kDvdMinusRw;
    drive.GetWriterCaps(restrictedOverwrite ? kDvdMinusRwRestrictedOverwrite : discType, &caps);
    if (restrictedOverwrite || discType == kDvdMinusRwRestrictedOverwrite)
        caps.simulateRealSao = caps.simulate = caps.simulateDao = 0;
    return caps;
}

// A drive that writes only session-at-once must simulate in that mode.
bool capsSimulate(const WriterCaps& caps) { return caps.simulate && (caps.simulateDao || !caps.dao || caps.tao); }

// DVD+R and BD-R have no test write, and the media written in place are never simulated:
// their drives record whatever the write parameters say, so a capability that claims one
// does not count.
bool hasTestWrite(std::int32_t discType)
{
    switch (discType) {
    case kDvdPlusR:
    case kDvdPlusRDl:
    case kBdR:
    case kBdRRandom:
        return false;
    default:
        return GetDiscTypeOverwriteClass(discType, true) == OverwriteClass::Sequential;
    }
}

// What the drive can do with the disc type.
Ref<IOptionsFilter> driveFilter(ICDWriter& drive, std::int32_t discType)
{
    const WriterCaps caps = writerCaps(drive, discType);

    Ref<IBuildOptionsFilter> b = Ref<IBuildOptionsFilter>::adopt(CreateBuildOptionsFilter());
    if (!b)
        return nullptr;
    b->Begin();
    std::vector<std::int32_t> modes;
    if (caps.tao)
        modes.insert(modes.end(), {1, 3});
    if (caps.dao)
        modes.insert(modes.end(), {0, 2});
    // A drive with both tao and dao yields 1, 3, 0, 2; one with neither yields an empty list. The
    // default -1 is never among the values.
    list(*b, OptionKey::WriteMode, modes, -1);
    std::vector<std::int32_t> speeds;
    // The steps end at a 0 entry, and a null pointer gives an empty list.
    for (const std::int32_t* s = caps.speedSteps; s && *s != 0; ++s)
        speeds.push_back(*s);
    list(*b, OptionKey::WriteSpeed, speeds, caps.maxSpeedSetting);
    const std::int32_t underrun = caps.burnProof ? 1 : 0;
    range(*b, OptionKey::UnderrunProtection, 0, underrun, underrun);
    offByDefault(*b, OptionKey::ForceCalibration);
    // The key is added only to forbid it; otherwise this filter has no entry for it. For example,
    // simulate and dao set with tao and simulateDao clear holds it off, while setting tao as well
    // does not.
    if (!capsSimulate(caps))
        heldOff(*b, OptionKey::Simulate);
    return finished(*b);
}

} // namespace

CInternalOptionsFilterProvider::~CInternalOptionsFilterProvider()
{
    dropTarget();
}

void CInternalOptionsFilterProvider::dropTarget()
{
    // The listener must be removed while the provider is still referenced, or the provider could
    // go on calling an object that is gone.
    if (creatorProvider_) {
        creatorProvider_->RemoveListener(listenerFace());
        creatorProvider_.reset();
    }
    disc_.reset();
    drive_.reset();
    creator_.reset();
    discType_ = -1;
}

void CInternalOptionsFilterProvider::SetTarget(IDiscImageCreator* creator, ICDR* disc)
{
    dropTarget();
    if (disc) {
        disc_ = Ref<ICDR>(disc);
        Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc->GetDrive());
        // Stays null when the drive has no writer interface; no chain is offered then.
        drive_ = queryAs<ICDWriter>(drive.get(), iid::CDWriter);
        discType_ = disc->GetDiscType();
    }
    if (creator) {
        creator_ = Ref<IDiscImageCreator>(creator);
        // The creator is kept even when its provider cannot be asked for, because AllowsSimulation
        // can still use it to learn whether an erase is needed.
        if (drive_ && discType_ != -1) {
            creatorProvider_ = Ref<IOptionsFilterProviderAndListener>::adopt(
                creator->GetOptionsFilterProvider(drive_.get(), discType_));
            if (creatorProvider_)
                creatorProvider_->AddListener(listenerFace());
        }
    }
    // Comes last, so a listener that asks for the filter at once sees the complete new target. It
    // also fires when both arguments are null.
    NotifyFilterChanged();
}

void CInternalOptionsFilterProvider::OnFilterChanged(IOptionsFilterProvider*)
{
    NotifyFilterChanged();
}

bool CInternalOptionsFilterProvider::AllowsSimulation()
{
    // The test-write check must precede the chain, as neither the general nor the drive filter
    // applies it: a DVD+R (6) whose drive claims simulation is refused only here.
    if (!drive_ || !disc_ || !hasTestWrite(discType_))
        return false;
    if (Ref<IOptionsFilter> chain = Ref<IOptionsFilter>::adopt(GetOptionsFilter()))
        return chain->IsValid(keyNumber(OptionKey::Simulate), 1);
    // Without the creator's filter the rules of the other two members still hold.
    const bool needsErase =
        creator_ && ORBX_IsDiscTypeEraseable(discType_) && creator_->NeedsErase(disc_.get());
    return !needsErase && capsSimulate(writerCaps(*drive_, discType_));
}

IOptionsFilter* CInternalOptionsFilterProvider::GetOptionsFilter()
{
    // The creator needs no check of its own, since SetTarget obtains a provider only from a
    // creator it has stored and dropTarget clears both.
    if (!creatorProvider_ || discType_ == -1 || !drive_ || !disc_)
        return nullptr;
    Ref<IOptionsFilterChain> chain = Ref<IOptionsFilterChain>::adopt(CreateOptionsFilterChain());
    if (!chain)
        return nullptr;
    const bool needsErase = ORBX_IsDiscTypeEraseable(discType_) && creator_->NeedsErase(disc_.get());
    Ref<IOptionsFilter> general = generalFilter(discType_, needsErase);
    Ref<IOptionsFilter> own = Ref<IOptionsFilter>::adopt(creatorProvider_->GetOptionsFilter());
    // Without the creator's part no shortened chain is returned; AllowsSimulation then takes its
    // fallback.
    if (!own)
        return nullptr;
    Ref<IOptionsFilter> drive = driveFilter(*drive_, discType_);
    if (!general || !drive)
        return nullptr;
    chain->AddFilter(general.get());
    chain->AddFilter(own.get());
    chain->AddFilter(drive.get());
    // The caller receives this reference and must release it, as AllowsSimulation does by adopting
    // it.
    return chain.detach();
}

} // namespace orbx
