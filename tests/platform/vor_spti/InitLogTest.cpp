// The module's start-up log in its two forms: what it says of the back end it chose, and the
// scenario's own texts, which a saved scenario keeps.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

// Calls the module's two text exports by name and compares the wide strings they return with the
// scenario that was loaded last. One test relies on the scenario the fixture has already loaded
// and then on a refused one. The other loads texts of its own, sends them through a save and
// reload, and finally gives just one of the two. The texts follow the latest load attempt, so the
// order of loads and reads matters.
class InitLog : public VirtualDriveFixture {
 protected:
  // A missing export and a null return both end as "<null>", so the comparison in the caller fails
  // with a readable value instead of dereferencing a null pointer.
  std::wstring text(const char* entry) {
    auto f = reinterpret_cast<const wchar_t*(__cdecl*)()>(reinterpret_cast<void*>(aspi.proc(entry)));
    EXPECT_NE(f, nullptr) << entry;
    const wchar_t* t = f ? f() : nullptr;
    return t ? t : L"<null>";
  }
  // Widens byte by byte without decoding, so it matches the module's text for plain ASCII paths.
  static std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
};

TEST_F(InitLog, SaysWhichScenarioStartedOrWhyItWasRefused) {
  EXPECT_EQ(text("GetInitLogXml"), L"<scenario path=\"" + wide(scenario) + L"\" adapters=\"1\"/>");
  EXPECT_EQ(text("GetInitLog"), L"scenario " + wide(scenario) + L": 1 adapters");

  const std::string bad = folder.write("bad & odd.ini", "[Scenario]\nAdapters=9\n");
  ASSERT_FALSE(aspi.loadScenario(bad));
  const std::wstring xml = text("GetInitLogXml");
  EXPECT_EQ(xml.rfind(L"<scenario path=\"", 0), 0u) << xml.c_str();
  // The ampersand of the file name has to arrive escaped in the attribute; the plain form below
  // keeps it as it is.
  EXPECT_NE(xml.find(L"bad &amp; odd.ini\" error=\"Scenario: Adapters must be 0..8\""), std::wstring::npos)
      << xml.c_str();
  EXPECT_EQ(text("GetInitLog"), L"scenario " + wide(bad) + L" refused: Scenario: Adapters must be 0..8");
}

TEST_F(InitLog, TheScenariosOwnTextsAreGivenAsTheyStandAndSaved) {
  load(std::string(kTwoWriters) + "[InitLog]\nXml=<open><close>\nText=plain & simple\n");
  EXPECT_EQ(text("GetInitLogXml"), L"<open><close>");
  EXPECT_EQ(text("GetInitLog"), L"plain & simple");

  const std::string saved = folder.file("saved.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  EXPECT_EQ(text("GetInitLogXml"), L"<open><close>");
  EXPECT_EQ(text("GetInitLog"), L"plain & simple");

  // Only the form given is replaced.
  load(std::string(kTwoWriters) + "[InitLog]\nText=only this\n");
  // This scenario has no Xml key, so the XML form falls back to the generated element, and the
  // earlier one's text must not linger.
  EXPECT_EQ(text("GetInitLog"), L"only this");
  EXPECT_EQ(text("GetInitLogXml").rfind(L"<scenario ", 0), 0u);
}

}  // namespace
}  // namespace vor_spti_test
