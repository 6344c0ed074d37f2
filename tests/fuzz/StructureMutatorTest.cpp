// The harness's own parts: the structure-aware mutator keeps the checks it must get past
// sound, the pass records its largest allocation, and guarded allocations end before an
// inaccessible page.
#include "Allocations.h"
#include "Drivers.h"
#include "StructureMutator.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace fuzz {
namespace {

std::uint32_t le(const Bytes& b, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | b[at + std::size_t(i)];
    return v;
}
std::uint32_t be(const Bytes& b, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | b[at + std::size_t(i)];
    return v;
}

TEST(StructureMutator, ASealedTagCarriesTheCrcOfItsBodyAndItsChecksum)
{
    // ECMA-167's own example: the CRC of the bytes 70 6A 77 is 3299.
    Bytes tag(19, 0);
    tag[0] = 2;   // an anchor's id
    tag[2] = 3;   // descriptor version
    tag[10] = 3;  // CRC length
    tag[16] = 0x70, tag[17] = 0x6A, tag[18] = 0x77;
    EXPECT_FALSE(tagIsSealed(tag, 0));
    sealTag(tag, 0);
    EXPECT_EQ(le(tag, 8, 2), 0x3299u);
    EXPECT_TRUE(tagIsSealed(tag, 0));
    tag[17] ^= 1;
    EXPECT_FALSE(tagIsSealed(tag, 0)) << "a body byte changed after sealing";
}

Bytes seed(const char* name) { return testData(std::string("libcdio/") + name); }

// Inputs whose every changed byte lies in a tag that is sealed again, or in no tag at all,
// when the mutation left the seal alone; the mutator breaks a seal on purpose now and then.
TEST(StructureMutator, UdfFieldsAreSetWithTheirTagsSealedAgain)
{
    const Bytes image = seed("udf102.iso");
    ASSERT_FALSE(image.empty());
    const Layout layout = udfLayout(image);
    // The fields that the block-size and allocation faults live in are among them.
    auto has = [&](std::uint16_t id, std::size_t offset) {
        return std::any_of(layout.begin(), layout.end(), [&](const Field& f) {
            return f.tag >= 0 && le(image, std::size_t(f.tag), 2) == id && f.at == f.tag + std::int64_t(offset);
        });
    };
    EXPECT_TRUE(has(6, 212)) << "the logical volume's block size";
    EXPECT_TRUE(has(5, 192)) << "the partition's length";
    EXPECT_TRUE(has(257, 24)) << "a file identifier's entry";
    EXPECT_TRUE(has(261, 56) || has(266, 56)) << "a file entry's information length";

    const std::vector<Bytes> seeds{image};
    const std::vector<Layout> layouts{layout};
    int sealed = 0, changed = 0;
    for (std::uint64_t i = 0; i < 200; ++i) {
        const Bytes input = structuredInputAt(1, i, seeds, layouts);
        if (input.size() != image.size() || input == image) continue;
        ++changed;
        bool allSealed = true;
        for (const Field& f : layout)
            if (f.tag >= 0 && !std::equal(input.begin() + f.at, input.begin() + f.at + f.width, image.begin() + f.at))
                allSealed &= tagIsSealed(input, std::size_t(f.tag));
        sealed += allSealed;
    }
    EXPECT_GT(changed, 100);
    EXPECT_GT(sealed, changed * 3 / 4);
}

TEST(StructureMutator, IsoFieldsReachTheJolietTreeAndKeepBothByteOrdersEqual)
{
    const Bytes image = seed("joliet.iso");
    ASSERT_FALSE(image.empty());
    const Layout layout = isoLayout(image);
    const auto jolietNames = std::count_if(layout.begin(), layout.end(), [](const Field& f) {
        return f.order == Field::Order::Big && f.width == 2 && !f.values.empty() && f.values.front() == 0;
    });
    EXPECT_GT(jolietNames, 2);
    // A folder's extent may be set to its parent's or the root's: a folder loop.
    const std::uint32_t root = le(image, 16 * 2048 + 156 + 2, 4);
    EXPECT_TRUE(std::any_of(layout.begin(), layout.end(), [&](const Field& f) {
        return f.order == Field::Order::Both && std::find(f.values.begin(), f.values.end(), root) != f.values.end();
    }));

    const std::vector<Bytes> seeds{image};
    const std::vector<Layout> layouts{layout};
    int consistent = 0, changed = 0;
    for (std::uint64_t i = 0; i < 200; ++i) {
        const Bytes input = structuredInputAt(1, i, seeds, layouts);
        if (input.size() != image.size() || input == image) continue;
        ++changed;
        bool equal = true;
        for (const Field& f : layout)
            if (f.order == Field::Order::Both && f.width <= 4)
                equal &= le(input, f.at, f.width) == be(input, f.at + f.width, f.width);
        consistent += equal;
    }
    EXPECT_GT(changed, 100);
    EXPECT_GT(consistent, changed * 3 / 4);
}

TEST(StructureMutator, ChunkFieldsReachNestedChunks)
{
    // "test" file: an outer chunk "OUTR" holding "INNR" (4 bytes) and a leaf "LEAF" after it.
    Bytes file = {'t', 'e', 's', 't', 0, 0, 0, 0};
    auto u64 = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) file.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto id = [&](const char* t) { file.insert(file.end(), t, t + 4); };
    u64(12 + 16 + 12 + 4);
    id("OUTR");
    u64(16);
    id("INNR");
    u64(4);
    file.insert(file.end(), {1, 2, 3, 4});
    id("LEAF");
    u64(4);
    file.insert(file.end(), {5, 6, 7, 8});
    const Layout layout = chunkLayout(file);
    auto at = [&](std::uint32_t offset) {
        return std::any_of(layout.begin(), layout.end(), [&](const Field& f) { return f.at == offset; });
    };
    EXPECT_TRUE(at(8)) << "the body size";
    EXPECT_TRUE(at(16 + 4)) << "the outer chunk's size";
    EXPECT_TRUE(at(28 + 4)) << "the nested chunk's size";
    EXPECT_TRUE(at(40)) << "the nested chunk's payload";
    EXPECT_TRUE(at(44 + 12)) << "the leaf's payload";
}

