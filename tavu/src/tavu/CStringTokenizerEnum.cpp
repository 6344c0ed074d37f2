#include "tavu/CStringTokenizerEnum.h"

#include "tavu/stringConv.h"

#include <algorithm>

namespace tavu {

CStringTokenizerEnum::CStringTokenizerEnum(const String& text, wchar_t separator)
    : separator_(separator), source_(toWChar(text)), text_(wideText(source_))
{
    const std::size_t units = static_cast<std::size_t>(source_.byteLength()) / sizeof(wchar_t);
    end_ = static_cast<std::size_t>(std::find(text_, text_ + units, L'\0') - text_);
}

String CStringTokenizerEnum::nextElement()
{
    if (cursor_ >= end_) return String();
    const wchar_t* start = text_ + cursor_;
    const wchar_t* stop = std::find(start, text_ + end_, separator_);
    const std::size_t count = static_cast<std::size_t>(stop - start);
    cursor_ += count;
    if (cursor_ < end_) ++cursor_;  // past the separator that ended the field
    if (count == 0) return String::emptyUTF8();
    return fromWChar(start, static_cast<std::int32_t>(count));
}

} // namespace tavu
