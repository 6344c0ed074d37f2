#pragma once
// Reads a whole text file (or stream) into memory and decodes it: a byte-order mark of
// UTF-8, UTF-16 or UTF-32 (either byte order) decides the encoding and is dropped; without
// one, the encoding the caller names applies. Marks of encodings this reader cannot decode
// (UTF-7, UTF-1, UTF-EBCDIC, SCSU, BOCU-1, GB 18030) are treated as no mark: nothing is
// skipped and the caller's encoding applies. Meant for configuration and sheet files.
#include "tavu/CObject.h"
#include "tavu/CStringLineTokenizerEnum.h"
#include "tavu/ITextFileReader.h"
#include "tavu/TextEncoding.h"

#include <cstdint>

namespace tavu {

class IInStream;
class IURI;

class CTextFileReader : public CObject, public virtual ITextFileReader {
public:
    // Opens the URI through the process-wide stream manager, letting others read and write
    // the file meanwhile. Errors of opening and reading leave the constructor unchanged.
    CTextFileReader(const IURI& uri, TextEncoding encoding);
    // Reads the rest of source, which the reader keeps for its life.
    CTextFileReader(const P<IInStream>& source, TextEncoding encoding);

    // The mark that the first count (0 to 4) bytes begin with.
    static ByteOrderMark detectByteOrderMark(const void* bytes, std::int32_t count);

    bool hasMoreLines() override;
    void reset() override;
    String readLine() override;
    String readAll() override;
    std::int32_t getLineCount() override;
    String getText() override;

private:
    void load(TextEncoding encoding);

    String text_;
    P<IInStream> source_;
    P<CStringLineTokenizerEnum> lines_;
};

} // namespace tavu
