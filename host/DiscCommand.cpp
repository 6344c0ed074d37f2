// orbx-host disc <drive> [--xml FILE]: the disc in the drive as the disc object reads it
// (type, state, sessions and tracks, capacity and free space), and on request the disc
// report's XML in a file.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"

#include <windows.h>

#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

// Every part the report can hold: CD-Text, the medium's maker and the file systems.
constexpr std::uint32_t kWholeReport = 1 | 4 | 8;

std::string blocksText(std::int64_t blocks, std::int64_t bytes)
{
    char text[96];
    std::snprintf(text, sizeof text, "%lld blocks (%.1f MB)", static_cast<long long>(blocks), double(bytes) / 1e6);
    return text;
}

std::string discState(orbx::ICDR* disc)
{
    if (disc->IsBlank())
        return "blank";
    return disc->IsFinalized() ? "complete" : "appendable";
}

void printSessions(orbx::ICDR* disc)
{
    const std::int32_t sessions = disc->GetSessionCount();
    std::printf("sessions: %d, tracks: %d\n", sessions, disc->GetTrackCount());
    for (std::int32_t s = 0; s < sessions; ++s) {
        Ref<orbx::ISession> session = Ref<orbx::ISession>::adopt(disc->GetSession(s));
        if (!session)
            continue;
        std::printf("  session %d: start %lld, %lld blocks\n", session->GetNumber(),
                    static_cast<long long>(session->GetStart()), static_cast<long long>(session->GetLength()));
        for (std::int32_t t = 0, tracks = session->GetTrackCount(); t < tracks; ++t) {
            Ref<orbx::ITrack> track = Ref<orbx::ITrack>::adopt(session->GetTrack(t));
            if (!track)
                continue;
            std::printf("    track %d: %s, start %lld, %lld blocks\n", track->GetTrackNumber(),
                        track->IsAudio() ? "audio" : "data", static_cast<long long>(track->GetStart()),
                        static_cast<long long>(track->GetLength()));
        }
    }
}

bool writeText(const std::wstring& path, const std::string& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok;
}

} // namespace

int discCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {}, {L"--xml"});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 1)
        return complain(BadInput, "disc takes one drive (orbx-host --help)");
    const auto xml = words.values.find(L"--xml");
    if (xml != words.values.end())
        if (const std::string why = cannotWrite(xml->second); !why.empty())
            return complain(BadInput, why);

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    HostFeedback feedback(library, report);
    std::string error;
    Ref<orbx::ICDReader_Internal> drive = chooseDrive(library, words.operands[0], error);
    if (Interruption::requested())
        return endAborted(report);
    if (!drive)
        return complain(BadInput, error);
    std::printf("drive:    %s\n", driveTitle(drive.get()).c_str());

    std::int32_t status = 0;
    Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &status));
    if (Interruption::requested())
        return endAborted(report);
    if (!disc) {
        const std::string why = report.failure();
        return complain(Failed, "no disc can be read in the drive" + (why.empty() ? "" : ": " + why));
    }
    std::printf("disc:     %s, %s%s\n", library.discTypeName(disc->GetDiscType()).c_str(), discState(disc.get()).c_str(),
                disc->IsMultisession() ? ", multisession" : "");
    printSessions(disc.get());
    std::printf("capacity: %s\n", blocksText(disc->GetCapacity(), disc->GetCapacityBytes()).c_str());
    std::printf("free:     %s\n", blocksText(disc->GetFreeBlocks(), disc->GetFreeBytes()).c_str());

    if (xml != words.values.end()) {
        // The wide form, written as UTF-8 whatever the system's code page.
        Ref<orbx::IString> made = Ref<orbx::IString>::adopt(disc->CreateXMLReport(kWholeReport));
        const std::string text = made && made->GetW() ? utf8(made->GetW()) : std::string();
        if (Interruption::requested())
            return endAborted(report);
        if (text.empty())
            return complain(Failed, "the disc gave no report: " + report.failure());
        if (!writeText(xml->second, text))
            return complain(Failed, "cannot write " + utf8(xml->second) + " (Windows error "
                                        + std::to_string(GetLastError()) + ")");
        std::printf("report:   %s\n", utf8(xml->second).c_str());
    }
    return Done;
}

} // namespace host
