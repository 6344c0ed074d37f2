// The project file reader, fed through a memory stream. The seed is a data project with a
// tree, sources and property sets, written by the library's own writer. And the CD project
// file of planned sessions: its tables parsed from bytes that end before an inaccessible
// page, then loaded by the project object from a memory stream and read back.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "chf/CMemStream.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IBLOBProperties.h"
#include "format/ProjectFileReader.h"
#include "format/ProjectFileWriter.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IEnum.h"
#include "orbx/IDataComponentLink.h"
#include "orbx/IMultiFactory.h"
#include "orbx/IProject.h"
#include "orbx/IProjectParams.h"
#include "orbx/ProjectExports.h"
#include "project/CDProjectFactory.h"
#include "project/CDProjectFile.h"
#include "orbx/ICDProject.h"
#include "orbx/IReadStream.h"

#include "core/Win32.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fuzz {

namespace {

using orbx::Ref;

// The Ref takes over the reference that CreateStringW hands back, so a string made inside a call's
// argument list is released when that full statement ends. A callee that needs the text longer
// must hold its own reference.
Ref<orbx::IString> wide(const wchar_t* text) { return Ref<orbx::IString>::adopt(manager()->CreateStringW(text, -1)); }

bool projectFamily()
{
    // The manager is set on the first call only; later calls return the stored answer. Both the
    // seed maker and the feeder call this function, so either may run first.
    static const bool ready = ORBX_Project_SetManager(manager());
    return ready;
}

// Builds a small project through the public interfaces, has the writer put it into a temporary
// file and returns that file's bytes. The result is empty when the writer refuses or the file
// cannot be opened again.
Bytes dataProjectSeed()
{
    Ref<orbx::IMultiFactory> registry = Ref<orbx::IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
    Ref<orbx::IInterface> made = Ref<orbx::IInterface>::adopt(registry->Create(wide(L"project.datadisc").get()));
    Ref<orbx::IProject> project = orbx::queryAs<orbx::IProject>(made.get(), orbx::iid::Project);
    project->SetSubType(wide(L"seed").get());
    const unsigned char blob[] = {1, 2, 3, 4, 5};
    Ref<orbx::IBLOBProperties>::adopt(project->GetProperties())->SetValue(L"blob", blob, sizeof blob);
    Ref<orbx::IProjectParams>::adopt(project->GetParams())->SetDiscId(wide(L"ID").get());
    Ref<orbx::IEnum> components = Ref<orbx::IEnum>::adopt(project->EnumComponents(wide(L"Data").get()));
    // The cast from the enumerator's plain pointer holds only because the same call asks for the
    // DataComponent interface; the two must be changed together.
    Ref<orbx::IDataComponent> data = Ref<orbx::IDataComponent>::adopt(
        static_cast<orbx::IDataComponent*>(components->Next(orbx::iid::DataComponent)));
    data->AddFilesystem(wide(L"ISO9660").get());
    Ref<orbx::IDataComponentFolder> root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    root->SetSource(wide(L"C:\\src").get(), 0);
    Ref<orbx::IDataComponentFolder> sub = Ref<orbx::IDataComponentFolder>::adopt(
        root->CreateFolder(wide(L"sub").get(), wide(L"SUB").get(), wide(L"C:\\src\\sub").get()));
    Ref<orbx::IDataComponentFile>::adopt(
        root->CreateFile(wide(L"a").get(), wide(L"a").get(), wide(L"C:\\src\\a").get(), 10, nullptr));
    Ref<orbx::IDataComponentFile>::adopt(
        sub->CreateFile(wide(L"b").get(), wide(L"b").get(), wide(L"C:\\src\\sub\\b").get(), 20, nullptr));
    Ref<orbx::IDataComponentLink>::adopt(root->CreateLink(wide(L"l").get(), wide(L"l").get(), wide(L"D:\\x").get(), 3));

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps fuzz processes that run side by side from writing over each
    // other's seed file.
    const std::wstring path = std::wstring(temp) + L"orbx_fuzz_seed_" + std::to_wstring(GetCurrentProcessId()) + L".vorprj";
    Bytes bytes;
    if (orbx::WriteProjectFile(wide(path.c_str()).get(), project.get(), nullptr)) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            bytes.resize(GetFileSize(h, nullptr));
            DWORD got = 0;
            ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
            CloseHandle(h);
        }
        // The file goes only after its handle is closed: it was opened without delete sharing, so
        // Windows would refuse to delete it while the handle is open.
        DeleteFileW(path.c_str());
    }
    return bytes;
}

std::vector<Bytes> projectSeeds()
{
    if (!projectFamily())
        return {};
    return {dataProjectSeed()};
}

Outcome feedProject(const Bytes& input)
{
    // The answer is not used here; the call is made for its effect, so that the manager is set
    // even when no seeds were built in this process.
    projectFamily();
    chf::CMemStream* raw = new chf::CMemStream;
    if (!input.empty())
        raw->write(input.data(), static_cast<std::int32_t>(input.size()));
    // The reader catches everything itself and answers null.
    orbx::IProject* project = orbx::ReadProjectStream(raw, nullptr, nullptr);
    // The stream is given up before the result is looked at, so that a refused input releases it
    // as well as an accepted one.
    raw->release();
    if (!project)
        return Outcome::Clean;
    project->Release();
    return Outcome::Success;
}

