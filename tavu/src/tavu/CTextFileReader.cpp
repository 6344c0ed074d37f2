#include "tavu/CTextFileReader.h"

#include "tavu/CException.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IStreamManager.h"
#include "tavu/IURI.h"
#include "tavu/stringConv.h"

#include <cstring>
#include <string>

namespace tavu {

namespace {

constexpr std::int32_t CopyBufferSize = 1024;
constexpr std::int32_t MaxMarkBytes = 4;

std::int32_t markLength(ByteOrderMark mark)
{
    switch (mark) {
    case ByteOrderMark::UTF8: return 3;
    case ByteOrderMark::UTF16BigEndian:
    case ByteOrderMark::UTF16LittleEndian: return 2;
    case ByteOrderMark::UTF32BigEndian:
    case ByteOrderMark::UTF32LittleEndian: return 4;
    default: return 0;
    }
}

bool isUtf7MarkEnd(std::uint8_t b) { return b == 0x38 || b == 0x39 || b == 0x2B || b == 0x2F; }

// The text's units are swapped in place (the buffer is the reader's own copy of the file).
template <class Unit> void swapUnits(std::uint8_t* data, std::int32_t byteCount)
{
    const std::size_t count = static_cast<std::size_t>(byteCount) / sizeof(Unit);
    for (std::size_t i = 0; i < count; ++i) {
        Unit unit;
        std::memcpy(&unit, data + i * sizeof(Unit), sizeof(Unit));
        unit = static_cast<Unit>(__builtin_bswap32(static_cast<std::uint32_t>(unit)) >> (32 - 8 * sizeof(Unit)));
        std::memcpy(data + i * sizeof(Unit), &unit, sizeof(Unit));
    }
}

String decodeUtf16(std::uint8_t* data, std::int32_t byteCount, bool swap)
{
    if (swap) swapUnits<std::uint16_t>(data, byteCount);
    return fromUTF16AsWChar(data, byteCount & ~1);
}

// The data starts at a multiple of 4 bytes into the buffer, so it can be read as UTF-32 units.
String decodeUtf32(std::uint8_t* data, std::int32_t byteCount, bool swap)
{
    if (swap) swapUnits<std::uint32_t>(data, byteCount);
    String wide = toWChar(fromUTF32(reinterpret_cast<const std::uint32_t*>(data), byteCount / 4));
    return fromWChar(wideText(wide), -1);
}

String decode(std::uint8_t* data, std::int32_t byteCount, TextEncoding encoding)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    switch (encoding) {
    case TextEncoding::Latin1: return fromLatin1(bytes, byteCount);
    case TextEncoding::UTF8: return fromUTF8AsWChar(data, byteCount);
    case TextEncoding::UTF16: return decodeUtf16(data, byteCount, false);
    case TextEncoding::UTF32: return decodeUtf32(data, byteCount, false);
    default: return fromCodePage(bytes, byteCount);
    }
}

} // namespace

CTextFileReader::CTextFileReader(const IURI& uri, TextEncoding encoding)
    : source_(getStreamManager()->openInStream(uri, ShareMode::ReadWrite))
{
    load(encoding);
}

CTextFileReader::CTextFileReader(const P<IInStream>& source, TextEncoding encoding) : source_(source)
{
    load(encoding);
}

