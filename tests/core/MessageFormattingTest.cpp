// Message texts, classes and the filling of their placeholders.
#include "core/CProperties_Impl.h"
#include "core/CString_Impl.h"
#include "orbx/IManager.h"
#include "core/MessageFormatter.h"
#include "core/MessageTable.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbx;

namespace {

std::uint32_t rawOf(IInterface* p)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ORBX_CreateManager(1, reinterpret_cast<void**>(&manager))); }
    void TearDown() override
    {
        params.reset();
        manager->Release();
        ORBX_Cleanup();
    }

    std::string text(IString* s)
    {
        Ref<IString> held = Ref<IString>::adopt(s);
        return held ? held->GetA() : "<null>";
    }
    std::wstring fill(const wchar_t* t) { return FillMessagePlaceholders(t, params.get()); }
    void setInt(const char* name, std::int32_t v) { params->SetProperty(name, static_cast<std::uint32_t>(v), 1); }

    IManager* manager = nullptr;
    Ref<IProperties> params = Ref<IProperties>::adopt(new CProperties_Impl);
};

TEST_F(Messages, TextsAndClassesFromTheTable)
{
    EXPECT_EQ(text(manager->GetMessageText(-120)), "Memory allocation failed");
    EXPECT_EQ(text(manager->GetMessageText(0)), "No error");
    EXPECT_EQ(text(manager->GetMessageText(-24)), "Buffer has to hold at least %d_BLOCKS% blocks");
    EXPECT_EQ(text(manager->GetMessageText(-122)), "The CUE sheet is refused: line %d_LINE%: %s_TEXT%");
    EXPECT_EQ(text(manager->GetMessageText(-123)), "The project cannot be saved: its folders are nested too deeply.");
    EXPECT_EQ(text(manager->GetMessageText(-124)),
              "WriteCD: The write cannot be simulated: the drive has no test write for the disc type (DT: %d_DT%). "
              "Nothing was written.");
    EXPECT_EQ(text(manager->GetMessageText(-125)),
              "Drive command %02X_OPCODE%h failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)");
    EXPECT_EQ(text(manager->GetMessageText(-126)), "<First string>");
    EXPECT_EQ(text(manager->GetMessageText(81)), "ISO 9660 allows 8 levels of folders; the image keeps deeper ones where they are, the first being %s_FOLDER%");
    EXPECT_EQ(text(manager->GetMessageText(82)), "<Last string>");
    struct { std::int32_t id; std::int32_t cls; } classes[] = {
        {0, 3}, {-100, 1}, {-95, 1}, {-94, 0}, {42, 1}, {37, 2}, {33, 4}, {76, 3}, {80, 2}, {81, 1}};
    for (auto& c : classes)
        EXPECT_EQ(manager->GetMessageClass(c.id), c.cls) << c.id;
    EXPECT_FALSE(manager->IsErrorCode(0));
    EXPECT_TRUE(ORBX_IsErrorMessage(0));
    EXPECT_TRUE(manager->IsErrorCode(-100));
    EXPECT_TRUE(manager->IsWarningCode(-100));
    EXPECT_TRUE(manager->IsStatusCode(37));
    EXPECT_FALSE(manager->IsStatusCode(33));
}

