#include "host/DiscRecorder.h"

#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostStatusDevice.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/RecordedVolumes.h"
#include "host/Report.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IOptions.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/IOptionsFilterProvider.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

constexpr std::int32_t key(orbx::OptionKey k) { return orbx::keyNumber(k); }

} // namespace

int DiscRecorder::chooseDrive(const std::wstring& name)
{
    std::string error;
    drive_ = host::chooseDrive(library_, name, error);
    driveName_ = name;
    if (!drive_)
        return complain(BadInput, error);
    target_.drive = driveTitle(drive_.get());
    if (!drive_->CanWrite())
        return complain(BadInput, "drive " + target_.drive + " does not write");
    return Done;
}

Ref<orbx::ICDR> DiscRecorder::disc()
{
    std::int32_t status = 0;
    Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(drive_->CreateDisc(0, &status));
    if (disc)
        target_.medium = library_.discTypeName(disc->GetDiscType());
    else
        complainOfStep(report_, "no disc in the drive " + target_.drive);
    return disc;
}

int DiscRecorder::refusePressed(orbx::ICDR* disc)
{
    using WriteableFn = bool (*)(std::int32_t);
    auto writeable = library_.exported<WriteableFn>("ORBX_IsDiscTypeWriteable");
    if (!writeable || !writeable(disc->GetDiscType()))
        return complain(Failed, "the " + target_.medium + " in " + target_.drive + " cannot be written");
    return Done;
}

Ref<orbx::IDiscImageCreator> DiscRecorder::creatorOf(orbx::IProject* project)
{
    Ref<orbx::IMultiDiscImageCreatorFactory> registry = library_.make<orbx::IMultiDiscImageCreatorFactory>(
        "ORBX_Project_GetGlobalDiscImageCreatorFactory", orbx::iid::MultiDiscImageCreatorFactory);
    return Ref<orbx::IDiscImageCreator>::adopt(registry && project ? registry->Create(project, &status_) : nullptr);
}

Ref<orbx::IOptionsFilter> DiscRecorder::filterOf(orbx::IDiscImageWriter& writer) const
{
    Ref<orbx::IOptionsFilterProvider> provider = Ref<orbx::IOptionsFilterProvider>::adopt(writer.GetOptionsFilterProvider());
    return provider ? Ref<orbx::IOptionsFilter>::adopt(provider->GetOptionsFilter()) : nullptr;
}

