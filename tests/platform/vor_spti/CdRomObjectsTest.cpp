// The system CD-ROM objects of vor_spti.dll: one per virtual drive unless the scenario says
// otherwise, reached through the raw 40-slot table as the library reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vor_spti/ICdRomObject.h"
#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

// Slot `slot` of the object's table, called as an i686 member function.
template <class R, class... A> R slot(const void* object, int index, A... args) {
  using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
  void* const* table = *static_cast<void* const* const*>(object);
  return reinterpret_cast<Fn>(table[index])(object, args...);
}

class CdRomObjects : public VirtualDriveFixture {
 protected:
  int count() { return reinterpret_cast<int(__cdecl*)()>(reinterpret_cast<void*>(aspi.proc("GetWmiCDRomCount")))(); }
  ICdRomObject* object(int i) {
    return reinterpret_cast<ICdRomObject*(__cdecl*)(int)>(reinterpret_cast<void*>(aspi.proc("GetWmiCDRomObject")))(i);
  }
};

class PnpIds : public IDriveValidator {
 public:
  void destroy() override {}
  bool validateDrive(const char* pnpId, char*, int) override {
    ids.push_back(pnpId);
    return true;
  }
  std::vector<std::string> ids;
};

TEST_F(CdRomObjects, OnePerVirtualDriveWorkingAndNamedAfterIt) {
  ASSERT_EQ(count(), 2);
  EXPECT_EQ(object(2), nullptr);
  EXPECT_EQ(object(-1), nullptr);
  PnpIds validator;
  reinterpret_cast<int(__cdecl*)(IDriveValidator*)>(reinterpret_cast<void*>(aspi.proc("ValidateDrives")))(&validator);
  ASSERT_EQ(validator.ids.size(), 2u);

  struct Expected {
    const char* caption;
    const char* letter;
    const char* revision;
  };
  const Expected expected[] = {{"EMUDRV DVDR WRITER", "E:", "1.23"}, {"EMUDRV CDR WRITER", "", "2.00"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ICdRomObject* o = object(i);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(slot<int32_t>(o, 0), i);
    EXPECT_TRUE(slot<bool>(o, 2));
    EXPECT_STREQ(slot<const char*>(o, 7), expected[i].letter);
    EXPECT_EQ(slot<const char*>(o, 8), validator.ids[size_t(i)]) << "the id that ValidateDrives asks about";
    EXPECT_EQ(slot<int32_t>(o, 12), i) << "SCSI target";
    EXPECT_STREQ(slot<const char*>(o, 13), expected[i].caption);
    EXPECT_EQ(slot<int32_t>(o, 14), 3);
    EXPECT_STREQ(slot<const char*>(o, 37, 3), "Running/Full Power");
    EXPECT_EQ(slot<int32_t>(o, 22), 0);
    EXPECT_STREQ(slot<const char*>(o, 29), expected[i].revision);
    ASSERT_EQ(slot<int32_t>(o, 31), 2);
    EXPECT_EQ(slot<int32_t>(o, 32, 1), 7);
    EXPECT_STREQ(slot<const char*>(o, 33, 1), "Supports Removable Media");
    EXPECT_STREQ(slot<const char*>(o, 33, 2), "") << "past the list";
    EXPECT_EQ(slot<int32_t>(o, 34), 0);
    EXPECT_STREQ(slot<const char*>(o, 36, 0), "");
    EXPECT_STREQ(slot<const char*>(o, 38), "");
    EXPECT_STREQ(slot<const char*>(o, 39), "");
  }
}

TEST_F(CdRomObjects, TheScenarioSetsTheCountAndEachObjectsValues) {
  load(std::string(kTwoWriters) +
       "[CdRoms]\nCount=3\n"
       "[CdRom0]\nWorking=0\nErrorCode=5\nCaption=Locked Drive\nBlockedState=blocked\nBlockedReason=policy\n"
       "[CdRom2]\nWorking=0\nErrorCode=0x565\nPowerManagementCapabilities=1,3\n");
  ASSERT_EQ(count(), 3);
  const ICdRomObject* first = object(0);
  EXPECT_FALSE(slot<bool>(first, 2));
  EXPECT_EQ(slot<int32_t>(first, 22), 5);
  EXPECT_STREQ(slot<const char*>(first, 13), "Locked Drive");
  EXPECT_STREQ(slot<const char*>(first, 7), "E:") << "values not set keep the drive's";
  EXPECT_STREQ(slot<const char*>(first, 38), "blocked");
  EXPECT_STREQ(slot<const char*>(first, 39), "policy");
  EXPECT_TRUE(slot<bool>(object(1), 2));
  const ICdRomObject* extra = object(2);
  EXPECT_FALSE(slot<bool>(extra, 2));
  EXPECT_EQ(slot<int32_t>(extra, 22), 1381);
  EXPECT_STREQ(slot<const char*>(extra, 8), "") << "an object past the drives has none";
  ASSERT_EQ(slot<int32_t>(extra, 34), 2);
  EXPECT_STREQ(slot<const char*>(extra, 36, 1), "Enabled");

  // A saved scenario keeps them.
  const std::string saved = folder.file("saved.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(slot<int32_t>(object(2), 22), 1381);
  EXPECT_STREQ(slot<const char*>(object(0), 13), "Locked Drive");
}

TEST_F(CdRomObjects, CountZeroLeavesNoneAndBadSettingsRefuseTheScenario) {
  load(std::string(kTwoWriters) + "[CdRoms]\nCount=0\n");
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(object(0), nullptr);

  for (const char* bad : {"[CdRoms]\nCount=33\n", "[CdRom0]\nWorking=yes\n", "[CdRom1]\nColour=blue\n",
                          "[CdRom0]\nErrorCode=five\n"}) {
    const std::string path = folder.write("bad.ini", std::string(kTwoWriters) + bad);
    EXPECT_FALSE(aspi.loadScenario(path)) << bad;
    EXPECT_FALSE(aspi.lastError().empty());
    EXPECT_EQ(count(), 0) << "a refused scenario leaves no drive and no object";
  }
}

}  // namespace
}  // namespace vor_spti_test