TEST_F(Messages, IdsOutsideTheTableReadNothingBeyondIt)
{
    for (std::int32_t id : {-127, 83, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(manager->GetMessageClass(id), 0) << id;
        EXPECT_EQ(text(manager->GetMessageText(id)), "") << id;
        EXPECT_EQ(text(manager->FormatMessage(id, nullptr)), "") << id;
        EXPECT_EQ(messageKey(id), nullptr) << id;
    }
}

TEST_F(Messages, FormattedMessageUsesThePlaceholderEntryOnly)
{
    setInt("%_BLOCKS%", 3);
    setInt("BLOCKS", 3);
    EXPECT_EQ(text(manager->FormatMessage(-24, params.get())), "Buffer has to hold at least 3 blocks");
    EXPECT_EQ(text(manager->FormatMessage(-24, nullptr)), "Buffer has to hold at least %d_BLOCKS% blocks");
}

TEST_F(Messages, ConversionsComeFromTheText)
{
    setInt("%_TRACK%", 10);
    EXPECT_EQ(fill(L"Track %02x_TRACK%h: PMA not found"), L"Track 0ah: PMA not found");
    EXPECT_EQ(fill(L"%d_TRACK% %02d_TRACK% %05X_TRACK% %_TRACK% %-4d_TRACK%|"), L"10 10 0000A 10 10  |");
    setInt("%_DT%", -5);
    EXPECT_EQ(fill(L"(DT: %d_DT%) (DT: %_DT%) %x_DT%"), L"(DT: -5) (DT: -5) fffffffb");
}

TEST_F(Messages, SharedKeyEndingsAndUnfilledPlaceholders)
{
    params->SetProperty("%_PREDICTED_START%", 0x1A2B, 1);
    EXPECT_EQ(fill(L"T %02d_TRACK% p:%05X_PREDICTED_START% a:%05X_ACTUAL_START%"),
              L"T %02d_TRACK% p:01A2B a:%05X_ACTUAL_START%");
    params.reset();
    params = Ref<IProperties>::adopt(new CProperties_Impl);
    setInt("%_START%", 0x10);
    EXPECT_EQ(fill(L"p:%05X_PREDICTED_START% a:%05X_ACTUAL_START%"), L"p:00010 a:00010");
    // A key with no '%' before it ends the work on that parameter.
    EXPECT_EQ(fill(L"_START% then %d_START%"), L"_START% then %d_START%");
}

TEST_F(Messages, StringParameters)
{
    Ref<IString> s = Ref<IString>::adopt(manager->CreateString("sense text", -1));
    params->SetProperty("%_MESSAGE%", rawOf(s.get()), 4);
    EXPECT_EQ(fill(L"[%s_MESSAGE%] [%12s_MESSAGE%]"), L"[sense text] [  sense text]");
    std::string big(5000, 'x');
    Ref<IString> longText = Ref<IString>::adopt(manager->CreateString(big.c_str(), -1));
    params->SetProperty("%_MESSAGE%", rawOf(longText.get()), 4);
    EXPECT_EQ(fill(L"<%s_MESSAGE%>").size(), 5002u) << "a long value stands whole";
    params->SetProperty("%_MESSAGE%", 0, 4);
    EXPECT_EQ(fill(L"<%s_MESSAGE%>"), L"<>");
}

TEST_F(Messages, HostTextCannotMakeANumberIntoAPointer)
{
    // An integer under "s", or an interface that is no string, is formatted as a number.
    setInt("%_LBA%", 0x41414141);
    EXPECT_EQ(fill(L"%s_LBA%"), L"1094795585");
    Ref<IProperties> notAString = Ref<IProperties>::adopt(new CProperties_Impl);
    Ref<IProperties> holder = Ref<IProperties>::adopt(new CProperties_Impl);
    holder->SetProperty("%_OBJ%", rawOf(notAString.get()), 4);
    std::wstring filled = FillMessagePlaceholders(L"%s_OBJ%", holder.get());
    EXPECT_EQ(filled, std::to_wstring(rawOf(notAString.get())));
}

TEST_F(Messages, ConversionsBeyondTheAcceptedSetFormatAsPlainNumbers)
{
    setInt("%_N%", 42);
    struct { const wchar_t* text; const wchar_t* filled; } cases[] = {
        {L"%n_N%", L"42"}, {L"%*d_N%", L"42"}, {L"%ld_N%", L"42"}, {L"%.3d_N%", L"42"},
        {L"%p_N%", L"42"}, {L"%ls_N%", L"42"}, {L"%d%d_N%", L"%d42"},
    };
    for (auto& c : cases)
        EXPECT_EQ(fill(c.text), c.filled) << std::string(c.text, c.text + std::wcslen(c.text));
    std::wstring wide = fill(L"%99999999d_N%");
    EXPECT_LE(wide.size(), 1000u) << "a width from the text is bounded";
}

TEST_F(Messages, TwoOccurrencesAndNullParameters)
{
    setInt("%_DT%", 5);
    setInt("DT", 5);
    EXPECT_EQ(fill(L"The disc (DT: %d_DT%) is not open. %d_DT%"), L"The disc (DT: 5) is not open. 5");
    EXPECT_EQ(FillMessagePlaceholders(L"a %d_DT% b", nullptr), L"a %d_DT% b");
}

TEST_F(Messages, FormatTextTakesAnyTextAndMakesUtf8)
{
    Ref<IString> s = Ref<IString>::adopt(CString_Impl::fromWide(L"\u00e9 %d_X%", 0, -1));
    setInt("%_X%", 7);
    Ref<IString> out = Ref<IString>::adopt(manager->FormatText(s.get(), params.get()));
    EXPECT_STREQ(out->GetA(), "\xC3\xA9 7");
    EXPECT_STREQ(out->GetW(), L"\u00e9 7");
}

} // namespace
