#pragma once
// Memory holders that the drivers feed parsers from. Bytes given to a parser by pointer and
// length end right before an inaccessible page, so that a read past their end crashes instead
// of reading a neighbour's heap silently.
#include "Mutator.h"

#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace fuzz {

class GuardedBytes {
public:
    GuardedBytes();
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // The bytes, placed so that their last byte is the last accessible one; inputs larger
    // than the guarded area are refused (false).
    bool place(const Bytes& bytes, const std::uint8_t*& data);

private:
    std::uint8_t* base_ = nullptr;
};

// A file in the prefix's temporary folder that each input is written to, for the parsers that
// take a file; one per driver and process, removed at the end of the program.
class InputFile {
public:
    explicit InputFile(const wchar_t* extension);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::wstring& path() const { return path_; }
    // Replaces the file's contents with the bytes.
    void write(const Bytes& bytes);

private:
    std::wstring path_;
};

class BytesReadStream final : public orbx::CInterface_Impl<orbx::IReadStream, orbx::iid::ReadStream> {
public:
    explicit BytesReadStream(const Bytes& bytes) : bytes_(bytes) {}

    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        std::uint64_t n = std::min<std::uint64_t>(length, bytes_.size() - position_);
        if (n) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<std::uint32_t>(n);
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return position_ >= bytes_.size(); }
    bool HasFailed() override { return false; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override
    {
        return length <= bytes_.size() - position_ && Read(buffer, length) == length;
    }
    bool Skip(std::uint32_t length) override
    {
        if (length > bytes_.size() - position_) return false;
        position_ += length;
        return true;
    }
    std::uint64_t GetSize() override { return bytes_.size(); }
    bool Rewind() override
    {
        position_ = 0;
        return true;
    }
    bool IsReadable() override { return true; }

private:
    const Bytes& bytes_;
    std::uint64_t position_ = 0;
};

// The library's manager, made once for the program.
orbx::IManager* manager();

} // namespace fuzz
