/*
 * Makes a row of part files look like one continuous stream. locate turns a stream position into a
 * part and an offset, partFor supplies the stream to write or grow (making the next file when
 * needed), and read, write, growTo and shrinkTo then work part by part. They share parts_ and
 * partSizes_, which run index for index, and size_, the stream's length. Whatever changes a part
 * must update these as well, because locate relies on them and does not ask the files. The static
 * functions work on file names alone, without a stream object.
 */
#include "format/CMultiPartWinFileStream.h"

#include "chf/CWinFileStream.h"
#include "core/FilePathFunctions.h"
#include "format/CMultiPartWinFileStreamException.h"

#include <algorithm>
#include <cwchar>

namespace orbx {

namespace {

constexpr DWORD kSharingViolation = ERROR_SHARING_VIOLATION;  // 32

std::uint64_t fileSize(chf::CWinFileStream* part)
{
    return std::uint64_t(part->size());
}

} // namespace

std::wstring CMultiPartWinFileStream::MakePartName(const std::wstring& baseName, std::uint32_t index)
{
    // Index 7 gives "-007" and 1000 gives "-1000". The largest index needs 11 characters and the
    // terminator, so 16 are enough.
    if (index == 0)
        return baseName;
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L"-%03u", unsigned(index));
    return baseName + suffix;
}

// The security and template arguments are kept as plain pointers and used again whenever a later
// write or growth makes a part, so what they refer to must outlive the stream. A part size of 0
// becomes kNotSplit, which also keeps locate from dividing by zero.
CMultiPartWinFileStream::CMultiPartWinFileStream(const wchar_t* baseName, std::uint64_t partSize,
                                                 unsigned long access, unsigned long shareMode,
                                                 _SECURITY_ATTRIBUTES* security, unsigned long creation,
                                                 unsigned long flagsAndAttributes, void* templateFile)
    : baseName_(baseName ? baseName : L""), partSize_(partSize ? partSize : kNotSplit), access_(access),
      shareMode_(shareMode), security_(security), creation_(creation), flagsAndAttributes_(flagsAndAttributes),
      templateFile_(templateFile)
{
    // The destructor does not run for an object whose constructor throws, so the parts opened so
    // far are released in the handler below.
    try {
        if (!(access & GENERIC_READ)) {
            parts_.push_back(openPart(0, creation));
            partSizes_.push_back(0);
            return;
        }
        switch (creation) {
        case CREATE_NEW:
        case CREATE_ALWAYS:
            parts_.push_back(openPart(0, creation));
            partSizes_.push_back(0);
            return;
        case OPEN_ALWAYS:
            // Only a missing part 0 starts a new stream here. When it exists, control goes on to
            // the open-existing path, which also collects the later parts and their sizes.
            if (LongPathGetFileAttributes(baseName_.c_str()) == INVALID_FILE_ATTRIBUTES) {
                parts_.push_back(openPart(0, OPEN_ALWAYS));
                partSizes_.push_back(0);
                return;
            }
            break;
        case TRUNCATE_EXISTING:
            // Part 0 is taken as it stands (made when missing) but counted empty; the library
            // never opens a part stream this way.
            parts_.push_back(openPart(0, OPEN_ALWAYS));
            partSizes_.push_back(0);
            return;
        default:
            break;
        }
        parts_.push_back(openPart(0, OPEN_EXISTING));
        partSizes_.push_back(partFileSize(0));
        size_ = partSizes_[0];
        if (partSize_ == kNotSplit)
            return;
        // The search follows the numbers without a gap: with -001 and -003 present but no -002,
        // the stream ends after -001.
        for (std::uint32_t n = 1;; ++n) {
            const std::wstring name = MakePartName(n);
            HANDLE file = LongPathCreateFile(name.c_str(), access_, shareMode_, security_, OPEN_EXISTING,
                                             flagsAndAttributes_, templateFile_);
            if (file == INVALID_HANDLE_VALUE) {
                // A part that someone else holds cannot be left out: the stream would be short.
                if (GetLastError() == kSharingViolation)
                    fail(ErrorOpenPart);
                break;
            }
            parts_.push_back(new chf::CWinFileStream(file, true));
            partSizes_.push_back(partFileSize(n));
            size_ += partSizes_[n];
        }
    } catch (...) {
        for (chf::CWinFileStream* part : parts_)
            part->release();
        parts_.clear();
        throw;
    }
}

