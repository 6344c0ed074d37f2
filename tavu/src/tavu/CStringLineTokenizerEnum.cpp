#include "tavu/CStringLineTokenizerEnum.h"

#include "tavu/stringConv.h"

namespace tavu {

namespace {
constexpr wchar_t CarriageReturn = 13;
constexpr wchar_t LineFeed = 10;
}

CStringLineTokenizerEnum::CStringLineTokenizerEnum(const String& text)
{
    String wide = toWChar(text);
    const wchar_t* units = wideText(wide);
    std::size_t count = static_cast<std::size_t>(wide.byteLength()) / sizeof(wchar_t);
    text_.reserve(count);
    for (std::size_t i = 0; i < count && units[i] != 0; ++i)
        if (units[i] != CarriageReturn) text_ += units[i];
}

bool CStringLineTokenizerEnum::hasMoreElements() const
{
    return cursor_ < text_.size();
}

String CStringLineTokenizerEnum::nextElement()
{
    std::size_t end = text_.find(LineFeed, cursor_);
    if (end == std::wstring::npos) end = text_.size();
    std::size_t start = cursor_;
    cursor_ = end < text_.size() ? end + 1 : end;
    return fromWChar(text_.c_str() + start, static_cast<std::int32_t>(end - start));
}

std::int32_t CStringLineTokenizerEnum::countElements() const
{
    std::int32_t lines = 0;
    std::size_t at = 0;
    while (at < text_.size()) {
        std::size_t end = text_.find(LineFeed, at);
        ++lines;
        if (end == std::wstring::npos) break;
        at = end + 1;
    }
    return lines;
}

void CStringLineTokenizerEnum::rewind()
{
    cursor_ = 0;
}

} // namespace tavu