// ---- the pass's allocation record -----------------------------------------------------

// Kept where the compiler must assume it is read, so that the allocation is not elided.
std::uint8_t* volatile gKept = nullptr;

Outcome allocates(const Bytes& input)
{
    // Sized from the input, as a parser that believes a length field would.
    gKept = new std::uint8_t[input.size() * 4096 + 1000];
    delete[] gKept;
    gKept = nullptr;
    return Outcome::Success;
}
std::vector<Bytes> smallAndLarge() { return {Bytes(1, 0), Bytes(9000, 0)}; }

TEST(FuzzRunner, APassRecordsItsLargestAllocationAndCountsOnePastTheBound)
{
    const Driver driver{"allocation-probe", smallAndLarge, allocates};
    const PassResult r = runPass(driver, 1, 0, 40);
    // An input of n bytes may allocate 16 MiB + 8n; 9000 x 4096 passes that, 4096 does not.
    EXPECT_GT(r.largestAllocation, 16u << 20);
    EXPECT_GT(r.crashes, 0u);
    EXPECT_LT(r.crashes, 40u);
    const std::string row = tableRow(driver, r);
    EXPECT_EQ(row.substr(row.rfind(' ') + 1), std::to_string(r.largestAllocation));
    for (const std::string& fault : r.faults) EXPECT_NE(fault.find("one allocation of"), std::string::npos) << fault;
    // The inputs of the faults were saved beside the program.
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA("fuzz-allocation-probe-*.bin", &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do DeleteFileA(found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
}

// ---- guarded allocations --------------------------------------------------------------

bool accessible(const void* p)
{
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(p, &info, sizeof info) && info.State == MEM_COMMIT &&
           (info.Protect & (PAGE_READWRITE | PAGE_READONLY | PAGE_EXECUTE_READWRITE)) && !(info.Protect & PAGE_GUARD);
}

// Runs only from the test below, in a process started with the guard switched on.
TEST(AllocationsByHand, EachAllocationEndsBeforeAnInaccessiblePage)
{
    ASSERT_TRUE(guardedAllocations());
    for (int round = 0; round < 2; ++round)  // the second round takes the slots the first freed
        for (std::size_t size : {std::size_t(1), std::size_t(7), std::size_t(4096), std::size_t(4097),
                                 std::size_t(70000), std::size_t(300000)}) {
            auto* p = new std::uint8_t[size];
            p[0] = 1;
            p[size - 1] = 2;
            EXPECT_TRUE(accessible(p)) << size;
            EXPECT_FALSE(accessible(p + size)) << "the byte after " << size << " bytes";
            delete[] p;
        }
}

TEST(Allocations, TheGuardFromTheEnvironmentPlacesEveryAllocationBeforeAnInaccessiblePage)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self + "\" --gtest_filter=AllocationsByHand.*";
    SetEnvironmentVariableA("ORBX_FUZZ_GUARD", "1");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA("ORBX_FUZZ_GUARD", nullptr);
    ASSERT_TRUE(started);
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);
}

} // namespace
} // namespace fuzz