int DiscRecorder::erase(bool full)
{
    Ref<orbx::ICDR> target = disc();
    if (!target)
        return Failed;
    if (int refused = refusePressed(target.get()))
        return refused;
    Ref<orbx::IProject> project = library_.make<orbx::IProject>("ORBX_Project_CreateEraseProject", orbx::iid::Project);
    Ref<orbx::IDiscImageCreator> creator = creatorOf(project.get());
    Ref<orbx::IOptions> options = library_.make<orbx::IOptions>("ORBX_Project_CreateOptions", orbx::iid::Options);
    Ref<orbx::IDiscImageWriter> writer =
        library_.make<orbx::IDiscImageWriter>("ORBX_Project_CreateSessionedDiscImageWriter", orbx::iid::DiscImageWriter);
    if (!creator || !options || !writer)
        return complainOfStep(report_, "the library has no erase");
    writer->SetStatusDevice(&status_);
    if (!writer->SetCreator(creator.get()) || !writer->SetTarget(target.get(), 0))
        return complainOfStep(report_, "the disc cannot be erased");
    options->SetValue(key(orbx::OptionKey::EraseMode), full ? 2 : 1);
    options->SetValue(key(orbx::OptionKey::EjectAfterWrite), 0);
    options->SetValue(key(orbx::OptionKey::WriteDisc), 0);
    writer->SetOptions(options.get());
    if (Ref<orbx::IOptionsFilter> filter = filterOf(*writer);
        filter && !filter->IsValid(key(orbx::OptionKey::EraseMode), full ? 2 : 1))
        return complain(Failed, "the " + target_.medium + " in " + target_.drive + " cannot be erased"
                                    + (full ? " whole" : " quickly"));
    if (!writer->CreateImage() || !writer->ShouldErase())
        return complainOfStep(report_, "the disc cannot be erased");
    std::printf("erasing the %s in %s%s\n", target_.medium.c_str(), target_.drive.c_str(), full ? " whole" : "");
    std::fflush(stdout);
    if (Interruption::requested())
        return endAborted(report_);
    // The writer's own test asks whether the medium reads blank, which a medium written in
    // place never does: it stays formatted, one complete track over its capacity.
    const bool inPlace = writtenInPlace(library_, target->GetDiscType());
    bool notBlank = true;
    if (!writer->Erase(inPlace ? nullptr : &notBlank))
        return complainOfStep(report_, "the erase failed");
    report_.line().finish();
    // The erase is one drive command that nothing polls: a Ctrl+C during it ends the command
    // once it is done, before anything is written.
    if (Interruption::requested())
        return endAborted(report_);
    if (inPlace) {
        std::int32_t status = 0;
        Ref<orbx::ICDR> erased = Ref<orbx::ICDR>::adopt(drive_->CreateDisc(0, &status));
        if (!erased)
            return complainOfStep(report_, "no disc in the drive " + target_.drive + " after the erase");
        if (RecordedVolumes(erased.get()).found())
            return complain(Failed, "the " + target_.medium + " in " + target_.drive
                                        + " still holds a volume after the erase");
        return Done;
    }
    if (notBlank)
        return complain(Failed, "the " + target_.medium + " in " + target_.drive + " is not blank after the erase");
    return Done;
}

int DiscRecorder::refuseHeldData(orbx::IDiscImageWriter& writer, orbx::ICDR* disc, bool eraseOffered)
{
    // Erasing is the user's choice, never the command's: a disc the creator would need
    // erased, and a medium written in place that holds a volume, are written over only when
    // the user says so.
    const bool held = writer.ShouldErase()
                      || (writtenInPlace(library_, disc->GetDiscType()) && RecordedVolumes(disc).found());
    if (!held)
        return Done;
    return complain(BadInput, "the " + target_.medium + " in " + target_.drive + " holds data: "
                                  + (eraseOffered ? "--erase erases it before the write"
                                                  : "erase it first (orbx-host erase " + utf8(driveName_) + ")"));
}

