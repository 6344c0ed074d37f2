// What the data-disc creator decides before anything is written: whether a disc can take
// the image or serve as the session to continue, whether it must be erased, which
// file-system combination the project gets, and whether a file is too large for it.
#include "image/CISOMSImageCreator.h"

#include "core/DiscType.h"
#include "orbx/IEnum.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "disc/DiscOverwriteClass.h"
#include "core/CStatusDeviceFilter.h"
#include "orbx/IDiscType.h"
#include "orbx/IQuickFilesystemInfo.h"
#include "fs/CISOVolumeBuilder.h"
#include "orbx/IReadStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace orbx {

namespace {

namespace msg {
inline constexpr std::int32_t FilesystemsIncompatible = -76;
inline constexpr std::int32_t NotWritable = -77;
inline constexpr std::int32_t NotEmpty = -78;
inline constexpr std::int32_t NotEnoughSpace = -79;
inline constexpr std::int32_t DiscTypeExcluded = -82;
inline constexpr std::int32_t DiscTypeUnsupported = -83;
inline constexpr std::int32_t NotTheOriginalDisc = -84;
inline constexpr std::int32_t FilesystemDetectionFailed = -85;
inline constexpr std::int32_t FileTooLarge = -86;
inline constexpr std::int32_t NotOpen = -92;
} // namespace msg

// Origins of the messages: source and target checks, and the two identity refusals.
constexpr std::int32_t kSourceOrigin = 30, kTargetOrigin = 31;
// An identity refusal tells the user that this is not the original disc. It is sent through
// reportBare, so it carries no disc type.
constexpr std::int32_t kSourceIdentityOrigin = 28, kTargetIdentityOrigin = 29;
constexpr std::int32_t kErrorKind = 1;

// Selectors for GetDiscInfo, each requested together with its own interface: 2 with iid::DiscType,
// 8 with iid::FilesystemDiscInfo.
constexpr std::int32_t kDiscTypeInfo = 2, kFilesystemInfo = 8;

// filesystemFlags compares its chosen name with kIso9660 and kUdf by pointer, not by text. That
// holds as long as the choice is assigned from these very constants.
constexpr const char* kIso9660 = "ISO9660";
constexpr const char* kUdf = "UDF";
constexpr const char* kJoliet = "Joliet";
constexpr const char* kPrimary = "DiscTypeAppropriate.Primary";
constexpr const char* kSecondary = "DiscTypeAppropriate.Secondary";

// Ignores case. A null on either side counts as different, so two nulls do not match.
bool same(const char* a, const char* b) { return a && b && _stricmp(a, b) == 0; }

// Copies the text, so it stays valid after the IString is released. Callers pass a temporary
// reference and use c_str() within the same expression.
std::string textOf(IString* s) { return s && s->GetA() ? std::string(s->GetA()) : std::string(); }

// Drains the enumerator and takes over the reference that Next hands out. A null enumerator gives
// an empty list and null entries are skipped, so callers may use the elements without a check.
std::vector<Ref<IString>> namesOf(IEnum* names)
{
    std::vector<Ref<IString>> out;
    while (names && names->HasMore())
        if (IInterface* next = names->Next(iid::String))
            out.push_back(Ref<IString>::adopt(static_cast<IString*>(next)));
    return out;
}

bool holds(const std::vector<Ref<IString>>& present, const char* name)
{
    for (const Ref<IString>& p : present)
        if (same(p->GetA(), name))
            return true;
    return false;
}

// These are the names that a large file rules out on a blank or sequentially written disc. The
// plain "ISO9660" belongs here too, although it stands for whichever level the settings select.
bool isIsoFamily(const char* name)
{
    return same(name, kJoliet) || same(name, "Romeo") || same(name, "ISO9660-Level 2") ||
           same(name, "ISO9660-Level 1") || same(name, kIso9660);
}

} // namespace

void CISOMSImageCreator::report(std::int32_t origin, std::int32_t id, ICDR* disc)
{
    // Without a disc the type is -1, which the cast below sends as 0xFFFFFFFF.
    const std::int32_t type = disc ? disc->GetDiscType() : -1;
    reportMessage(defaultStatusDevice_.get(), origin, kErrorKind, id,
                  {{"DT", PropertyType::Int, static_cast<std::uint32_t>(type)}});
}

