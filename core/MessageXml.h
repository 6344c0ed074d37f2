#pragma once
// A message (id and parameters) as a small XML document that names the message by its
// key and lists the parameters, for a host to localise.
#include <cstdint>
#include <string>

namespace orbx {

class IManager;
class IProperties;

// The namespaces of the report documents.
inline constexpr const char kOrbxReportNamespace[] = "http://vortanix.com/report/orbx/1.0";
inline constexpr const char kOrbxDriverReportNamespace[] = "http://vortanix.com/report/orbx/driver/1.0";
inline constexpr const char kWin32ReportNamespace[] = "http://vortanix.com/report/win32/1.0";
inline constexpr const char kScsiReportNamespace[] = "http://vortanix.com/report/scsi/1.0";
// The disc report and its "orbx:disc" element: no version, and a host of its own.
inline constexpr const char kDiscReportNamespace[] = "http://schemas.vortanix.com/report/orbx";

// The printed document in UTF-8, tab-indented.
std::string messageToXml(IManager& manager, std::int32_t messageId, IProperties* parameters);

// The local part of an element named after a parameter: lower case, every run of
// characters that may not stand in an XML name turned into one '-', never empty and
// never starting with a character that may not start a name.
std::string parameterElementName(const char* propertyName);

} // namespace orbx
