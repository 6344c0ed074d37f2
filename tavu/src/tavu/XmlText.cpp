#include "tavu/XmlText.h"

#include <string>
#include <vector>

namespace tavu {

namespace {

// A lead byte claims at most three bytes after it; one more terminator stops the loop that
// looks at the byte after the skipped sequence.
constexpr std::size_t kTerminators = 4;

bool forbidden(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool holdsForbidden(std::string_view text)
{
    for (char c : text)
        if (forbidden(static_cast<unsigned char>(c)))
            return true;
    return false;
}

} // namespace

void parseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding)
{
    std::string padded;
    padded.reserve(text.size() + kTerminators);
    padded.append(text);
    padded.append(kTerminators, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
}

std::string xmlAllowedText(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (forbidden(c)) {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

void makeXmlAllowed(TiXmlNode& node)
{
    // Depth first without recursion: one stack of the nodes still to visit.
    std::vector<TiXmlNode*> pending{&node};
    while (!pending.empty()) {
        TiXmlNode* at = pending.back();
        pending.pop_back();
        if (TiXmlText* text = at->ToText()) {
            if (holdsForbidden(text->Value()))
                text->SetValue(xmlAllowedText(text->Value()).c_str());
        } else if (TiXmlElement* element = at->ToElement()) {
            for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                if (holdsForbidden(a->Value()))
                    a->SetValue(xmlAllowedText(a->Value()).c_str());
        }
        for (TiXmlNode* child = at->FirstChild(); child; child = child->NextSibling())
            pending.push_back(child);
    }
}

} // namespace tavu
