#include "FileOpsTestSupport.h"

#include "tavu/win32/rebaseURI.h"

#include <gtest/gtest.h>

using namespace tavu;
using fileops::uri;
using fileops::wide;

namespace {

struct RebaseCase {
    const wchar_t* item;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* expected;  // null: no result
};

std::wstring rebased(const RebaseCase& c)
{
    P<IURI> result = win32::rebaseURI(*uri(c.item), *uri(c.from), *uri(c.to));
    return result ? wide(result->toString()) : std::wstring(L"<null>");
}

TEST(RebaseURITest, ItemsMoveFromOneFolderToAnother)
{
    const RebaseCase cases[] = {
        {L"file:///C:/src/a/b.txt", L"file:///C:/src/", L"file:///D:/dst/", L"file:///D:/dst/a/b.txt"},
        {L"file:///C:/src/a/", L"file:///C:/src/", L"file:///D:/dst/", L"file:///D:/dst/a/"},
        {L"a/b.txt", L"", L"file:///D:/dst/", L"file:///D:/dst/a/b.txt"},
        {L"shellid:/x/a%3Cb%25.txt", L"shellid:/x/", L"file:///D:/dst/", L"file:///D:/dst/a_3Cb_.txt"},
        {L"wpd:/dev/a/b", L"wpd:/dev/", L"wpd:/dev2/#obj7", L"wpd:/dev2/a/b#obj7"},
    };
    for (const RebaseCase& c : cases) EXPECT_EQ(rebased(c), c.expected) << "item " << testing::PrintToString(std::wstring(c.item));
}

TEST(RebaseURITest, UnusableInputsGiveNull)
{
    const RebaseCase cases[] = {
        {L"", L"file:///C:/src/", L"file:///D:/dst/", nullptr},
        {L"file:///C:/src/a.txt", L"file:///C:/src/", L"file:///D:/dst", nullptr},
        {L"file:///C:/src/a.txt", L"file:///C:/src", L"file:///D:/dst/", nullptr},
        {L"file:///C:/src/a.txt", L"", L"file:///D:/dst/", nullptr},
        {L"file:///C:/src/a.txt", L"file:///C:/src/", L"dst/", nullptr},
        {L"http://host/src/a.txt", L"file:///C:/src/", L"file:///D:/dst/", nullptr},
    };
    for (const RebaseCase& c : cases) EXPECT_EQ(rebased(c), L"<null>") << "item " << testing::PrintToString(std::wstring(c.item));
}

// A tree copy writes each item where rebaseURI says; an answer outside the target folder would
// write over files the caller never chose.
TEST(RebaseURITest, ResultsNeverLeaveTheTargetFolder)
{
    const RebaseCase cases[] = {
        {L"file:///C:/other/x.txt", L"file:///C:/src/", L"file:///D:/dst/", nullptr},
        {L"../x.txt", L"", L"file:///D:/dst/", L"file:///D:/dst/_2E_2E/x.txt"},
        {L"a/%2e%2e%5c%2e%2e%5cx.txt", L"", L"file:///D:/dst/", L"file:///D:/dst/a/.._5C.._5Cx.txt"},
        {L"../x", L"", L"http://host/dst/", nullptr},
        {L"a/%2e%2e%5c%2e%2e%5cx", L"", L"http://host/dst/", nullptr},
        {L"file:///C:/src/a%5C..%5C..%5Cx.txt", L"file:///C:/src/", L"file:///D:/dst/", nullptr},
        {L"shellid:/x/../../y.txt", L"shellid:/x/", L"file:///D:/dst/", nullptr},
        {L"shellid:/x/a/%2e%2e/%2e%2e/y.txt", L"shellid:/x/", L"file:///D:/dst/", L"file:///D:/dst/a/_2E_2E/_2E_2E/y.txt"},
    };
    for (const RebaseCase& c : cases) {
        std::wstring expected = c.expected ? c.expected : L"<null>";
        EXPECT_EQ(rebased(c), expected) << "item " << testing::PrintToString(std::wstring(c.item));
    }
}

} // namespace
