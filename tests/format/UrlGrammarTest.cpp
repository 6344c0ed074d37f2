// The "basedisc:", "mmcdisc:" and "embobj:" URL grammar as tables of URLs and what each
// parser reads from them.
#include "FormatTestSupport.h"

#include "stream/CBaseDiscURLParser.h"
#include "stream/CEmbObjURLParser.h"
#include "stream/CMMCDiscURLParser.h"
#include "stream/UrlGrammar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace orbx;

namespace {

// The whole name has to match, so a trailing space makes it unknown. An unknown name gives type -1
// and size 0. Type 0 is a real answer (raw), so a test for "no mode" must not compare the type
// with 0.
TEST(UrlGrammar, SectorModeNamesInAnyCase)
{
    struct Case {
        const char* name;
        std::int32_t type;
        std::uint32_t size;
    };
    const Case cases[] = {
        {"mode1", 8, 2048},       {"MODE2", 13, 2336}, {"Mode2Form1", 10, 2048}, {"mode2form2", 12, 2328},
        {"Audio", -3, 2352},      {"raw", 0, 2352},    {"", -1, 0},              {"mode3", -1, 0},
        {"mode1 ", -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SectorTypeFromModeName(c.name), c.type) << c.name;
        EXPECT_EQ(SectorSizeFromModeName(c.name), c.size) << c.name;
    }
}

// One parser serves all rows, so a refused URL that follows an accepted one also shows that type
// and size fall back to -1 and 0. A URL without a mode is accepted with the same two values, which
// is why the result of Parse has to be looked at as well.
TEST(UrlGrammar, BaseDiscUrls)
{
    struct Case {
        const char* url;
        bool parses;
        const char* mode;
        std::int32_t type;
        std::uint32_t size;
    };
    const Case cases[] = {
        {"BASEDISC:Mode2Form1", true, "Mode2Form1", 10, 2048},
        {"basedisc:", true, "", -1, 0},
        {"basedisc:audio", true, "audio", -3, 2352},
        {"basedisc:mode3", false, nullptr, -1, 0},
        {"basedisc:mode1/", false, nullptr, -1, 0},
        {"xbasedisc:mode1", false, nullptr, -1, 0},
        {"mmcdisc:/1/0/0", false, nullptr, -1, 0},
    };
    CBaseDiscURLParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_EQ(parser.Parse(c.url), c.parses);
        EXPECT_EQ(parser.GetSectorType(), c.type);
        EXPECT_EQ(parser.GetSectorSize(), c.size);
        // The refused rows carry a null mode, so the name is compared for accepted URLs only.
        if (c.parses) {
            EXPECT_EQ(parser.GetModeName(), c.mode);
            EXPECT_EQ(parser.HasSectorMode(), c.size != 0);
        }
    }
}

// After a refused URL the name and the type disagree: the name still says raw while the type is
// already -1. The name therefore means something only after a successful Parse. An empty mode is a
// match too and replaces the name with "".
TEST(UrlGrammar, BaseDiscModeNameStaysUntilAMatchReplacesIt)
{
    CBaseDiscURLParser parser;
    ASSERT_TRUE(parser.Parse("basedisc:raw"));
    EXPECT_FALSE(parser.Parse("basedisc:mode3"));
    EXPECT_EQ(parser.GetModeName(), "raw");
    EXPECT_EQ(parser.GetSectorType(), -1);
    ASSERT_TRUE(parser.Parse("basedisc:"));
    EXPECT_EQ(parser.GetModeName(), "");
}

// The three numbers are host adapter, target and unit, each from 0 to 2147483647, and leading
// zeros are accepted (007 is unit 7). One slash may follow the unit without a mode, but two may
// not.
TEST(UrlGrammar, MmcDiscUrls)
{
    struct Case {
        const char* url;
        bool parses;
        // The defaults let a refused row consist of just the URL and false.
        std::int32_t ha = 0, target = 0, unit = 0;
        const char* mode = "";
        std::int32_t type = -1;
        std::uint32_t size = 0;
    };
    const Case cases[] = {
        {"mmcdisc:/2/1/0/audio", true, 2, 1, 0, "audio", -3, 2352},
        {"mmcdisc:/1/0/0", true, 1, 0, 0, "", -1, 0},
        {"mmcdisc:/1/0/0/", true, 1, 0, 0, "", -1, 0},
        {"MMCDISC:/1/0/0/Mode2Form1", true, 1, 0, 0, "Mode2Form1", 10, 2048},
        {"mmcdisc:/0/2147483647/007/raw", true, 0, 2147483647, 7, "raw", 0, 2352},
        {"mmcdisc:/2/1", false},
        {"mmcdisc:/1/0/0//", false},
        {"mmcdisc:/1/0/0/mode3", false},
        {"mmcdisc:/1/-1/0", false},
        // Too wide for a signed 32-bit field: refused rather than wrapped to another drive.
        {"mmcdisc:/4294967296/0/0", false},
        {"mmcdisc:/2147483648/0/0", false},
        {"mmcdisc:/1/0/99999999999999999999999", false},
        // Digits of another script match the pattern's \d but are not decimal fields here.
        {"mmcdisc:/\xD9\xA1/0/0", false},
    };
    CMMCDiscURLParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_EQ(parser.Parse(c.url), c.parses);
        // Nothing is claimed here about the fields after a refused URL.
        if (!c.parses)
            continue;
        EXPECT_EQ(parser.GetHostAdapter(), c.ha);
        EXPECT_EQ(parser.GetTarget(), c.target);
        EXPECT_EQ(parser.GetUnit(), c.unit);
        EXPECT_EQ(parser.GetModeName(), c.mode);
        EXPECT_EQ(parser.GetSectorType(), c.type);
        EXPECT_EQ(parser.GetSectorSize(), c.size);
        EXPECT_EQ(parser.HasSectorMode(), c.size != 0);
    }
    // ParseURL takes a string object where Parse takes the characters. Null is refused like a URL
    // that does not match.
    EXPECT_FALSE(parser.ParseURL(nullptr));
    EXPECT_TRUE(parser.ParseURL(formattest::str("mmcdisc:/3/4/5/").get()));
    EXPECT_EQ(parser.GetUnit(), 5);
}

