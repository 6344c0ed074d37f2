#include "tavu/CError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"
#include "tavu/win32/win32Error.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavu;

namespace {

std::string utf8(const String& s)
{
    String u = toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

TEST(Win32ErrorTest, DescriptionsHaveNoLineBreakAndUnknownCodesNone)
{
    std::string text = utf8(win32::getWin32ErrorText(ERROR_ACCESS_DENIED));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_TRUE(win32::getWin32ErrorText(0x3FFFFFF0u).isEmpty());
}

TEST(Win32ErrorTest, MessagePlaceholderTakesTheDescription)
{
    std::string description = utf8(win32::getWin32ErrorText(ERROR_ACCESS_DENIED));
    struct Case { String message; std::string expected; };
    const Case cases[] = {
        {String(), description},
        {String("Error creating event (%ERRORDESC%)."), "Error creating event (" + description + ")."},
        {String("stands alone"), "stands alone"},
    };
    for (const Case& c : cases) {
        try {
            win32::throwWin32Error(ERROR_ACCESS_DENIED, c.message, nullptr);
            ADD_FAILURE() << "returned";
        } catch (const CError& e) {
            EXPECT_EQ(utf8(e.getMessage()), c.expected);
            EXPECT_EQ(utf8(e.getTypeName()), "Error");
        }
    }
    EXPECT_THROW(win32::throwWin32Error(ERROR_FILE_NOT_FOUND, String(""), nullptr), CFileNotFoundError);
    EXPECT_THROW(win32::throwWin32Error(ERROR_PATH_NOT_FOUND, String("gone"), nullptr), CFileNotFoundError);
}

} // namespace
