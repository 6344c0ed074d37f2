#include "ShellTestSupport.h"

#include "tavu/CError.h"
#include "tavu/CParseError.h"
#include "tavu/CURI.h"
#include "tavu/IIconFactory.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/ISystem.h"
#include "tavu/base64.h"
#include "tavu/cast.h"
#include "tavu/numberConv.h"
#include "tavu/win32/CIcon.h"
#include "tavu/win32/CIconFactory.h"
#include "tavu/win32/CWin32IconHandleURI.h"
#include "tavu/win32/IWin32Icon.h"
#include "tavu/win32/iconURIs.h"
#include "tavu/win32/loadIconHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using namespace tavu;
using namespace tavu::win32;
using namespace shelltest;

namespace {

std::wstring besideProgram(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

P<IURI> fileURI(const std::wstring& path)
{
    return getSystem()->toURI(String(path.c_str()));
}

P<IURI> uri(const std::string& text)
{
    return P<IURI>::adopt(new CURI(String(text.c_str())));
}

HICON handleOf(IIcon* icon)
{
    return dynamicCast<IWin32Icon>(icon)->getHandle();
}

// An icon object that owns its handle destroys it: a copy would destroy the same icon again.
static_assert(!std::is_copy_constructible_v<CIcon> && !std::is_copy_assignable_v<CIcon>);

// A 32x32 icon made here, so that handle tests need no file.
HICON makeIcon()
{
    std::vector<std::uint8_t> andMask(32 * 32 / 8, 0xFF);
    std::vector<std::uint8_t> xorMask(32 * 32 / 8, 0x00);
    return CreateIcon(GetModuleHandleW(nullptr), 32, 32, 1, 1, andMask.data(), xorMask.data());
}

std::string handleText(HICON icon)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(icon));
}

} // namespace

TEST(IconTest, AnIcoFileLoadsAtTheSmallIconSizeOrTheSizeAsked)
{
    std::wstring ico = besideProgram(L"icon32.ico");
    if (!exists(ico)) GTEST_SKIP() << "icon32.ico was not built (icotool missing)";
    P<IIcon> icon = getIconFactory()->loadIcon(*fileURI(ico), 32, 32);
    IconSize size = icon->getSize();
    EXPECT_EQ(size.width, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(size.height, GetSystemMetrics(SM_CYSMICON));

    bool owns = true;
    HICON large = loadIconHandle(*fileURI(ico), 32, 32, 0, owns);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(owns);
    CIcon wrapped(large, owns);
    EXPECT_EQ(wrapped.getSize().width, 32);
    EXPECT_EQ(wrapped.getSize().height, 32);

    EXPECT_EQ(loadIconHandle(*fileURI(besideProgram(L"no-such.ico")), 32, 32, 0, owns), nullptr);
}

TEST(IconTest, ModuleResourcesLoadedSharedStayWithTheSystem)
{
    std::wstring module = besideProgram(L"tavu_withIcon.dll");
    if (!exists(module)) GTEST_SKIP() << "tavu_withIcon.dll was not built (icotool missing)";
    HMODULE library = LoadLibraryW(module.c_str());
    ASSERT_NE(library, nullptr);
    P<IURI> resource = uri("winModRes://" + std::to_string(reinterpret_cast<std::uintptr_t>(library)) + "/*101");
    EXPECT_EQ(moduleFromURI(*resource), library);
    EXPECT_EQ(utf8(resourceNameFromURI(*resource)), "#101");

    P<IIcon> first = getIconFactory()->loadIcon(*resource, 0, 0);
    P<IIcon> second = getIconFactory()->loadIcon(*resource, 0, 0);
    HICON shared = handleOf(first.get());
    EXPECT_EQ(handleOf(second.get()), shared);
    EXPECT_FALSE(dynamicCast<IWin32Icon>(first.get())->ownsHandle());
    first.reset();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(shared, &info)) << "the shared icon was destroyed with the first icon object";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(second->getSize().width, GetSystemMetrics(SM_CXSMICON));
    second.reset();
    FreeLibrary(library);
}

TEST(IconTest, HandleURIsPassTheirHandleOnOnlyWhenTheyOwnIt)
{
    HICON icon = makeIcon();
    ASSERT_NE(icon, nullptr);
    P<IURI> carrier = makeIconHandleURI(icon);
    EXPECT_EQ(utf8(carrier->toString()), "winHandle:/" + handleText(icon));
    P<IIcon> loaded = getIconFactory()->loadIcon(*carrier, 0, 0);
    EXPECT_EQ(handleOf(loaded.get()), icon);
    EXPECT_TRUE(dynamicCast<IWin32Icon>(loaded.get())->ownsHandle());
    carrier.reset();  // released its handle: the icon stays valid
    EXPECT_EQ(loaded->getSize().width, 32);

    // The same text from a plain URI names the handle without taking it.
    P<IIcon> borrowed = getIconFactory()->loadIcon(*uri("winHandle:/" + handleText(icon)), 0, 0);
    EXPECT_FALSE(dynamicCast<IWin32Icon>(borrowed.get())->ownsHandle());
    borrowed.reset();
    EXPECT_EQ(loaded->getSize().height, 32);

    EXPECT_THROW(getIconFactory()->loadIcon(*uri("winHandle:/abc"), 0, 0), CParseError);
    try {
        getIconFactory()->loadIcon(*uri("winHandle:/abc"), 0, 0);
    } catch (const CParseError& e) {
        EXPECT_EQ(utf8(e.getMessage()), "Error parsing integer.");
    }
    CIcon notOwned(makeIcon(), false);
    HICON kept = notOwned.getHandle();
    { CIcon view(kept, false); }
    EXPECT_EQ(notOwned.getSize().width, 32);
    DestroyIcon(kept);
}