// Expected result for one URL. kind is 0 for a flat fragment, 1 for a filesystem fragment and -1
// if the URL is refused. path and number are compared for kind 1 only.
struct EmbObjCase {
    const char* url;
    bool parses;
    std::int32_t kind;
    const char* container = "";
    const char* fragment = "";
    // Start and length of each slice, in the order of the URL.
    std::vector<std::pair<std::int64_t, std::int64_t>> slices = {};
    const char* path = "";
    std::int64_t number = 0;
};

// The container is itself a URL and may contain '#': in "a#b#fs@0:/udf/" the split falls at the
// last one, giving "a#b" and "fs@0:/udf/". Slices have to follow each other directly, so the space
// in "slice(1,2) slice(3,4)" ends the run after the first.
TEST(UrlGrammar, EmbObjUrls)
{
    const EmbObjCase cases[] = {
        {"embobj:mmcdisc:/1/0/0/mode1#flat:slice(32768,1048576)", true, 0, "mmcdisc:/1/0/0/mode1",
         "flat:slice(32768,1048576)", {{32768, 1048576}}},
        {"embobj:a#b#fs@0:/udf/", true, 1, "a#b", "fs@0:/udf/", {}, "/udf/", 0},
        {"EMBOBJ:basedisc:mode2form1#FS@17:", true, 1, "basedisc:mode2form1", "FS@17:", {}, "", 17},
        {"embobj:x#flat:slice(0,10)extra", true, 0, "x", "flat:slice(0,10)extra", {{0, 10}}},
        // One slice per run, in order; what follows the last one is ignored.
        {"embobj:file:///Z:/a.iso#flat:slice(0,2048)slice(65536,4096)SLICE(9223372036854775807,1) tail", true, 0,
         "file:///Z:/a.iso", "flat:slice(0,2048)slice(65536,4096)SLICE(9223372036854775807,1) tail",
         {{0, 2048}, {65536, 4096}, {9223372036854775807, 1}}},
        {"embobj:x#flat:slice(1,2) slice(3,4)", true, 0, "x", "flat:slice(1,2) slice(3,4)", {{1, 2}}},
        {"embobj:x#flat", false, -1},
        {"embobj:x#fs/udf/", false, -1},
        {"embobj:x#flat:slice(1,)", false, -1},
        {"embobj:x#other", false, -1},
        {"embobj:x", false, -1},
        {"mmcdisc:/1/0/0#flat:slice(0,1)", false, -1},
        // A number too wide for a signed 64-bit value fails the parse.
        {"embobj:x#flat:slice(9223372036854775808,1)", false, -1},
        {"embobj:x#flat:slice(0,1)slice(0,99999999999999999999)", false, -1},
        {"embobj:x#fs@9223372036854775808:/udf/", false, -1},
    };
    CEmbObjURLParser parser;
    for (const EmbObjCase& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_EQ(parser.Parse(c.url), c.parses);
        EXPECT_EQ(parser.GetKind(), c.kind);
        if (!c.parses) {
            // Holds even if an earlier slice was readable: "slice(0,1)" followed by one that is
            // too wide leaves none behind.
            EXPECT_EQ(parser.GetSliceCount(), 0u);
            continue;
        }
        EXPECT_EQ(parser.GetContainerURL(), c.container);
        EXPECT_EQ(parser.GetFragment(), c.fragment);
        ASSERT_EQ(parser.GetSliceCount(), c.slices.size());
        for (std::size_t i = 0; i < c.slices.size(); ++i) {
            EXPECT_EQ(parser.GetSliceStart(i), c.slices[i].first) << i;
            EXPECT_EQ(parser.GetSliceLength(i), c.slices[i].second) << i;
        }
        if (c.kind == 1) {
            EXPECT_EQ(parser.GetFilesystemPath(), c.path);
            EXPECT_EQ(parser.GetFilesystemNumber(), c.number);
        }
    }
    // Relies on the last row being a refused URL, which leaves the parser without slices, so even
    // index 0 is out of range.
    EXPECT_THROW(parser.GetSliceStart(0), std::out_of_range);
}

// Each parse starts from nothing: a filesystem URL drops the slices of the flat one before it, and
// a refused URL drops the filesystem path. The mode name of CBaseDiscURLParser behaves differently
// and survives a refusal.
TEST(UrlGrammar, EmbObjForgetsTheSlicesOfTheLastUrl)
{
    CEmbObjURLParser parser;
    ASSERT_TRUE(parser.ParseURL(formattest::str("embobj:x#flat:slice(1,2)slice(3,4)").get()));
    ASSERT_EQ(parser.GetSliceCount(), 2u);
    ASSERT_TRUE(parser.Parse("embobj:y#fs@1:/iso9660/"));
    EXPECT_EQ(parser.GetSliceCount(), 0u);
    EXPECT_EQ(parser.GetContainerURL(), "y");
    EXPECT_FALSE(parser.Parse("embobj:z#flat"));
    EXPECT_EQ(parser.GetFilesystemPath(), "");
    EXPECT_FALSE(parser.ParseURL(nullptr));
}

} // namespace
