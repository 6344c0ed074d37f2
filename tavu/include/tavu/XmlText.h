#pragma once
// TinyXML takes a UTF-8 lead byte's whole sequence before it looks for the terminator, so a
// text that ends inside a sequence is read up to three bytes past its end, and parsing goes
// on from there: with the bytes that happen to follow, a truncated text may even parse. The
// text is parsed from a copy that ends in enough terminators for any sequence.
#include "tinyxml.h"

#include <string_view>

namespace tavu {

// document.Parse of the text, which need not be terminated; the text ends at its first NUL.
void parseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding);

} // namespace tavu
