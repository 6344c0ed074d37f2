#include "host/FilesystemSource.h"

#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "orbx/IISOFilesystemEnumerator.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IReadStream.h"

#include <windows.h>

#include <cwctype>

namespace host {

namespace {

using orbx::Ref;

// ISO 9660 level 1 and Joliet, as the library reads a disc's volume by default; each tree's
// cursor picks its own hierarchy whatever this says.
constexpr std::uint32_t kVolumeFlags = 0x19;

} // namespace

bool isDriveName(const std::wstring& name)
{
    if ((name.size() == 1 || (name.size() == 2 && name[1] == L':')) && std::iswalpha(name[0]))
        return true;
    bool digits = !name.empty() && name.size() < 4;
    for (wchar_t c : name)
        digits = digits && std::iswdigit(c);
    return digits;
}

FilesystemSource::FilesystemSource(const OrbxLibrary& library) : library_(library) {}

FilesystemSource::~FilesystemSource() = default;

std::string FilesystemSource::check(const std::wstring& name)
{
    if (isDriveName(name))
        return {};
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "there is no image or drive " + utf8(name);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return utf8(name) + " is a folder, not an image or a drive";
    return {};
}

int FilesystemSource::open(const std::wstring& name, Report& report)
{
    using EnumeratorFn = orbx::IISOFilesystemEnumerator* (*)(orbx::IManager*, std::uint32_t);
    auto make = library_.exported<EnumeratorFn>("ORBX_CreateIsoFilesystemEnumerator");
    enumerator_ = Ref<orbx::IISOFilesystemEnumerator>::adopt(make ? make(library_.manager(), kVolumeFlags) : nullptr);
    if (!enumerator_)
        return complainOfStep(report, "no file-system enumerator");

    if (!isDriveName(name)) {
        title_ = utf8(name);
        Ref<orbx::IString> url = library_.fileUrl(name);
        if (!url || !url->GetA())
            return complain(BadInput, "cannot name " + title_ + " as a URL");
        base_ = "embobj:" + std::string(url->GetA()) + "#fs@0:";
        return Done;
    }

    std::string error;
    drive_ = chooseDrive(library_, name, error);
    if (!drive_)
        return complain(BadInput, error);
    const std::string letter = driveLetter(drive_.get());
    title_ = "the disc in " + (letter.empty() ? driveTitle(drive_.get()) : letter);
    std::int32_t status = 0;
    disc_ = Ref<orbx::ICDR>::adopt(drive_->CreateDisc(0, &status));
    if (!disc_)
        return complainOfStep(report, "no disc can be read in " + (letter.empty() ? driveTitle(drive_.get()) : letter));
    // The last session first, as the library reads a disc: on a multisession disc its file
    // systems see the files of the sessions before it too.
    for (std::int32_t s = disc_->GetSessionCount() - 1; s >= 0; --s) {
        Ref<orbx::ISession> session = Ref<orbx::ISession>::adopt(disc_->GetSession(s));
        for (std::int32_t t = 0, tracks = session ? session->GetTrackCount() : 0; t < tracks; ++t) {
            Ref<orbx::ITrack> track = Ref<orbx::ITrack>::adopt(session->GetTrack(t));
            if (!track || !track->IsData())
                continue;
            const std::string locator = take(disc_->GetLocator(track->GetSectorFormat()));
            if (locator.empty())
                continue;
            base_ = "embobj:" + locator + "#fs@" + std::to_string(track->GetBlockSize() * track->GetStart()) + ":";
            for (const char* tree : {"udf", "joliet", "iso9660"})
                if (root(tree))
                    return Done;
        }
    }
    base_.clear();
    return complain(Failed, title_ + " holds no file system");
}

Ref<orbx::IFilesystemCursor> FilesystemSource::root(const char* tree) const
{
    if (!enumerator_ || base_.empty())
        return {};
    // A directory path and the pattern that takes every name.
    return Ref<orbx::IFilesystemCursor>::adopt(
        enumerator_->OpenCursor(library_.text(base_ + "/" + tree + "/*.*").get()));
}

Ref<orbx::IReadStream> FilesystemSource::openFile(orbx::IFilesystemCursor* file) const
{
    Ref<orbx::IReadStreamCreator> streams =
        orbx::queryAs<orbx::IReadStreamCreator>(library_.manager(), orbx::iid::ReadStreamCreator);
    Ref<orbx::IString> uri = Ref<orbx::IString>::adopt(file->GetURI());
    if (!streams || !uri)
        return {};
    return Ref<orbx::IReadStream>::adopt(streams->CreateReadStream(uri.get(), nullptr));
}

} // namespace host