void CISOMSImageCreator::reportBare(std::int32_t origin, std::int32_t id)
{
    reportMessage(defaultStatusDevice_.get(), origin, kErrorKind, id, {});
}

// ---- Targets ----

bool CISOMSImageCreator::CheckTarget(ICDR* disc)
{
    const std::int64_t blocks = GetImageSizeInBlocks();
    // The minimum is refreshed on each call, before the disc is looked at, because the image may
    // have changed size since the last check. AcceptsDisc below depends on it.
    secondaryDiscTypes_->SetMinimumCapacity(blocks);
    if (!disc)
        return false;
    // The decision falls here. Everything after it merely picks the message for a disc already
    // refused, so no later branch may return true.
    if (secondaryDiscTypes_->AcceptsDisc(disc, source_.get()))
        return true;
    // When a source disc is being continued, the identity message takes precedence over reasons
    // such as a full or unsuitable disc.
    if (source_) {
        reportBare(kTargetIdentityOrigin, msg::NotTheOriginalDisc);
        return false;
    }
    const std::int32_t type = disc->GetDiscType();
    // Discs written in place skip both tests: old content on them is replaced without an erase, so
    // being filled is no reason for refusal.
    if (GetDiscTypeOverwriteClass(type, true) != OverwriteClass::InPlace) {
        if (!disc->CanBeWritten()) {
            report(kTargetOrigin, msg::NotWritable, disc);
            return false;
        }
        // A filled disc passes this test only if overwriting is on and the disc can be erased.
        // With overwrite_ off, a filled rewritable disc gets NotEmpty.
        if (!disc->IsBlank() && !(overwrite_ && disc->IsErasable())) {
            report(kTargetOrigin, msg::NotEmpty, disc);
            return false;
        }
    }
    // The disc would do but for its room, or the rules leave its type out. A BD's
    // capacity is what the disc itself can hold.
    std::int64_t limit = -1;
    Ref<IInterface> info = Ref<IInterface>::adopt(disc->GetDiscInfo(kDiscTypeInfo, iid::DiscType));
    if (Ref<IDiscType> discType = queryAs<IDiscType>(info.get(), iid::DiscType))
        if (discType->GetCategory() == static_cast<std::int32_t>(DiscCategory::BD))
            limit = disc->GetWritableBlocks();
    // A limit of -1 means no figure from the disc itself. If the image needs 1000 blocks and the
    // maximum is 999, the message is NotEnoughSpace; at exactly 1000 it fits, so the type must be
    // what was excluded.
    const std::int64_t maximum = ORBX_GetMaximumDiscCapacity(type, limit);
    report(kTargetOrigin, maximum < blocks ? msg::NotEnoughSpace : msg::DiscTypeExcluded, disc);
    return false;
}

// Without a source, a filled erasable disc must be erased whatever overwrite_ says. With a source
// the old session is normally continued, so an erase is due only when overwriting was asked for.
// Discs written in place and blank ones need none.
bool CISOMSImageCreator::NeedsErase(ICDR* disc)
{
    if (!disc || !disc->IsErasable() || disc->IsBlank() || GetDiscOverwriteClassOf(disc) == OverwriteClass::InPlace)
        return false;
    return source_ ? overwrite_ : true;
}

// ---- Sources ----

