#pragma once
// One chunk-file stream over a file cut into numbered parts, so that a file can outgrow the
// largest file its volume allows. Part 0 is the file itself, part n (n >= 1) the name with
// "-%03d" appended (-001 ... -999, -1000). Every part but the last is full (part size bytes);
// a write that reaches the end of a part goes on in the next one, made when it is first
// needed.
//
//     auto* s = new CMultiPartWinFileStream(name, 4294967295ull, GENERIC_READ | GENERIC_WRITE,
//                                           FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
//                                           FILE_ATTRIBUTE_NORMAL, nullptr);
//     s->write(data, n);     // part files appear as the data passes each part size
//     s->release();
//
// Failures throw CMultiPartWinFileStreamException (codes below); a part's own file
// operations throw chf::CStreamError. No lock: one thread at a time.
#include "chf/CBaseStream.h"

#include <cstdint>
#include <string>
#include <vector>

struct _SECURITY_ATTRIBUTES;

namespace chf {
class CWinFileStream;
}

namespace orbx {

class CMultiPartWinFileStream : public chf::CBaseStream {
public:
    enum : std::int32_t {
        ErrorGetPosition = 0,
        ErrorPartSize = 1,   // a part's size cannot be read while the parts are opened
        ErrorSeek = 2,
        ErrorNoRoom = 3,     // a write finds no room left in the part at the position
        ErrorReadPastEnd = 4,  // a read would end beyond the end of the stream
        ErrorShrink = 5,     // shrinkTo larger than the stream
        ErrorGrow = 6,       // growTo smaller than the stream
        ErrorOpenPart = 7,   // a part file cannot be opened or created
    };

    // The part size of a file that is never split.
    static constexpr std::uint64_t kNotSplit = ~std::uint64_t(0);

    // Opens or creates the parts at once with the CreateFileW arguments, which are kept for
    // every part opened or created later. With read access: create-new, create-always and
    // open-always (part 0 missing) start one empty part; open-existing opens part 0 and then
    // every consecutive part that exists (a part held by someone else fails with 7); the
    // stream's size is the sum of theirs. Without read access one part is made with the
    // disposition and the size is 0. Throws the exception object when a part cannot be
    // opened, never a bare code.
    CMultiPartWinFileStream(const wchar_t* baseName, std::uint64_t partSize, unsigned long access,
                            unsigned long shareMode, _SECURITY_ATTRIBUTES* security, unsigned long creation,
                            unsigned long flagsAndAttributes, void* templateFile);

    std::int64_t tell() override;
    std::int64_t size() override;
    void seek(std::int64_t position) override;
    // Goes on into the next part at a part's end, creating it when it does not exist yet.
    void write(const void* source, std::int32_t length) override;
    // Fails with 4, before any byte moves, when the read would pass the end of the stream.
    void read(void* target, std::int32_t length) override;
    // Parts wholly behind the new size are closed and their files deleted; a new size on the
    // first byte of a part deletes that part too.
    void shrinkTo(std::int64_t newSize) override;
    // Fills each part up to the part size before it starts the next.
    void growTo(std::int64_t newSize) override;
    // Throws the exception object with the code and GetLastError of this moment.
    [[noreturn]] void raiseError(chf::StreamErrorCode code) override;
    [[noreturn]] void fail(std::int32_t code);

    std::uint32_t GetPartCount() const { return std::uint32_t(parts_.size()); }
    // The index of the part that holds the position; beyond the last part's capacity, the
    // index of a part that does not exist yet.
    std::uint32_t PartIndexForPosition(std::uint64_t position);
    // Stream position of the part's first byte: the sizes of the parts before it.
    std::uint64_t SizeBeforePart(std::uint32_t index);
    // The part file's size.
    std::uint64_t GetPartSize(std::uint32_t index);
    std::wstring MakePartName(std::uint32_t index) const { return MakePartName(baseName_, index); }
    static std::wstring MakePartName(const std::wstring& baseName, std::uint32_t index);
    std::uint64_t GetMaximumPartSize() const { return partSize_; }
    const std::wstring& GetBaseName() const { return baseName_; }

    // Deletes the parts of baseName from index `first` on, up to the first that is missing.
    static void DeleteParts(const std::wstring& baseName, std::uint32_t first);
    // Puts the `count` parts of `from` in the place of those of `to` (each moved over the
    // one there, part 0 last), then deletes the parts of `to` beyond them. False, with the
    // Windows error left as the thread's, when a move fails: the parts already moved go back
    // to `from` and the old parts of `to` back in their place.
    static bool MovePartsOver(const std::wstring& from, const std::wstring& to, std::uint32_t count);

protected:
    ~CMultiPartWinFileStream() override;

private:
    struct Location {
        std::uint32_t index;
        std::uint64_t offset;  // inside that part
    };
    Location locate(std::uint64_t position) const;
    chf::CWinFileStream* openPart(std::uint32_t index, unsigned long creation);
    chf::CWinFileStream* partFor(std::uint32_t index);
    std::uint64_t partFileSize(std::uint32_t index);
    void deleteLastPart();

    std::wstring baseName_;
    std::vector<chf::CWinFileStream*> parts_;
    std::vector<std::uint64_t> partSizes_;  // the part files' sizes, kept as they change
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t partSize_;
    unsigned long access_;
    unsigned long shareMode_;
    _SECURITY_ATTRIBUTES* security_;
    unsigned long creation_;
    unsigned long flagsAndAttributes_;
    void* templateFile_;
};

} // namespace orbx
