#pragma once
// Small helpers shared by the settings-store tests.
#include "tavu/IConstEnum.h"
#include "tavu/IString.h"
#include "tavu/String.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"

#include <string>
#include <vector>

namespace settingsTest {

inline std::wstring wide(const tavu::String& s)
{
    tavu::String w = tavu::toWChar(s);
    return std::wstring(tavu::wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

inline std::vector<std::wstring> namesOf(const tavu::P<tavu::IConstEnum>& names)
{
    std::vector<std::wstring> out;
    while (names->hasMoreElements()) {
        tavu::PC<tavu::IBase> element = names->nextConstElement();
        out.push_back(wide(tavu::String(tavu::dynamicCast<tavu::IString>(const_cast<tavu::IBase*>(element.get())))));
    }
    return out;
}

} // namespace settingsTest