CMultiPartWinFileStream::~CMultiPartWinFileStream()
{
    for (chf::CWinFileStream* part : parts_)
        part->release();
}

chf::CWinFileStream* CMultiPartWinFileStream::openPart(std::uint32_t index, unsigned long creation)
{
    const std::wstring name = MakePartName(index);
    HANDLE file = LongPathCreateFile(name.c_str(), access_, shareMode_, security_, creation, flagsAndAttributes_,
                                     templateFile_);
    if (file == INVALID_HANDLE_VALUE)
        fail(ErrorOpenPart);
    return new chf::CWinFileStream(file, true);
}

std::uint64_t CMultiPartWinFileStream::partFileSize(std::uint32_t index)
{
    // The part must already be in parts_. A chf::CStreamError from it leaves here as this stream's
    // own exception.
    try {
        return fileSize(parts_[index]);
    } catch (const chf::CStreamError&) {
        fail(ErrorPartSize);
    }
}

// The part at index, opened or created (the next one only) with the stored arguments.
chf::CWinFileStream* CMultiPartWinFileStream::partFor(std::uint32_t index)
{
    if (index < parts_.size())
        return parts_[index];
    // Parts are added strictly one after another, since an index in parts_ is also the number in
    // the file name.
    if (index != parts_.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        fail(ErrorOpenPart);
    }
    // A new part starts empty whatever the disposition of the stream: a file of that name left
    // by a longer stream would otherwise lend its old bytes to this one. Create-new keeps
    // its refusal to replace a file.
    parts_.push_back(nullptr);
    // The slot exists before the file is opened, so a vector that cannot grow throws while there
    // is no new stream to lose. On failure the null slot must go again, because the destructor
    // calls release on each entry.
    try {
        parts_.back() = openPart(index, creation_ == CREATE_NEW ? CREATE_NEW : CREATE_ALWAYS);
    } catch (...) {
        parts_.pop_back();
        throw;
    }
    partSizes_.push_back(0);
    return parts_.back();
}

// Walks the recorded sizes instead of dividing by the part size, so parts cut at another size are
// still found. With part size 100 and parts of 100, 100 and 30, position 130 gives part 1, offset
// 30. With only the two full parts, position 200 gives part 2, offset 0, which does not exist yet.
// With a single part of 150, position 260 lies 110 behind its end and gives part 2, offset 10.
CMultiPartWinFileStream::Location CMultiPartWinFileStream::locate(std::uint64_t position) const
{
    std::uint32_t index = 0;
    // There is at least one part at all times: the constructor makes or opens part 0 and shrinkTo
    // never deletes it. Without it this subtraction would wrap.
    const std::uint32_t last = std::uint32_t(parts_.size()) - 1;
    while (index < last && position >= partSizes_[index]) {
        position -= partSizes_[index];
        ++index;
    }
    // Beyond the last part's bytes, positions fall into the parts that follow it. A last part
    // larger than the part size (a file split under another volume's limit) keeps its bytes.
    if (index == last && partSize_ != kNotSplit && position >= partSizes_[last]) {
        if (partSizes_[last] > partSize_) {
            position -= partSizes_[last];
            index += 1 + std::uint32_t(position / partSize_);
        } else {
            index += std::uint32_t(position / partSize_);
        }
        position %= partSize_;
    }
    return {index, position};
}

std::uint32_t CMultiPartWinFileStream::PartIndexForPosition(std::uint64_t position)
{
    return locate(position).index;
}

std::uint64_t CMultiPartWinFileStream::SizeBeforePart(std::uint32_t index)
{
    // An index past the last part gives the sum of all parts.
    std::uint64_t before = 0;
    for (std::uint32_t i = 0; i < index && i < partSizes_.size(); ++i)
        before += partSizes_[i];
    return before;
}

std::uint64_t CMultiPartWinFileStream::GetPartSize(std::uint32_t index)
{
    return index < partSizes_.size() ? partSizes_[index] : 0;
}

std::int64_t CMultiPartWinFileStream::tell()
{
    return std::int64_t(position_);
}

std::int64_t CMultiPartWinFileStream::size()
{
    return std::int64_t(size_);
}

void CMultiPartWinFileStream::seek(std::int64_t position)
{
    if (position < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        fail(ErrorSeek);
    }
    // Each read or write places the part it reaches, so a seek only moves the position.
    position_ = std::uint64_t(position);
}

