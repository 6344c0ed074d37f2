#pragma once
// TinyXML takes a UTF-8 lead byte's whole sequence before it looks for the terminator, so a
// text that ends inside a sequence is read up to three bytes past its end, and parsing goes
// on from there: with the bytes that happen to follow, a truncated text may even parse. The
// text is parsed from a copy that ends in enough terminators for any sequence.
#include "tinyxml.h"

#include <string>
#include <string_view>

namespace tavu {

// document.Parse of the text, which need not be terminated; the text ends at its first NUL.
void parseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding);

// XML 1.0 allows no character below 0x20 but tab, LF and CR, not even as a reference, and
// TinyXML writes one as "&#x01;", which no reader takes. Each such character becomes the four
// characters \xNN (upper-case hexadecimal); every other character stays as it is, a backslash
// too, so the text reads as it came.
std::string xmlAllowedText(std::string_view text);

// The same for every attribute value and text below node, node included, before it is
// printed: reports carry texts from discs, drives and the system that nobody checked.
void makeXmlAllowed(TiXmlNode& node);

} // namespace tavu
