#pragma once
// The disc report: the parts that the disc object adds to the "orbx:disc" element, each
// written from the object that holds it, and the printed document. Every part is appended
// to the root in the order of the calls; a missing object leaves its part out.
//
// Texts of the objects go into the document as UTF-8 of their wide form: the document has
// no declaration, so that is how every XML reader takes its bytes.
#include <cstdint>
#include <string>

class TiXmlElement;

namespace orbx {

class ICDText;
class IEnum;
class IFilesystemDiscInfo;
class IMediaManufacturerInfo;

// The optional parts that the caller of the report asks for; other bits mean nothing.
namespace disc_report {
inline constexpr std::uint32_t CDText = 1;
inline constexpr std::uint32_t Manufacturer = 4;
inline constexpr std::uint32_t Filesystems = 8;
} // namespace disc_report

// "orbx:device-address" with the drive's host adapter and target.
void AppendDeviceAddress(TiXmlElement& root, std::int32_t hostAdapter, std::int32_t target);

// "orbx:drivespeeds" with the speed factors of the write-speed descriptors in the
// enumeration's order, "%.1f" each, joined by ","; an empty text without an enumeration.
void AppendDriveSpeeds(TiXmlElement& root, IEnum* writeSpeeds);

// "heuristically-blank" and "heuristically-blank-mode" on the root.
void SetHeuristicBlank(TiXmlElement& root, bool blank, std::int32_t mode);

// "orbx:cdtext" with the disc's texts and those of tracks 1 to trackCount, of the selected
// block; nothing at all when the object holds no text of any pack type.
void AppendCDText(TiXmlElement& root, ICDText* cdText, std::int32_t trackCount);

// "orbx:filesystem" (always) with the states of the quick list's ISO 9660, UDF and Joliet
// entries in the list's order, then, from the file-system information (may be null), the
// El Torito boot image and the UDF revision.
void AppendFilesystems(TiXmlElement& root, IEnum* quickInfos, IFilesystemDiscInfo* filesystems);

// "orbx:manufacturer" with the texts that the object gives.
void AppendManufacturer(TiXmlElement& root, IMediaManufacturerInfo* manufacturer);

// The document that holds the root alone, printed with a tab as the indent and "\n" after
// each line, without a declaration.
std::string PrintDiscReport(const TiXmlElement& root);

} // namespace orbx
