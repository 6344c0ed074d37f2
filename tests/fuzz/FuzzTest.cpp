// Every parser of outside bytes under a pass of mutated inputs. CI runs a short pass; the
// long pass sets ORBX_FUZZ_INPUTS (and ORBX_FUZZ_TABLE, a file the row of each parser is
// added to). ORBX_FUZZ_SEED picks another sequence, ORBX_FUZZ_FIRST starts at a later step.
#include "Drivers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {
namespace {

std::uint64_t setting(const char* name, std::uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

constexpr std::uint64_t kShortPass = 3000;

void runDriver(const Driver& driver)
{
    PassResult r = runPass(driver, setting("ORBX_FUZZ_SEED", 1), setting("ORBX_FUZZ_FIRST", 0),
                           setting("ORBX_FUZZ_INPUTS", kShortPass));
    std::string row = tableRow(driver, r);
    std::printf("%s (slowest: input %llu)\n", row.c_str(), static_cast<unsigned long long>(r.slowestIndex));
    if (const char* table = std::getenv("ORBX_FUZZ_TABLE"); table && *table) {
        if (FILE* f = std::fopen(table, "a")) {
            std::fprintf(f, "%s\n", row.c_str());
            std::fclose(f);
        }
    }
    EXPECT_TRUE(r.faults.empty()) << r.faults.front();
    EXPECT_EQ(r.crashes, 0u);
    // A pass that only ever refuses would not reach past the first checks.
    EXPECT_GT(r.successes, 0u) << "no input was accepted";
}

class Fuzz : public ::testing::TestWithParam<const Driver*> {};

TEST_P(Fuzz, MutatedInputsEndInAResultOrAClearError) { runDriver(*GetParam()); }

// Drivers whose parser enumerates the virtual drives: the enumeration reads machine-wide
// settings that other tests write, so these run from their own CTest test, under its lock.
class FuzzPair : public ::testing::TestWithParam<const Driver*> {};

TEST_P(FuzzPair, MutatedInputsEndInAResultOrAClearError) { runDriver(*GetParam()); }

const Driver* const kDrivers[] = {
    &kDriveDatabaseDriver,
    &kChunkFileDriver, &kJsonDriver,      &kXmlStoreDriver, &kJsonStoreDriver, &kUriDriver,  &kSenseDriver, &kCdTextDriver,
    &kIsoAttachDriver, &kIsoDirectoryDriver, &kUdfDriver,   &kUdfOpenDriver, &kMpegDriver,      &kIfoDriver,  &kCdxaDriver,
    &kWavDriver,       &kUrlDriver,       &kProjectFileDriver,
    &kMmcConfigurationDriver, &kMmcModeSenseDriver, &kMmcPerformanceDriver, &kMmcTocDriver,
    &kMmcDiscInformationDriver, &kMmcDiscStructureDriver, &kMmcCommandSenseDriver, &kCdModelDriver,
    &kIsoCursorDriver, &kIsoImportDriver, &kElToritoDriver, &kBootOptionsDriver, &kUdfLayoutDriver, &kUdfFileNodeDriver,
    &kUdfCursorDriver, &kFsDetectionDriver, &kImageFileDriver, &kCueSheetDriver,
    &kFsEnumeratorDriver, &kCdProjectFileDriver, &kEmbObjSchemeDriver, &kDiscIdDriver,
    &kIsoCursorFieldsDriver, &kIsoImportFieldsDriver, &kImageFileFieldsDriver, &kProjectFileFieldsDriver,
    &kCdProjectFileFieldsDriver, &kUdfOpenFieldsDriver, &kUdfCursorFieldsDriver, &kFsDetectionFieldsDriver,
    &kFsEnumeratorFieldsDriver,
};

std::string testName(const ::testing::TestParamInfo<const Driver*>& info)
{
    std::string name = info.param->name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Parsers, Fuzz, ::testing::ValuesIn(kDrivers), testName);

const Driver* const kEnumeratingDrivers[] = {&kMmcDiscSchemeDriver};

INSTANTIATE_TEST_SUITE_P(Parsers, FuzzPair, ::testing::ValuesIn(kEnumeratingDrivers), testName);

TEST(Mutator, TheSameSeedAndStepGiveTheSameInput)
{
    std::vector<Bytes> seeds{{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11}};
    for (std::uint64_t i : {0u, 7u, 999999u}) EXPECT_EQ(inputAt(5, i, seeds), inputAt(5, i, seeds));
    int differing = 0;
    for (std::uint64_t i = 0; i < 50; ++i) differing += inputAt(5, i, seeds) != inputAt(6, i, seeds);
    EXPECT_GT(differing, 25);
}

} // namespace
} // namespace fuzz