bool CISOMSImageCreator::CheckSource(ICDR* disc)
{
    // No disc means a fresh start with nothing to continue, which is acceptable.
    if (!disc)
        return true;
    // A disc ID recorded in the parameters settles the matter alone: a match is accepted without
    // regard to type or free space, a mismatch is refused.
    Ref<IString> discId = Ref<IString>::adopt(params_ ? params_->GetDiscId() : nullptr);
    if (discId) {
        if (disc->MatchesDiscId(discId.get()))
            return true;
        reportBare(kSourceIdentityOrigin, msg::NotTheOriginalDisc);
        return false;
    }
    // Worked out once, since it steers both the checks on an accepted disc and the choice of
    // message for a refused one.
    const OverwriteClass c = GetDiscOverwriteClassOf(disc);
    if (primaryDiscTypes_->AcceptsDisc(disc, source_.get())) {
        switch (c) {
        case OverwriteClass::Sequential:
            // Continuing a sequential disc means appending a session, which a closed disc cannot
            // take.
            if (!disc->CanBeWritten()) {
                report(kSourceOrigin, msg::NotOpen, disc);
                return false;
            }
            return true;
        case OverwriteClass::InPlace: {
            // The new volume must match one already on the disc, so a disc whose file systems
            // cannot be read is refused even when the project has no data component.
            Ref<IInterface> info = Ref<IInterface>::adopt(disc->GetDiscInfo(kFilesystemInfo, iid::FilesystemDiscInfo));
            if (!info) {
                report(kSourceOrigin, msg::FilesystemDetectionFailed, disc);
                return false;
            }
            if (!dataComponent_)
                return true;
            const bool big = builder_->HasLargeFiles();
            // Tests the candidate disc, not source_, against each file system the project asks
            // for. One impossible name refuses the disc.
            for (const Ref<IString>& name : namesOf(Ref<IEnum>::adopt(dataComponent_->EnumFilesystems()).get()))
                if (!isFilesystemPossible(disc, name.get(), big)) {
                    report(kSourceOrigin, msg::FilesystemsIncompatible, disc);
                    return false;
                }
            return true;
        }
        default:
            return false;
        }
    }
    // With a source already set, a disc outside the primary list is reported as the wrong disc
    // rather than by its type or state.
    if (source_) {
        report(kSourceOrigin, msg::NotTheOriginalDisc, disc);
        return false;
    }
    switch (c) {
    case OverwriteClass::ReadOnly:
    case OverwriteClass::Sequential:
        report(kSourceOrigin, msg::NotWritable, disc);
        break;
    case OverwriteClass::Unknown:
        report(kSourceOrigin, msg::DiscTypeUnsupported, disc);
        break;
    case OverwriteClass::InPlace:
        break;
    }
    return false;
}

// ---- File systems ----

bool CISOMSImageCreator::IsFilesystemAvailable(IString* name)
{
    return isFilesystemPossible(source_.get(), name, builder_->HasLargeFiles());
}

// A null name is never possible. The work is done by the overload that takes plain text.
bool CISOMSImageCreator::isFilesystemPossible(ICDR* source, IString* name, bool big)
{
    return name && isFilesystemPossible(source, name->GetA(), big);
}

// Follows one of two rules. Where the new volume stands beside or without an old one, the name and
// the file sizes decide; on a filled disc written in place, the name must also be among those
// present. "big" says that the project holds a file at or above the size threshold.
bool CISOMSImageCreator::isFilesystemPossible(ICDR* source, const char* name, bool big)
{
    if (!name)
        return false;
    const std::uint32_t flag = filesystemFlagOfName(name);
    // None is ruled out before the mask test because it marks an unknown name and is not a set of
    // bits to be examined.
    const bool udfRevision = flag != fs_flag::None && (flag & fs_flag::UdfRevisionMask);
    // An empty disc holds no volume that the new one would have to replace.
    if (!source || GetDiscOverwriteClassOf(source) != OverwriteClass::InPlace || source->IsHeuristicallyBlank()) {
        if (isIsoFamily(name))
            return !big;
        // Primary and Secondary stay possible with a large file: filesystemFlags can resolve
        // Primary to UDF and lets Secondary add nothing.
        return same(name, kUdf) || udfRevision || same(name, kPrimary) || same(name, kSecondary);
    }
    // On a disc written in place the new volume replaces the old one: it can only be one
    // of the file systems already there.
    Ref<IInterface> info = Ref<IInterface>::adopt(source->GetDiscInfo(kFilesystemInfo, iid::FilesystemDiscInfo));
    Ref<IFilesystemDiscInfo> filesystems = queryAs<IFilesystemDiscInfo>(info.get(), iid::FilesystemDiscInfo);
    if (!filesystems)
        return false;
    const std::vector<Ref<IString>> present = namesOf(Ref<IEnum>::adopt(filesystems->GetFilesystemNames()).get());
    // The two automatic names need a concrete file system to fall back on. A disc holding just
    // "ISO9660-Level 1" allows them until a large file is added; one with "UDF 1.02" allows them
    // in both cases.
    if (same(name, kPrimary) || same(name, kSecondary))
        return holds(present, "UDF 1.02") || (!big && holds(present, "ISO9660-Level 1"));
    // The general name stands for the selected level. With settings named "ISO9660-Level 2" and a
    // disc listing only "ISO9660-Level 1", the answer is no.
    if (same(name, kIso9660))
        return !big && holds(present, textOf(Ref<IString>::adopt(isoSettings_->GetName()).get()).c_str());
    if (same(name, kUdf))
        return holds(present, textOf(Ref<IString>::adopt(udfSettings_->GetName()).get()).c_str());
    // What remains are specific names, such as Joliet or a UDF revision. A large file leaves just
    // the revisions.
    if (big && !udfRevision)
        return false;
    return holds(present, name);
}