TEST(IconTest, EmbeddedIconsCarryTheirPixels)
{
    const std::uint8_t pixels[16] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    P<IURI> embedded = getIconFactory()->makeEmbeddedIconURI(pixels, 8, 2);
    EXPECT_TRUE(embedded->isScheme(String("embeddedresourceicon")));
    String text = toCodePage(embedded->getPath());
    P<IMemoryBlock> payload = base64Decode(reinterpret_cast<const char*>(text.data()), text.byteLength());
    std::vector<std::uint8_t> expected = {2, 0, 0, 0, 2, 0, 0, 0};
    expected.insert(expected.end(), pixels, pixels + 16);
    ASSERT_EQ(payload->getSize(), 24);
    EXPECT_EQ(bytesOf(payload->getData(), 24), expected);

    P<IIcon> icon = getIconFactory()->loadIcon(*uri(utf8(embedded->toString())), 0, 0);
    EXPECT_EQ(icon->getSize().width, 2);
    EXPECT_EQ(icon->getSize().height, 2);

    // A negative stride walks upwards from the last row.
    P<IURI> upwards = getIconFactory()->makeEmbeddedIconURI(pixels + 8, -8, 2);
    String up = toCodePage(upwards->getPath());
    P<IMemoryBlock> reversed = base64Decode(reinterpret_cast<const char*>(up.data()), up.byteLength());
    EXPECT_EQ(bytesOf(reversed->getData(), 8), std::vector<std::uint8_t>({2, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(bytesOf(static_cast<std::uint8_t*>(reversed->getData()) + 8, 8), bytesOf(pixels + 8, 8));
}

TEST(IconTest, AnEmbeddedIconClaimingHugeSidesIsRefused)
{
    std::vector<std::uint8_t> payload = {0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00, 1, 2, 3, 4};
    String text = base64Encode(payload.data(), static_cast<std::int32_t>(payload.size()));
    CURI huge(String("embeddedresourceicon"), text, String(), String(), String(), String(), String());
    EXPECT_FALSE(getIconFactory()->tryLoadIcon(huge, 0, 0));
    EXPECT_THROW(getIconFactory()->loadIcon(huge, 0, 0), CError);
}

TEST(IconTest, StockAndSystemIconURIs)
{
    for (bool newer : {true, false}) {
        CIconFactory factory(newer);
        EXPECT_EQ(utf8(factory.getStockIconURI(13)->toString()), "winresicon:shell32,-1");
        EXPECT_EQ(utf8(factory.getStockIconURI(-1)->toString()), "winresicon:shell32,-1");
        EXPECT_EQ(utf8(factory.getStockIconURI(0)->toString()), "winresicon:shell32.dll,-1");
    }
    EXPECT_EQ(utf8(CIconFactory(true).getStockIconURI(2)->toString()), "winresicon:imageres.dll,-15");
    EXPECT_EQ(utf8(CIconFactory(false).getStockIconURI(2)->toString()), "winresicon:shell32.dll,-3");
    EXPECT_EQ(utf8(makeSystemIconURI(3)->toString()), "winsysicon:3");
}

TEST(IconTest, LibraryIconsAndFailuresToLoad)
{
    P<IIcon> large = getIconFactory()->tryLoadIcon(*uri("winresicon:shell32.dll"), 32, 32);
    if (large) {
        EXPECT_EQ(large->getSize().width, GetSystemMetrics(SM_CXICON));
    }
    P<IIcon> small = getIconFactory()->tryLoadIcon(*uri("winresicon:shell32.dll"), 16, 32);
    if (small) {
        EXPECT_EQ(small->getSize().width, GetSystemMetrics(SM_CXSMICON));
    }
    EXPECT_THROW(getIconFactory()->tryLoadIcon(*uri("winresicon:shell32.dll,x"), 32, 32), CParseError);

    P<IURI> missing = fileURI(besideProgram(L"no-such-icon.ico"));
    EXPECT_FALSE(getIconFactory()->tryLoadIcon(*missing, 0, 0));
    try {
        getIconFactory()->loadIcon(*missing, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const CError& e) {
        EXPECT_EQ(utf8(e.getMessage()), "Error loading icon " + utf8(missing->toString()));
    }
}
