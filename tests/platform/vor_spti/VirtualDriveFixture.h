#pragma once
// A loaded vor_spti.dll with a scenario of the test's own in a throw-away folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/vor_spti/AspiClient.h"
#include "tests/platform/vor_spti/ScenarioFolder.h"

namespace vor_spti_test {

// One adapter with a blank DVD-R writer at target 0 and a blank CD-R writer at target 1.
inline const char kTwoWriters[] =
    "[Scenario]\nAdapters=1\n"
    "[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=2\nMaxTransfer=65536\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=DVDR WRITER\nRevision=1.23\nMedium=DVD-R\nStatus=blank\n"
    "Image=dvd.img\nDriveLetter=E\n"
    "[Adapter0.Target1]\nVendor=EMUDRV\nProduct=CDR WRITER\nRevision=2.00\nMedium=CD-R\nImage=cd.img\n";

class VirtualDriveFixture : public ::testing::Test {
 protected:
  void load(const std::string& ini) {
    ASSERT_TRUE(aspi.loaded());
    scenario = folder.write("scenario.ini", ini);
    ASSERT_TRUE(aspi.loadScenario(scenario)) << aspi.lastError();
  }
  void SetUp() override { load(kTwoWriters); }

  ScenarioFolder folder;
  AspiClient aspi;
  std::string scenario;
};

inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace vor_spti_test