// Asks from the most to the least specific: the project's disc type, then its category, then the
// type of the source disc. A step that yields -1 passes the question on, and -1 at the end means
// the target is open.
std::int32_t CISOMSImageCreator::targetCategory(IDataComponent* component)
{
    std::int32_t category = -1;
    Ref<IInterface> owner = Ref<IInterface>::adopt(component->GetProject());
    Ref<IProject> project = queryAs<IProject>(owner.get(), iid::Project);
    Ref<IProjectParams> params = Ref<IProjectParams>::adopt(project ? project->GetParams() : nullptr);
    if (params) {
        Ref<IString> typeName = Ref<IString>::adopt(params->GetDiscTypeName());
        if (typeName)
            category = ORBX_GetDiscTypeCategory(ORBX_GetIntFromDiscType(typeName.get()));
        if (category == -1) {
            Ref<IString> categoryName = Ref<IString>::adopt(params->GetDiscCategoryName());
            if (categoryName)
                category = ORBX_GetIntFromDiscTypeCategory(categoryName.get());
        }
    }
    if (category == -1 && source_)
        category = ORBX_GetDiscTypeCategory(source_->GetDiscType());
    return category;
}

// Turns the component's file-system names into one set of flags, or None if they cannot go
// together. Two passes are needed so that the order of names does not matter. Take Primary
// followed by "UDF" on a DVD: pass one sets the UDF flag, pass two finds a revision set and adds
// nothing. In a single pass Primary would set it first and "UDF" would then count as a second
// revision.
std::uint32_t CISOMSImageCreator::filesystemFlags(IDataComponent* component, bool big)
{
    using namespace fs_flag;
    if (!component)
        return None;
    const std::int32_t category = targetCategory(component);
    bool sourceHasUdf = false;
    // Looked up for CDs alone, as this is the one category where existing UDF changes the order of
    // preference below.
    if (category == static_cast<std::int32_t>(DiscCategory::CD) && source_) {
        Ref<IEnum> quick = Ref<IEnum>::adopt(source_->EnumQuickFilesystemInfos());
        while (quick && quick->HasMore()) {
            Ref<IQuickFilesystemInfo> entry = Ref<IQuickFilesystemInfo>::adopt(
                static_cast<IQuickFilesystemInfo*>(quick->Next(iid::QuickFilesystemInfo)));
            if (entry && entry->GetKind() == quick_fs_kind::Udf && entry->GetState() == quick_fs_state::Present)
                sourceHasUdf = true;
        }
    }
    const std::uint32_t isoFlag = filesystemFlagOfName(textOf(Ref<IString>::adopt(isoSettings_->GetName()).get()).c_str());
    const std::uint32_t udfFlag = filesystemFlagOfName(textOf(Ref<IString>::adopt(udfSettings_->GetName()).get()).c_str());
    ICDR* source = source_.get();
    const std::vector<Ref<IString>> names = namesOf(Ref<IEnum>::adopt(component->EnumFilesystems()).get());

    // At most one ISO level and one UDF revision; a second of either makes the set impossible.
    auto addIso = [](std::uint32_t flags, std::uint32_t f) { return (flags & IsoLevelMask) ? None : flags | f; };
    auto addUdf = [](std::uint32_t flags, std::uint32_t f) { return (flags & UdfRevisionMask) ? None : flags | f; };

    // Zero is a valid empty set here and the loops rely on it differing from None, which stops
    // them. A component without names returns this starting value.
    std::uint32_t flags = IsDVDVideoLayoutActive() ? DvdVideoLayout : 0;
    // First the names that stand for themselves and the selected settings.
    for (const Ref<IString>& name : names) {
        if (flags == None)
            break;
        const char* n = name->GetA();
        // One impossible name spoils the whole set; it is not dropped quietly, because the user
        // asked for it.
        if (!isFilesystemPossible(source, n, big)) {
            flags = None;
            break;
        }
        const std::uint32_t f = filesystemFlagOfName(n);
        if (f != None && (f & IsoLevelMask))
            flags = addIso(flags, f);
        else if (f == Joliet)
            flags |= f;
        else if (f != None && (f & UdfRevisionMask))
            flags = addUdf(flags, f);
        else if (same(n, kUdf))
            flags = addUdf(flags, udfFlag);
        else if (same(n, kIso9660))
            flags = addIso(flags, isoFlag);
        else if (!same(n, kPrimary) && !same(n, kSecondary))
            flags = None;
    }
    // Then what suits the target: on a CD without UDF the ISO level first, elsewhere UDF.
    for (const Ref<IString>& name : names) {
        if (flags == None)
            break;
        const char* n = name->GetA();
        if (same(n, kPrimary)) {
            // For a CD without UDF and a project with a large file, ISO 9660 comes first but is
            // impossible, so UDF is chosen. An open category of -1 prefers UDF, like a DVD.
            const bool isoFirst = category == static_cast<std::int32_t>(DiscCategory::CD) && !sourceHasUdf;
            const char* first = isoFirst ? kIso9660 : kUdf;
            const char* second = isoFirst ? kUdf : kIso9660;
            const char* chosen = isFilesystemPossible(source, first, big)    ? first
                                 : isFilesystemPossible(source, second, big) ? second
                                                                             : nullptr;
            if (!chosen)
                flags = None;
            else if (chosen == kIso9660 && !(flags & IsoLevelMask))
                flags |= isoFlag;
            else if (chosen == kUdf && !(flags & UdfRevisionMask))
                flags |= udfFlag;
        } else if (same(n, kSecondary) && isFilesystemPossible(source, kIso9660, big)) {
            // An ISO level chosen earlier is kept, so Secondary cannot clash with it. Where ISO
            // 9660 is impossible this block is skipped and the set stays valid.
            if (!(flags & IsoLevelMask))
                flags |= isoFlag;
            if (isFilesystemPossible(source, kJoliet, big))
                flags |= Joliet;
        }
    }
    return flags;
}

