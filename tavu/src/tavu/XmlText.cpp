#include "tavu/XmlText.h"

#include <string>

namespace tavu {

namespace {

// A lead byte claims at most three bytes after it; one more terminator stops the loop that
// looks at the byte after the skipped sequence.
constexpr std::size_t kTerminators = 4;

} // namespace

void parseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding)
{
    std::string padded;
    padded.reserve(text.size() + kTerminators);
    padded.append(text);
    padded.append(kTerminators, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
}

} // namespace tavu