// Two sessions of data behind the tables: a data session of two tracks, an audio session of
// one; or the same tables without their data, or without sessions.
std::vector<Bytes> cdProjectSeeds()
{
    std::vector<Bytes> seeds;
    for (int shape = 0; shape < 3; ++shape) {
        orbx::CDProjectImage image;
        // Shape 0 has tables and data, shape 1 the same tables with nothing behind them, and shape
        // 2 no sessions or tracks at all.
        if (shape < 2) {
            image.sessions.resize(2);
            image.tracks.resize(3);
        }
        image.fillHeader(shape == 0);
        // Session data are laid out one after the other behind the tables: the first session gets
        // 8192 bytes at header.size, the second 4704 bytes at header.size + 8192. The header must
        // be filled before this line, because the offsets count from its size.
        std::uint64_t offset = image.header.size;
        const std::uint64_t lengths[] = {4 * 2048, 2 * 2352};
        for (std::size_t i = 0; i < image.sessions.size() && i < std::size(lengths); ++i) {
            orbx::CDProjectSessionRecord& s = image.sessions[i];
            // The last value is the track count, 2 and then 1, which together use up the three
            // entries of the track table. The second session starts at 150 + 11250 = 11400, the
            // same number as the start of the third track below.
            s = {orbx::kCDProjectSessionRecordBytes, lengths[i], offset, i == 0 ? 4 : 0, 150 + 11250 * std::int32_t(i),
                 -1, i == 0 ? 2 : 1};
            offset += lengths[i];
        }
        const std::int32_t starts[] = {0, 2, 11400};
        for (std::size_t t = 0; t < image.tracks.size() && t < std::size(starts); ++t)
            image.tracks[t] = {orbx::kCDProjectTrackRecordBytes, t < 2 ? 1 : 3, t == 2 ? 150 : 0, starts[t], 2,
                               t < 2 ? 4 : 0, t < 2 ? 8 : -3, std::int32_t(t + 1)};
        Bytes bytes = image.bytes();
        // Here offset has moved past both sessions, so the loop appends 8192 + 4704 = 12896 bytes,
        // just what the two records claim.
        if (shape == 0)
            for (std::uint64_t i = 0; i < offset - image.header.size; ++i) bytes.push_back(std::uint8_t(i * 13));
        seeds.push_back(std::move(bytes));
    }
    return seeds;
}

// Judges the input twice: the table parser alone on guarded memory, where its results are checked
// against the file, then the whole project object on the full input. Only the second part decides
// between Clean and Success; a broken promise of the parser leaves as a logic_error.
Outcome feedCdProject(const Bytes& input)
{
    // The tables as the loader hands them over: the header's size of bytes, no more.
    const std::uint32_t size = orbx::CDProjectSizeField(input.data(), input.size());
    static GuardedBytes guarded;
    const std::uint8_t* data = nullptr;
    // A size field larger than the input is cut to what exists: a claim of 5000 in an input of 100
    // bytes gives a head of 100.
    const Bytes head(input.begin(), input.begin() + std::min<std::size_t>(size, input.size()));
    if (guarded.place(head, data))
        if (auto image = orbx::ParseCDProjectImage(data, head.size(), input.size())) {
            std::uint64_t claimed = 0;
            for (const orbx::CDProjectSessionRecord& s : image->sessions) {
                // The length is compared with what is left after the offset, not added to it,
                // since a sum could wrap: offset 900 and length 2^64 - 100 would add up to 800.
                // The first test keeps the subtraction from going below zero.
                if (s.dataOffset > input.size() || s.dataLength > input.size() - s.dataOffset)
                    throw std::logic_error("a session's data were accepted past the end of the file");
                // The cast makes a count of -1 add 4294967295, so that a negative count exceeds
                // the table instead of lowering the sum.
                claimed += std::uint32_t(s.trackCount);
            }
            if (claimed > image->tracks.size()) throw std::logic_error("the sessions were accepted with more tracks than the table");
        }

    Ref<orbx::ICDProject> project = Ref<orbx::ICDProject>::adopt(orbx::CreateCDProjectObject(manager()));
    Ref<orbx::IReadStream> stream = Ref<orbx::IReadStream>::adopt(
        manager()->CreateBufferReadStream(input.data(), std::uint32_t(input.size()), nullptr));
    if (!project || !stream || !project->LoadFromStream(stream.get())) return Outcome::Clean;
    Ref<orbx::IReadStream> back = Ref<orbx::IReadStream>::adopt(project->GetStream());
    std::uint8_t chunk[16384];
    // The bytes read back are thrown away; the loop is there to run the project's stream through
    // to its end.
    if (back)
        while (back->Read(chunk, sizeof chunk) > 0) {
        }
    return Outcome::Success;
}

} // namespace

const Driver kProjectFileDriver{"project-file", projectSeeds, feedProject};
// The same seeds and feeder as the driver above, with a layout function added that finds the
// fields of a seed; the CD project pair below is built alike.
const Driver kProjectFileFieldsDriver{"project-file-fields", projectSeeds, feedProject, chunkLayout};
const Driver kCdProjectFileDriver{"cd-project-file", cdProjectSeeds, feedCdProject};
const Driver kCdProjectFileFieldsDriver{"cd-project-file-fields", cdProjectSeeds, feedCdProject, cdProjectLayout};

} // namespace fuzz