// Returns 0 if the file can go into the project, otherwise an error code. A size of -1 asks for
// the file to be opened and measured.
std::int32_t CISOMSImageCreator::CheckFileSize(IString* sourceUrl, std::int64_t size)
{
    std::int32_t result = 0;
    if (size == -1) {
        // A local file that does not open still comes back as an empty stream, with the
        // open's error as the thread's last error: that error is the answer too.
        ORBX_SetLastError(0, nullptr);
        Ref<IReadStreamCreator> streams = queryAs<IReadStreamCreator>(manager_.get(), iid::ReadStreamCreator);
        Ref<IReadStream> stream = Ref<IReadStream>::adopt(streams ? streams->CreateReadStream(sourceUrl, nullptr) : nullptr);
        // Must be read straight after the open, before another call can change the thread's last
        // error.
        const std::int32_t opened = ORBX_GetLastError();
        if (opened != 0)
            result = opened;
        else if (!stream)
            result = MessageId::FileIoError;
        else
            size = std::int64_t(stream->GetSize());
    }
    // After a failed open the size is still -1, below a positive threshold, so the error found
    // above is kept. A file of exactly the threshold size counts as large.
    if (size >= bigFileThreshold_) {
        // Asks whether the current file systems would still work with a large file in the project,
        // by passing true whatever the builder holds now.
        if (!dataComponent_ || filesystemFlags(dataComponent_.get(), true) == fs_flag::None)
            result = msg::FileTooLarge;
    }
    return result;
}

// Tries the candidate by installing it, because the flags are computed from the selected settings.
// If the set becomes impossible, the previous settings return and the builder is not told.
template <class Settings> bool CISOMSImageCreator::selectSettings(Ref<Settings>& selected, Settings* candidate)
{
    if (!candidate || !dataComponent_)
        return false;
    Ref<Settings> old = std::move(selected);
    selected = Ref<Settings>(candidate);
    if (ComputeFilesystemFlags() != fs_flag::None) {
        builder_->ApplyFilesystemFlags();
        return true;
    }
    selected = std::move(old);
    return false;
}

bool CISOMSImageCreator::SetUDFSettings(IUDFSettings* settings) { return selectSettings(udfSettings_, settings); }

bool CISOMSImageCreator::SetISO9660Settings(IISO9660Settings* settings)
{
    return selectSettings(isoSettings_, settings);
}

} // namespace orbx
