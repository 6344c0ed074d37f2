#include "tavu/CError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CURI.h"
#include "tavu/P.h"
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

// The context of a Windows error decides the form of the not-found error.
TEST(Win32ErrorContextTest, NotFoundNamesTheURIOfItsContext)
{
    P<CURI> uri = P<CURI>::adopt(new CURI(String("file:///C:/missing/a.txt")));
    for (std::uint32_t code : {2u, 3u}) {
        try {
            win32::throwWin32Error(code, String(""), uri.get());
            ADD_FAILURE() << code;
        } catch (const CFileNotFoundError& e) {
            ASSERT_TRUE(e.getURI()) << code;
            EXPECT_TRUE(e.getURI()->equals(*uri));
            EXPECT_NE(utf8(e.getMessage()).find("a.txt"), std::string::npos) << utf8(e.getMessage());
        }
    }
    try {
        win32::throwWin32Error(2, String("Could not open it."), uri.get());
        ADD_FAILURE();
    } catch (const CFileNotFoundError& e) {
        ASSERT_TRUE(e.getURI());
        EXPECT_NE(utf8(e.getMessage()).find("Could not open it."), std::string::npos);
    }
    // Another code keeps to CError with the system's own text, the context aside.
    try {
        win32::throwWin32Error(5, String(), uri.get());
        ADD_FAILURE();
    } catch (const CFileNotFoundError&) {
        ADD_FAILURE();
    } catch (const CError& e) {
        EXPECT_EQ(utf8(e.getMessage()), utf8(win32::getWin32ErrorText(5)));
    }
}

} // namespace
