#pragma once
// The printf-style formatter of the library. The values are pushed one at a time, each into
// the next field of the format; the type of a value comes from the push, not from the format,
// so length modifiers are accepted and ignored and integers are always 64 bits wide. Integers
// are converted here; floating-point values print in the "C" conventions whatever the process
// locale. Errors are CInvalidArgError with the whole format in their text.
//
//     CStringFormat f(String("%s%08X%s"));
//     f << prefix;
//     f.addInt32(counter);
//     f << suffix;
//     String name = f.str();
//
// A formatter makes one text; it is used by one thread at a time.
#include "tavu/CObject.h"
#include "tavu/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavu {

class CStringFormat : public CObject {
public:
    // Copies the literal text up to the first field into the result; format errors up to
    // that field are thrown here.
    explicit CStringFormat(const String& format);

    // A 64-bit integer; isSigned says whether its bits are a signed value. Into a star
    // width or precision it sets that number (a negative one as 0).
    CStringFormat& doInt(std::uint64_t value, bool isSigned);
    CStringFormat& doDouble(double value);
    CStringFormat& doChar(std::uint32_t code);
    CStringFormat& doString(const String& value);

    CStringFormat& addInt32(std::int32_t value) { return doInt(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), true); }
    CStringFormat& operator<<(const String& value) { return doString(value); }
    String str() const { return toString(); }

    // The finished text. Throws CInvalidObjectStateError while a field still waits for its
    // value, and after a format error.
    String toString() const override;

private:
    // A field's conversion text holds "%" and at most this many flag characters.
    static constexpr std::size_t MaxFlagCharacters = 5;

    enum class FieldKind { None, Integer, Float, Char, String };

    struct Field {
        FieldKind kind = FieldKind::None;
        wchar_t conversion = 0;
        bool widthPending = false;
        bool precisionPending = false;
        std::int32_t width = -1;
        std::int32_t precision = -1;
        bool zero = false;
        bool minus = false;
        bool hash = false;
        bool plus = false;
        bool space = false;
        // "%" and the flag characters as written: the start of the run-time conversion.
        char conversionText[1 + MaxFlagCharacters] = {'%'};
        std::size_t conversionLength = 1;
    };

    void goToNextFormatField();
    void formatInteger(std::uint64_t value, bool isSigned);
    void formatChar(std::uint32_t code);
    void appendString(const String& value);
    // "%", at most five flags, "0", width, point, precision, letter and the terminator.
    struct ConversionText {
        char text[32];
    };
    // The field's conversion for formatCLocale, completed with width, precision and letter.
    void completeConversion(char letter, ConversionText& out) const;
    char* workBuffer(std::size_t size);
    void appendNarrow(const char* text, std::size_t length);
    bool isDone() const { return position_ == Done; }
    [[noreturn]] void fail(const char* description, const char* method) const;
    void checkNotPending(const char* method) const;
    void setPendingNumber(std::uint64_t value);

    static constexpr std::size_t Done = static_cast<std::size_t>(-1);

    String format_;
    // The format as UTF-16 up to its end; every character of the field syntax is ASCII.
    String wideFormat_;
    const wchar_t* text_ = nullptr;
    std::size_t textLength_ = 0;
    // Index of the next character to parse in text_, or Done.
    std::size_t position_ = 0;
    std::wstring result_;
    Field field_;
    std::vector<char> work_;
};

} // namespace tavu