void CTextFileReader::load(TextEncoding encoding)
{
    P<CMemoryIOStream> memory = P<CMemoryIOStream>::adopt(new CMemoryIOStream);
    memory->copyFrom(source_.get(), nullptr, CopyBufferSize, nullptr);
    P<IMemoryBlock> block = memory->getMemoryBlock();
    const std::int32_t size = static_cast<std::int32_t>(memory->getSize());
    std::uint8_t nothing = 0;
    std::uint8_t* data = size > 0 ? block->getData() : &nothing;

    const ByteOrderMark mark = detectByteOrderMark(data, size < MaxMarkBytes ? size : MaxMarkBytes);
    const std::int32_t skip = markLength(mark);
    std::uint8_t* rest = data + skip;
    const std::int32_t restSize = size - skip;
    switch (mark) {
    case ByteOrderMark::UTF8: text_ = fromUTF8AsWChar(rest, restSize); break;
    case ByteOrderMark::UTF16BigEndian: text_ = decodeUtf16(rest, restSize, true); break;
    case ByteOrderMark::UTF16LittleEndian: text_ = decodeUtf16(rest, restSize, false); break;
    case ByteOrderMark::UTF32BigEndian: text_ = decodeUtf32(rest, restSize, true); break;
    case ByteOrderMark::UTF32LittleEndian: text_ = decodeUtf32(rest, restSize, false); break;
    default: text_ = decode(data, size, encoding); break;
    }
    lines_ = P<CStringLineTokenizerEnum>::adopt(new CStringLineTokenizerEnum(text_));
}

ByteOrderMark CTextFileReader::detectByteOrderMark(const void* bytes, std::int32_t count)
{
    std::uint8_t b[MaxMarkBytes] = {0, 0, 0, 0};
    if (count > MaxMarkBytes) count = MaxMarkBytes;
    if (count > 0) std::memcpy(b, bytes, static_cast<std::size_t>(count));

    if (count == 4) {
        switch (b[0]) {
        case 0x00:
            return b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF ? ByteOrderMark::UTF32BigEndian : ByteOrderMark::None;
        case 0xFF:
            if (b[1] != 0xFE) return ByteOrderMark::None;
            return b[2] == 0x00 && b[3] == 0x00 ? ByteOrderMark::UTF32LittleEndian : ByteOrderMark::UTF16LittleEndian;
        case 0xDD:
            return b[1] == 0x73 && b[2] == 0x66 && b[3] == 0x73 ? ByteOrderMark::UTFEBCDIC : ByteOrderMark::None;
        case 0x84:
            return b[1] == 0x31 && b[2] == 0x95 && b[3] == 0x33 ? ByteOrderMark::GB18030 : ByteOrderMark::None;
        case 0x2B:
            // "+/" alone is ordinary text; only the whole mark "+/v" and one of 8 9 + / counts.
            return b[1] == 0x2F && b[2] == 0x76 && isUtf7MarkEnd(b[3]) ? ByteOrderMark::UTF7 : ByteOrderMark::None;
        default: break;
        }
    }
    if (count >= 3) {
        if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return ByteOrderMark::UTF8;
        if (b[0] == 0xF7 && b[1] == 0x64 && b[2] == 0x4C) return ByteOrderMark::UTF1;
        if (b[0] == 0x0E && b[1] == 0xFE && b[2] == 0xFF) return ByteOrderMark::SCSU;
    }
    if (count < 2) return ByteOrderMark::None;
    if (b[0] == 0xFE && b[1] == 0xFF) return ByteOrderMark::UTF16BigEndian;
    if (b[0] == 0xFF && b[1] == 0xFE) return ByteOrderMark::UTF16LittleEndian;
    if (b[0] == 0xFB && b[1] == 0xEE) return ByteOrderMark::BOCU1;
    return ByteOrderMark::None;
}

bool CTextFileReader::hasMoreLines() { return lines_->hasMoreElements(); }

void CTextFileReader::reset() { lines_->rewind(); }

String CTextFileReader::readLine()
{
    if (!lines_->hasMoreElements()) throw CException(String("Error readline. No more lines to read"), String(""));
    return lines_->nextElement();
}

String CTextFileReader::readAll()
{
    std::wstring result;
    while (lines_->hasMoreElements()) {
        String line = toWChar(lines_->nextElement());
        if (!result.empty()) result += L'\n';
        result.append(wideText(line), static_cast<std::size_t>(line.byteLength() / 2));
    }
    return fromWChar(result.data(), static_cast<std::int32_t>(result.size()));
}

std::int32_t CTextFileReader::getLineCount() { return lines_->countElements(); }

String CTextFileReader::getText() { return text_; }

} // namespace tavu
