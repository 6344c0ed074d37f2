/*
 * Looks up a medium's writing properties in one constant table, by profile number or by scenario
 * name. A name is first compared with the table's names; failing that, a hex string is parsed and
 * handed to the number lookup. Both paths return a pointer into the table, so callers share the
 * rows, own nothing and can keep the pointer. No match gives nullptr, which Medium::present()
 * treats as having no medium.
 */
#include "platform/vor_spti/MediumProfile.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace vor_spti {
namespace {

// Capacities of common blank discs: an 80-minute CD-R, single-layer and dual-layer DVD,
// a 25 GB BD.
constexpr uint32_t kCdBlocks = 359849;
constexpr uint32_t kDvdBlocks = 2298496;
constexpr uint32_t kDvdRamBlocks = 2236704;
constexpr uint32_t kDvdDlBlocks = 4173824;
constexpr uint32_t kBdBlocks = 12219392;

// Names and numbers must stay unique, because both lookups stop at the first match.
const MediumProfile kProfiles[] = {
    {profile::CdRom, "CD-ROM", MediumFamily::Cd, WriteMethod::ReadOnly, false, kCdBlocks},
    {profile::CdR, "CD-R", MediumFamily::Cd, WriteMethod::Sequential, false, kCdBlocks},
    {profile::CdRw, "CD-RW", MediumFamily::Cd, WriteMethod::Sequential, true, kCdBlocks},
    {profile::DvdRom, "DVD-ROM", MediumFamily::Dvd, WriteMethod::ReadOnly, false, kDvdBlocks},
    {profile::DvdR, "DVD-R", MediumFamily::Dvd, WriteMethod::Sequential, false, kDvdBlocks},
    {profile::DvdRam, "DVD-RAM", MediumFamily::Dvd, WriteMethod::Overwrite, true, kDvdRamBlocks},
    {profile::DvdRwOverwrite, "DVD-RW-RO", MediumFamily::Dvd, WriteMethod::Overwrite, true, kDvdBlocks},
    {profile::DvdRwSequential, "DVD-RW", MediumFamily::Dvd, WriteMethod::Sequential, true, kDvdBlocks},
    {profile::DvdMinusRDl, "DVD-R-DL", MediumFamily::Dvd, WriteMethod::Sequential, false, kDvdDlBlocks},
    {profile::DvdPlusRw, "DVD+RW", MediumFamily::Dvd, WriteMethod::Overwrite, true, kDvdBlocks},
    {profile::DvdPlusR, "DVD+R", MediumFamily::Dvd, WriteMethod::Sequential, false, kDvdBlocks},
    {profile::DvdPlusRDl, "DVD+R-DL", MediumFamily::Dvd, WriteMethod::Sequential, false, kDvdDlBlocks},
    {profile::BdRom, "BD-ROM", MediumFamily::Bd, WriteMethod::ReadOnly, false, kBdBlocks},
    {profile::BdR, "BD-R", MediumFamily::Bd, WriteMethod::Sequential, false, kBdBlocks},
    {profile::BdRe, "BD-RE", MediumFamily::Bd, WriteMethod::Overwrite, true, kBdBlocks},
};

}  // namespace

const MediumProfile* MediumProfile::byNumber(uint16_t number) {
  for (const auto& p : kProfiles)
    if (p.number == number) return &p;
  // For example, 0x0042 has no row and ends here.
  return nullptr;
}

const MediumProfile* MediumProfile::byName(const std::string& name) {
  // The whole name must match, ignoring case, so "dvd-r" cannot select "DVD-R-DL".
  for (const auto& p : kProfiles)
    if (strcasecmp(p.name, name.c_str()) == 0) return &p;
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(name.c_str() + 2, &end, 16);
    // Trailing characters are refused, and the range check precedes the cast: 0x10011 would
    // otherwise be cut to 0x0011 and select DVD-R.
    if (end && *end == 0 && n <= 0xFFFF) return byNumber(static_cast<uint16_t>(n));
  }
  return nullptr;
}

}  // namespace vor_spti