void CMultiPartWinFileStream::read(void* target, std::int32_t length)
{
    // The whole range is tested before the first byte is copied. Even a read of 0 bytes fails when
    // the position lies behind the end, whereas a write of 0 bytes there does nothing.
    if (length < 0 || position_ + std::uint64_t(length) > size_) {
        SetLastError(ERROR_HANDLE_EOF);
        fail(ErrorReadPastEnd);
    }
    auto* out = static_cast<unsigned char*>(target);
    std::uint64_t left = std::uint64_t(length);
    while (left) {
        // Located anew on each turn because position_ has moved. With parts of 100, reading 20
        // bytes at 90 takes 10 from part 0 at offset 90, then 10 from part 1 at offset 0.
        const Location at = locate(position_);
        if (at.index >= parts_.size()) {
            SetLastError(ERROR_HANDLE_EOF);
            fail(ErrorReadPastEnd);
        }
        chf::CWinFileStream* part = parts_[at.index];
        const std::uint64_t held = partSizes_[at.index] > at.offset ? partSizes_[at.index] - at.offset : 0;
        const std::uint64_t n = std::min(held, left);
        // A turn that moves no bytes would repeat for ever, so it ends in an error.
        if (!n) {
            SetLastError(ERROR_HANDLE_EOF);
            fail(ErrorReadPastEnd);
        }
        part->seek(std::int64_t(at.offset));
        part->read(out, std::int32_t(n));
        out += n;
        left -= n;
        position_ += n;
    }
}

void CMultiPartWinFileStream::write(const void* source, std::int32_t length)
{
    if (length < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        fail(ErrorNoRoom);
    }
    // A write behind the end fills the gap first, so that every part before the one
    // written stays full.
    if (length && position_ > size_)
        growTo(std::int64_t(position_));
    auto* in = static_cast<const unsigned char*>(source);
    std::uint64_t left = std::uint64_t(length);
    while (left) {
        const Location at = locate(position_);
        // Must come before partSizes_ is indexed below, since a new part gets its size entry in
        // this call.
        chf::CWinFileStream* part = partFor(at.index);
        // With part size 100 and one part of 90 bytes, writing 25 bytes at 90 finds room for 10,
        // then makes part 1 for the other 15. The stream is then 115 bytes long.
        const std::uint64_t room = partSize_ > at.offset ? partSize_ - at.offset : 0;
        if (!room) {
            SetLastError(ERROR_DISK_FULL);
            fail(ErrorNoRoom);
        }
        const std::uint64_t n = std::min(room, left);
        part->seek(std::int64_t(at.offset));
        part->write(in, std::int32_t(n));
        // Overwriting bytes in the middle of a part must not lower its recorded size, hence the
        // maximum. The records change only after the part's write has returned, so they do not
        // count a piece that threw.
        partSizes_[at.index] = std::max(partSizes_[at.index], at.offset + n);
        in += n;
        left -= n;
        position_ += n;
        size_ = std::max(size_, position_);
    }
}

void CMultiPartWinFileStream::deleteLastPart()
{
    // The number is taken before the entry is removed, as the file name depends on it. The stream
    // is released before the deletion because Windows refuses to delete a file held open without
    // delete sharing. size_ is left to the caller.
    const std::uint32_t index = std::uint32_t(parts_.size()) - 1;
    parts_.back()->release();
    parts_.pop_back();
    partSizes_.pop_back();
    LongPathDeleteFile(MakePartName(index).c_str());
}

void CMultiPartWinFileStream::shrinkTo(std::int64_t newSize)
{
    if (newSize < 0 || std::uint64_t(newSize) > size_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        fail(ErrorShrink);
    }
    const std::uint64_t target = std::uint64_t(newSize);
    if (position_ > target)
        position_ = target;
    if (partSize_ == kNotSplit) {
        parts_[0]->shrinkTo(newSize);
        partSizes_[0] = target;
        size_ = target;
        return;
    }
    // With parts of 100, 100 and 30, a target of 150 deletes part 2 and cuts part 1 to 50. A
    // target of 100 lands on part 1, offset 0, so part 1 goes too and part 0 stays full. A target
    // of 0 keeps part 0 as an empty file.
    const Location at = locate(target);
    while (parts_.size() > std::size_t(at.index) + 1)
        deleteLastPart();
    if (at.index < parts_.size()) {
        if (at.offset == 0 && at.index != 0) {
            deleteLastPart();
        } else {
            parts_[at.index]->shrinkTo(std::int64_t(at.offset));
            partSizes_[at.index] = at.offset;
        }
    }
    size_ = target;
}