int DiscRecorder::write(orbx::IDiscImageCreator* creator, const Settings& settings, orbx::ICDR* given)
{
    Ref<orbx::ICDR> target = given ? Ref<orbx::ICDR>(given) : disc();
    if (!target)
        return Failed;
    if (int refused = refusePressed(target.get()))
        return refused;
    Ref<orbx::IOptions> options = library_.make<orbx::IOptions>("ORBX_Project_CreateOptions", orbx::iid::Options);
    Ref<orbx::IDiscImageWriter> writer =
        library_.make<orbx::IDiscImageWriter>("ORBX_Project_CreateSessionedDiscImageWriter", orbx::iid::DiscImageWriter);
    if (!options || !writer)
        return complainOfStep(report_, "no disc-image writer");
    writer->SetStatusDevice(&status_);
    // The creator judges the disc here: a disc it cannot take is refused with its reason.
    if (!writer->SetCreator(creator) || !writer->SetTarget(target.get(), 0))
        return complainOfStep(report_, "the disc does not take the image");
    Ref<orbx::IOptionsFilter> filter = filterOf(*writer);
    if (settings.simulate && !(filter && filter->IsValid(key(orbx::OptionKey::Simulate), 1)))
        return complain(BadInput, "--simulate: the " + target_.medium + " in " + target_.drive
                                      + " has no test write; a simulation would write the disc");
    if (settings.erase == Erase::No) {
        if (int refused = refuseHeldData(*writer, target.get(), settings.eraseOffered))
            return refused;
    } else {
        // Everything the creator and the disc could refuse was asked above, on the disc as it
        // is: the erase runs only for a write that goes ahead. The creator then judges the
        // erased disc, on which the write is planned.
        if (int failed = erase(settings.erase == Erase::Whole))
            return failed;
        if (!(target = disc()))
            return Failed;
        if (!writer->SetTarget(target.get(), 0))
            return complainOfStep(report_, "the disc does not take the image");
        filter = filterOf(*writer);
    }
    // Only a write that will start is announced: a refusal is the one line of its reason.
    std::printf("%s onto the %s in %s\n", settings.source.c_str(), target_.medium.c_str(), target_.drive.c_str());
    std::fflush(stdout);

    const bool verify = settings.verify && !settings.simulate && drive_->CanRead();
    auto set = [&](orbx::OptionKey k, std::int32_t value) { options->SetValue(key(k), value); };
    set(orbx::OptionKey::WriteDisc, settings.simulate ? 0 : 1);
    set(orbx::OptionKey::Simulate, settings.simulate ? 1 : 0);
    set(orbx::OptionKey::Verify, verify ? 1 : 0);
    set(orbx::OptionKey::EjectAfterWrite, 0);
    if (settings.speed)
        set(orbx::OptionKey::WriteSpeed, settings.speed);
    // The write mode the creator's rules offer first for this disc: an ISO image asks to be
    // finalised, an image of several sessions to stay open.
    std::int32_t mode = 0;
    const bool hasDefault = filter && filter->GetDefault(key(orbx::OptionKey::WriteMode), &mode);
    if (settings.finalise >= 0) {
        const std::int32_t bit = std::int32_t(orbx::WriteModeBit::Finalise);
        mode = settings.finalise ? (mode | bit) : (mode & ~bit);
        if (filter && !filter->IsValid(key(orbx::OptionKey::WriteMode), mode)) {
            // The other way of writing may allow it (track at once where session at once cannot
            // be left open).
            mode ^= std::int32_t(orbx::WriteModeBit::TrackAtOnce);
            if (!filter->IsValid(key(orbx::OptionKey::WriteMode), mode))
                return complain(Failed, "the " + target_.medium + " in " + target_.drive
                                            + (settings.finalise ? " cannot be finalised"
                                                                 : " cannot be left open for a next session"));
        }
        set(orbx::OptionKey::WriteMode, mode);
    } else if (hasDefault) {
        set(orbx::OptionKey::WriteMode, mode);
    }
    writer->SetOptions(options.get());
    if (Interruption::requested())
        return endAborted(report_);
    if (!writer->CreateImage())
        return complainOfStep(report_, "the writer has no image");
    report_.line().setTotalBytes(std::uint64_t(creator->GetImageSizeInBytes() > 0 ? creator->GetImageSizeInBytes() : 0));
    if (settings.simulate) {
        if (!writer->Simulate())
            return complainOfStep(report_, "the simulation failed");
    } else if (!writer->WriteDisc()) {
        return complainOfStep(report_, "the write failed");
    }
    report_.line().finish();
    // An image of audio sessions has nothing the disc can be compared with: the writer says
    // so, and the line does not claim a verification.
    const bool verified = verify && writer->ShouldVerify();
    // The disc object read before the write knows the medium as it was: verification reads
    // the written one again.
    if (verified) {
        if (Interruption::requested())
            return endAborted(report_);
        std::int32_t status = 0;
        Ref<orbx::ICDR> written = Ref<orbx::ICDR>::adopt(drive_->CreateDisc(0, &status));
        if (!written || !writer->Verify(written.get()))
            return complainOfStep(report_, "the written disc differs from the image");
        report_.line().finish();
    }
    std::printf("%s%s\n", settings.simulate ? "simulated" : "written", verified ? " and verified" : "");
    return Done;
}

} // namespace host
