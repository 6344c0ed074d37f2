#include "tavu/win32/CWinString.h"

#include "tavu/stringConv.h"

#include <new>

namespace tavu::win32 {

CWinString::CWinString(const String& text)
{
    if (text.isNull()) return;
    text_ = SysAllocString(wideText(toWChar(text)));
    if (!text_) throw std::bad_alloc();
}

CWinString::~CWinString()
{
    if (text_) SysFreeString(text_);
}

} // namespace tavu::win32
