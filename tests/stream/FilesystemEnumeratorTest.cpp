// The local file-system enumerator: cursors over a folder, entry URIs, descending into
// folders, single objects, and the local time of their time stamps.
#include "StreamTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/IMultiFilesystemEnumerator.h"
#include "orbx/OrbxExports.h"
#include "stream/CWin32FilesystemEnumerator.h"
#include "stream/LocalTime.h"

#include <gtest/gtest.h>

#include <set>

using namespace orbx;
using namespace streamtest;

namespace {

class LocalFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = Ref<IManager>::adopt(ORBX_GetMan());
        dir.write(L"a.txt", 3);
        dir.write(L"b", 0);
        CreateDirectoryW(dir.file(L"sub").c_str(), nullptr);
        dir.write(L"sub\\inner.bin", 7);
        folderUrl = narrow(Ref<IString>::adopt(manager->PathToFileUrl(wstr(dir.path()).get())).get());
        enumerator = queryAs<IFilesystemEnumerator>(manager.get(), 91);
    }

    Ref<IFilesystemCursor> cursor(const std::string& uri)
    {
        return Ref<IFilesystemCursor>::adopt(enumerator->OpenCursor(str(uri.c_str()).get()));
    }

    // The names of the entries a cursor steps through.
    static std::set<std::string> names(IFilesystemCursor* c)
    {
        std::set<std::string> out;
        while (c->Next())
            out.insert(narrow(Ref<IString>::adopt(c->GetName()).get()));
        return out;
    }

    TempDir dir;
    Ref<IManager> manager;
    Ref<IFilesystemEnumerator> enumerator;
    std::string folderUrl;
};

TEST_F(LocalFolder, ACursorStepsThroughEveryEntryButTheDotOnes)
{
    Ref<IFilesystemCursor> c = cursor(folderUrl + "/*");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->IsEnd());
    int steps = 0;
    while (c->Next())
        ++steps;
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(c->IsEnd());
    EXPECT_TRUE(c->Next()) << "after its end a cursor starts again";
    EXPECT_TRUE(c->Reset());
    EXPECT_EQ(names(c.get()), (std::set<std::string>{"a.txt", "b", "sub"}));
}

TEST_F(LocalFolder, EntriesDescribeThemselves)
{
    Ref<IFilesystemCursor> c = cursor(folderUrl + "/*");
    while (c->Next()) {
        std::string name = narrow(Ref<IString>::adopt(c->GetName()).get());
        std::string uri = narrow(Ref<IString>::adopt(c->GetURI()).get());
        EXPECT_EQ(uri, folderUrl + "/" + name);
        EXPECT_EQ(c->IsFolder(), name == "sub");
        if (name == "a.txt") {
            EXPECT_EQ(c->GetSize(), 3u);
        }
        Ref<IFilesystemObject> copy = Ref<IFilesystemObject>::adopt(c->Clone());
        EXPECT_EQ(narrow(Ref<IString>::adopt(copy->GetName()).get()), name);
        EXPECT_EQ(copy->IsFolder(), c->IsFolder());
        EXPECT_FALSE(copy->IsEnd());
        FileTimeValue created{}, written{}, other{};
        c->GetTime(&created, 1);
        c->GetTime(&written, 0);
        c->GetTime(&other, 7);
        EXPECT_EQ(other.utc, written.utc);
        EXPECT_GT(created.utc, 0u);
    }
    EXPECT_TRUE(c->IsEnd());
    EXPECT_EQ(c->GetName(), nullptr);
    EXPECT_EQ(c->GetSize(), 0u);
    Ref<IFilesystemObject> none = Ref<IFilesystemObject>::adopt(c->Clone());
    EXPECT_TRUE(none->IsEnd());
    EXPECT_EQ(none->GetURI(), nullptr);
}

TEST_F(LocalFolder, NamesAreEscapedInTheirURIs)
{
    dir.write(L"my file.txt", 1);
    dir.write(L"\u00e9.iso", 1);
    std::set<std::string> uris;
    Ref<IFilesystemCursor> c = cursor(folderUrl + "/*");
    while (c->Next())
        uris.insert(narrow(Ref<IString>::adopt(c->GetURI()).get()));
    EXPECT_EQ(uris.count(folderUrl + "/my%20file.txt"), 1u);
    EXPECT_EQ(uris.count(folderUrl + "/%c3%a9.iso"), 1u);
    Ref<IFilesystemObject> o =
        Ref<IFilesystemObject>::adopt(enumerator->GetObject(str((folderUrl + "/my%20file.txt").c_str()).get()));
    ASSERT_TRUE(o);
    EXPECT_EQ(narrow(Ref<IString>::adopt(o->GetName()).get()), "my file.txt");
}

TEST_F(LocalFolder, ChildrenOfAFolderAndOfAFile)
{
    Ref<IFilesystemCursor> c = cursor(folderUrl + "/*");
    bool sawSub = false, sawFile = false;
    while (c->Next()) {
        Ref<IFilesystemCursor> children = Ref<IFilesystemCursor>::adopt(c->OpenChildren());
        if (c->IsFolder()) {
            sawSub = true;
            ASSERT_TRUE(children);
            EXPECT_EQ(names(children.get()), (std::set<std::string>{"inner.bin"}));
        } else {
            sawFile = true;
            EXPECT_FALSE(children);
        }
    }
    EXPECT_TRUE(sawSub && sawFile);
}

