#include "core/MessageFormatter.h"

#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"

#include <cstdint>
#include <string_view>

namespace orbx {

namespace {

// A width beyond this in a host's text is cut to it, so that no text can ask for an
// allocation of its own choosing.
constexpr std::size_t kMaxFieldWidth = 1000;

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool alternate = false;
    std::size_t width = 0;
    wchar_t letter = L'd';
};

// Parses "%", flags, width and an optional letter. Anything else gives a plain "%d".
Conversion parseConversion(std::wstring_view conv)
{
    Conversion c;
    std::size_t i = 1;  // past the '%'
    for (; i < conv.size(); ++i) {
        wchar_t ch = conv[i];
        if (ch == L'-') c.leftAlign = true;
        else if (ch == L'0') c.zeroPad = true;
        else if (ch == L'+') c.plusSign = true;
        else if (ch == L' ') c.spaceSign = true;
        else if (ch == L'#') c.alternate = true;
        else break;
    }
    for (; i < conv.size() && conv[i] >= L'0' && conv[i] <= L'9'; ++i) {
        c.width = c.width * 10 + std::size_t(conv[i] - L'0');
        if (c.width > kMaxFieldWidth)
            c.width = kMaxFieldWidth;
    }
    if (i < conv.size()) {
        wchar_t letter = conv[i];
        if (i + 1 == conv.size() && (letter == L'd' || letter == L'x' || letter == L'X' || letter == L's'))
            c.letter = letter;
        else
            return Conversion{};
    }
    return c;
}

void pad(std::wstring& out, std::size_t count, wchar_t fill)
{
    out.append(count, fill);
}

void appendField(std::wstring& out, const Conversion& c, std::wstring_view prefix, std::wstring_view body)
{
    std::size_t length = prefix.size() + body.size();
    std::size_t fill = c.width > length ? c.width - length : 0;
    if (c.leftAlign) {
        out.append(prefix);
        out.append(body);
        pad(out, fill, L' ');
    } else if (c.zeroPad && c.letter != L's') {
        out.append(prefix);
        pad(out, fill, L'0');
        out.append(body);
    } else {
        pad(out, fill, L' ');
        out.append(prefix);
        out.append(body);
    }
}

void appendNumber(std::wstring& out, const Conversion& c, std::uint32_t value)
{
    wchar_t digits[16];
    wchar_t* end = digits + 16;
    wchar_t* p = end;
    std::wstring_view prefix;
    if (c.letter == L'x' || c.letter == L'X') {
        const wchar_t* set = c.letter == L'x' ? L"0123456789abcdef" : L"0123456789ABCDEF";
        std::uint32_t v = value;
        do { *--p = set[v & 15u]; v >>= 4; } while (v);
        if (c.alternate && value)
            prefix = c.letter == L'x' ? L"0x" : L"0X";
    } else {
        auto s = static_cast<std::int32_t>(value);
        std::uint32_t v = s < 0 ? 0u - value : value;
        do { *--p = wchar_t(L'0' + v % 10); v /= 10; } while (v);
        if (s < 0) prefix = L"-";
        else if (c.plusSign) prefix = L"+";
        else if (c.spaceSign) prefix = L" ";
    }
    appendField(out, c, prefix, std::wstring_view(p, std::size_t(end - p)));
}

void appendValue(std::wstring& out, std::wstring_view conv, IProperties* parameters, std::int32_t index)
{
    Conversion c = parseConversion(conv);
    std::uint32_t value = parameters->GetPropertyValue(index);
    if (c.letter == L's') {
        if (parameters->GetPropertyType(index) == static_cast<std::int32_t>(PropertyType::Interface)) {
            auto* object = reinterpret_cast<IInterface*>(static_cast<std::uintptr_t>(value));
            Ref<IString> s = queryAs<IString>(object, iid::String);
            if (s || !object) {
                const wchar_t* w = s ? s->GetW() : L"";
                appendField(out, c, {}, w ? std::wstring_view(w) : std::wstring_view());
                return;
            }
        }
        c.letter = L'd';
    }
    appendNumber(out, c, value);
}

} // namespace

std::wstring FillMessagePlaceholders(const wchar_t* text, IProperties* parameters)
{
    std::wstring current = text ? text : L"";
    if (!parameters)
        return current;
    for (std::int32_t i = 0; i < parameters->GetPropertyCount(); ++i) {
        Ref<IString> name = Ref<IString>::adopt(parameters->GetPropertyName(i));
        const wchar_t* w = name ? name->GetW() : nullptr;
        if (!w || w[0] != L'%' || !w[1])
            continue;
        std::wstring_view key(w + 1);
        std::wstring output;
        output.reserve(current.size());
        std::size_t scan = 0;
        for (;;) {
            std::size_t found = current.find(key, scan);
            if (found == std::wstring::npos)
                break;
            std::size_t percent = found;
            while (current[percent] != L'%' && percent > scan)
                --percent;
            if (current[percent] != L'%')
                break;
            // The conversion ends at the first '_' after the '%', which a key of the usual
            // form ("_DT%") supplies itself.
            std::size_t underscore = current.find(L'_', percent);
            if (underscore == std::wstring::npos || underscore > found)
                underscore = found;
            std::wstring_view conv(current.data() + percent, underscore - percent);
            output.append(current, scan, percent - scan);
            appendValue(output, conv, parameters, i);
            scan = found + key.size();
        }
        output.append(current, scan, std::wstring::npos);
        current.swap(output);
    }
    return current;
}

} // namespace orbx