void CMultiPartWinFileStream::growTo(std::int64_t newSize)
{
    if (newSize < 0 || std::uint64_t(newSize) < size_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        fail(ErrorGrow);
    }
    const std::uint64_t target = std::uint64_t(newSize);
    if (partSize_ == kNotSplit) {
        parts_[0]->growTo(newSize);
        partSizes_[0] = target;
        size_ = target;
        return;
    }
    // Each turn fills the part at the current end. With part size 100 and parts of 100 and 30,
    // growing to 250 adds 70 to part 1, then 50 to a new part 2.
    while (size_ < target) {
        const Location end = locate(size_);
        chf::CWinFileStream* part = partFor(end.index);
        const std::uint64_t held = partSizes_[end.index];
        const std::uint64_t room = partSize_ > held ? partSize_ - held : 0;
        const std::uint64_t step = std::min(room, target - size_);
        if (!step) {
            SetLastError(ERROR_DISK_FULL);
            fail(ErrorGrow);
        }
        part->growTo(std::int64_t(held + step));
        partSizes_[end.index] = held + step;
        size_ += step;
    }
}

void CMultiPartWinFileStream::raiseError(chf::StreamErrorCode code)
{
    fail(std::int32_t(code));
}

// Takes the thread's last error as it stands, so a caller that detects a fault itself must call
// SetLastError just before, and no other Windows call may come between.
void CMultiPartWinFileStream::fail(std::int32_t code)
{
    throw CMultiPartWinFileStreamException(GetLastError(), code);
}

void CMultiPartWinFileStream::DeleteParts(const std::wstring& baseName, std::uint32_t first)
{
    // The number goes up whether or not a deletion worked, so a file that cannot be deleted does
    // not hold up the loop.
    for (std::uint32_t n = first;; ++n) {
        const std::wstring name = MakePartName(baseName, n);
        if (LongPathGetFileAttributes(name.c_str()) == INVALID_FILE_ATTRIBUTES)
            return;
        LongPathDeleteFile(name.c_str());
    }
}

bool CMultiPartWinFileStream::MovePartsOver(const std::wstring& from, const std::wstring& to, std::uint32_t count)
{
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so both names must be on the
    // same one.
    const auto move = [](const std::wstring& source, const std::wstring& target) {
        return MoveFileExW(ToLongPath(source).c_str(), ToLongPath(target).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    };
    // Each old part steps aside under this name before the new one takes its place, so that a
    // failed move can put the old file back whole.
    const auto aside = [&to](std::uint32_t n) { return MakePartName(to, n) + L".old"; };
    std::vector<bool> keptAside(count, false);
    // Part 0 last: until it moves, the old file still names its old size and a reader
    // refuses the mixture rather than reading it.
    std::uint32_t n = count;
    DWORD error = ERROR_SUCCESS;
    while (n-- > 0) {
        const std::wstring target = MakePartName(to, n);
        if (LongPathGetFileAttributes(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
            if (!move(target, aside(n))) {
                error = GetLastError();
                break;
            }
            keptAside[n] = true;
        }
        if (!move(MakePartName(from, n), target)) {
            // Saved at once, because the move back on the next line can change the thread's last
            // error.
            error = GetLastError();
            if (keptAside[n] && move(aside(n), target))
                keptAside[n] = false;
            break;
        }
    }
    if (error != ERROR_SUCCESS) {
        // Parts n + 1 to count - 1 are in place: give them back to `from` and the old ones
        // back to `to`.
        for (std::uint32_t k = n + 1; k < count; ++k) {
            const std::wstring target = MakePartName(to, k);
            move(target, MakePartName(from, k));
            if (keptAside[k])
                move(aside(k), target);
        }
        SetLastError(error);
        return false;
    }
    // The old parts are deleted only once all new ones are in place, since undoing a failed move
    // needs them.
    for (std::uint32_t k = 0; k < count; ++k)
        if (keptAside[k])
            LongPathDeleteFile(aside(k).c_str());
    // A count of 2 deletes from -002 on. A count of 0 starts at -001, so the file itself is kept.
    DeleteParts(to, std::max<std::uint32_t>(count, 1));
    return true;
}

} // namespace orbx