TEST_F(LocalFolder, ObjectsByURIAndMissingOnes)
{
    Ref<IFilesystemObject> sub = Ref<IFilesystemObject>::adopt(enumerator->GetObject(str((folderUrl + "/sub").c_str()).get()));
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->IsFolder());
    EXPECT_EQ(narrow(Ref<IString>::adopt(sub->GetURI()).get()), folderUrl + "/sub");
    ORBX_SetLastError(0, nullptr);
    EXPECT_EQ(enumerator->GetObject(str((folderUrl + "/missing").c_str()).get()), nullptr);
    EXPECT_EQ(ORBX_GetLastError(), -19);
    EXPECT_EQ(enumerator->GetObject(str("http://x/y").get()), nullptr);
    EXPECT_EQ(enumerator->OpenCursor(str("http://x/*").get()), nullptr);
    Ref<IFilesystemCursor> none = cursor(folderUrl + "/nothing-*");
    EXPECT_FALSE(none->Next());
}

// An empty listing would stand for an empty folder, so a pattern whose folder cannot be listed
// gets no cursor; a folder that holds no match is still a folder.
TEST_F(LocalFolder, OnlyAFolderThatIsThereOpensACursor)
{
    const struct {
        const char* pattern;
        bool opens;
    } cases[] = {
        {"/missing/*", false},
        {"/missing/deeper/*", false},
        {"/a.txt/*", false},
        {"/sub/*.none", true},
        {"/sub/*", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        ORBX_SetLastError(0, nullptr);
        Ref<IFilesystemCursor> opened = cursor(folderUrl + c.pattern);
        EXPECT_EQ(bool(opened), c.opens);
        if (opened) {
            EXPECT_TRUE(opened->IsEnd()) << "opening does not advance";
            EXPECT_EQ(ORBX_GetLastError(), 0) << "only the search of Next reports";
        } else {
            EXPECT_EQ(ORBX_GetLastError(), -19);
        }
    }
}

SYSTEMTIME utcAt(int year, int month, int day, int hour)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    FileTimeToSystemTime(&ft, &st);  // fills the weekday
    return st;
}

std::uint64_t nsOf(const SYSTEMTIME& st)
{
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) * 100;
}

TEST(LocalTime, ZoneRulesGiveSummerAndWinterOffsets)
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -60;
    zone.StandardBias = 0;
    zone.DaylightBias = -60;
    zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};   // last Sunday of March, 02:00
    zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};  // last Sunday of October, 03:00
    constexpr std::int64_t kHour = 3'600'000'000'000;
    struct Case {
        SYSTEMTIME utc;
        std::int64_t offset;
    } cases[] = {
        {utcAt(2025, 7, 15, 12), 2 * kHour},
        {utcAt(2025, 1, 15, 12), kHour},
        {utcAt(2025, 3, 30, 0), kHour},      // before the change at 02:00 local
        {utcAt(2025, 3, 30, 2), 2 * kHour},  // after it
        {utcAt(2025, 12, 31, 23), kHour},
    };
    for (const Case& c : cases) {
        std::uint64_t utc = nsOf(c.utc);
        EXPECT_EQ(static_cast<std::int64_t>(UtcToLocalByRules(utc, zone) - utc), c.offset)
            << c.utc.wMonth << "/" << c.utc.wDay << " " << c.utc.wHour;
    }
}

TEST(LocalTime, OwnRulesAgreeWithTheSystemConversion)
{
    for (int month : {1, 4, 7, 10}) {
        std::uint64_t utc = nsOf(utcAt(2024, month, 10, 12));
        EXPECT_EQ(UtcToLocalNanoseconds(utc, true), UtcToLocalNanoseconds(utc, false)) << month;
    }
}

// The library's times are nanoseconds in 64 bits, which end at 2185-07-21 23:34:33 UTC; a
// file's time after that is held there, not wrapped round to 1615.
TEST(LocalTime, FileTimesPastTheClocksEndAreHeldThere)
{
    SYSTEMTIME late = utcAt(2200, 1, 1, 0);
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&late, &ft));
    const std::uint64_t last = ~std::uint64_t(0) / 100, ticks2200 = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    EXPECT_EQ(FileTimeToNanoseconds(last), last * 100);
    for (std::uint64_t ticks : {last + 1, ticks2200, ~std::uint64_t(0) >> 1})
        EXPECT_EQ(FileTimeToNanoseconds(ticks), ~std::uint64_t(0)) << ticks;
    const FileTimeValue value = FileTimeValueOf(ft);
    EXPECT_EQ(value.utc, ~std::uint64_t(0));
    EXPECT_EQ(value.localOffset % 60'000'000'000ll, 0);
}

TEST(LocalTime, AFifthWeekdayMeansTheLastOne)
{
    SYSTEMTIME rule{0, 2, 0, 5, 3, 0, 0, 0};  // fifth Sunday of February at 03:00
    // February 2026 has four Sundays: the 1st, 8th, 15th and 22nd.
    EXPECT_EQ(CompareWithTransitionDate(utcAt(2026, 2, 22, 3), rule), 0);
    EXPECT_EQ(CompareWithTransitionDate(utcAt(2026, 2, 22, 2), rule), -1);
    EXPECT_EQ(CompareWithTransitionDate(utcAt(2026, 2, 15, 3), rule), -1);
    EXPECT_EQ(CompareWithTransitionDate(utcAt(2026, 2, 28, 3), rule), 1);
    EXPECT_EQ(CompareWithTransitionDate(utcAt(2026, 3, 1, 0), rule), 1);
    SYSTEMTIME second = utcAt(2026, 2, 22, 3);
    second.wSecond = 1;
    EXPECT_EQ(CompareWithTransitionDate(second, rule), 1);
}

} // namespace
