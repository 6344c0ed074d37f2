#include "core/MessageXml.h"

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageTable.h"
#include "orbx/Ref.h"

#include "tavu/XmlText.h"

#include "tinyxml.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace orbx {

namespace {

constexpr const char kFallbackElementName[] = "parameter";

const char* rootName(std::int32_t messageClass)
{
    switch (static_cast<MessageClass>(messageClass)) {
    case MessageClass::Warning: return "warning";
    case MessageClass::Status: return "status";
    case MessageClass::Debug:
    case MessageClass::HighRateDebug: return "debug";
    default: return "error";
    }
}

bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

std::string hex(std::uint32_t value, const char* format)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value));
    return buffer;
}

std::string decimal(std::int32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return buffer;
}

// The UTF-8 text of a string parameter, looked up by name; false when the entry is no
// string.
bool stringParameter(IManager& manager, IProperties* parameters, const char* name, std::string& out)
{
    IInterface* value = nullptr;
    if (!parameters->GetInterfaceA(name, &value))
        return false;
    Ref<IInterface> held = Ref<IInterface>::adopt(value);
    Ref<IString> s = queryAs<IString>(value, iid::String);
    if (!s)
        return false;
    Ref<IString> utf8 = Ref<IString>::adopt(manager.CreateStringWUTF8(s->GetW(), -1));
    if (!utf8)
        return false;
    out = utf8->GetA();
    return true;
}

std::int32_t truncatedFloat(float f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (f <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

} // namespace

std::string parameterElementName(const char* propertyName)
{
    std::string name;
    bool inRun = false;
    for (const char* p = propertyName; *p; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (nameChar(c)) {
            name += c;
            inRun = false;
        } else if (!inRun) {
            name += '-';
            inRun = true;
        }
    }
    std::size_t first = name.find_first_not_of('-');
    std::size_t last = name.find_last_not_of('-');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty())
        return kFallbackElementName;
    if (!((name[0] >= 'a' && name[0] <= 'z') || name[0] == '_'))
        name.insert(0, 1, '_');
    return name;
}

std::string messageToXml(IManager& manager, std::int32_t messageId, IProperties* parameters)
{
    TiXmlElement root(rootName(manager.GetMessageClass(messageId)));
    TiXmlElement code("orbx:code");
    if (const char* key = messageKey(messageId))
        code.SetAttribute("value", key);
    else
        code.SetAttribute("value_numeric", static_cast<int>(messageId));
    root.InsertEndChild(code);

    bool hasLastError = false;
    bool hasSense = false;
    TiXmlElement sense("scsi:sense");
    for (std::int32_t i = 0; parameters && i < parameters->GetPropertyCount(); ++i) {
        Ref<IString> nameObject = Ref<IString>::adopt(parameters->GetPropertyName(i));
        if (!nameObject)
            continue;
        std::string name = nameObject->GetA();
        nameObject.reset();
        if (name.size() > 1 && name[0] == '%')
            continue;
        std::uint32_t raw = parameters->GetPropertyValue(i);
        std::int32_t type = parameters->GetPropertyType(i);
        if (name == "SENSEKEY" || name == "ASC" || name == "ASCQ") {
            hasSense = true;
            if (name == "SENSEKEY")
                sense.SetAttribute("key", hex(raw, "%X").c_str());
            else
                sense.SetAttribute(name == "ASC" ? "asc" : "ascq", hex(raw, "%02X").c_str());
        } else if (name == "FILENAME") {
            TiXmlElement location("location");
            IInterface* value = nullptr;
            if (parameters->GetInterfaceA(name.c_str(), &value)) {
                Ref<IInterface> held = Ref<IInterface>::adopt(value);
                Ref<IString> path = queryAs<IString>(value, iid::String);
                Ref<IString> url = Ref<IString>::adopt(path ? manager.PathToFileUrl(path.get()) : nullptr);
                if (url)
                    location.SetAttribute("ref", url->GetA());
            }
            root.InsertEndChild(location);
        } else if (name == "LASTERROR") {
            hasLastError = true;
            TiXmlElement win32("win32:code");
            win32.SetAttribute("value", decimal(static_cast<std::int32_t>(raw)).c_str());
            root.InsertEndChild(win32);
        } else if (name == "MESSAGE") {
            TiXmlElement message("message");
            message.SetAttribute("xml:lang", "en");
            std::string text;
            if (stringParameter(manager, parameters, name.c_str(), text))
                message.InsertEndChild(TiXmlText(text.c_str()));
            root.InsertEndChild(message);
        } else {
            TiXmlElement element(("orbx:" + parameterElementName(name.c_str())).c_str());
            switch (static_cast<PropertyType>(type)) {
            case PropertyType::Int:
            case PropertyType::UInt:
                element.SetAttribute("value", decimal(static_cast<std::int32_t>(raw)).c_str());
                break;
            case PropertyType::Float: {
                float f = 0.0f;
                std::memcpy(&f, &raw, sizeof f);
                element.SetAttribute("value", decimal(truncatedFloat(f)).c_str());
                break;
            }
            case PropertyType::Interface: {
                std::string text;
                if (stringParameter(manager, parameters, name.c_str(), text))
                    element.SetAttribute("value", text.c_str());
                break;
            }
            default:
                break;
            }
            root.InsertEndChild(element);
        }
    }
    if (hasLastError)
        root.SetAttribute("xmlns:win32", kWin32ReportNamespace);
    root.SetAttribute("xmlns:orbx", kOrbxReportNamespace);
    if (hasSense) {
        root.SetAttribute("xmlns:scsi", kScsiReportNamespace);
        root.InsertEndChild(sense);
    }

    TiXmlDocument document;
    document.InsertEndChild(root);
    tavu::makeXmlAllowed(document);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.CStr();
}

} // namespace orbx
