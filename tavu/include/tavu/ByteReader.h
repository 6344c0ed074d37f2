#pragma once
// ByteReader: the one way the library reads bytes that come from outside it.
//
// Drive replies and sense data, TOC/PMA/ATIP/CD-Text, ISO 9660 and UDF structures, CUE
// sheets, the library's own image and project files and MPEG headers are all outside input:
// their lengths and offsets can be anything. Every parser of such bytes reads through a
// ByteReader (or a sub-reader of one) instead of indexing a raw buffer with an offset it
// computed itself.
//
// Contract:
// - A read that would pass the end reads nothing, returns 0 (or an empty reader) and sets the
//   failed flag. The flag is sticky: once set, every later read fails too, so a parser may
//   read a whole record and check `ok()` once at the end.
// - Absolute reads (`u16BEAt` ...) do not move the position; sequential reads (`readU16BE`
//   ...) read at the position and move it past what they read.
// - `readBoth16/32` read an ISO 9660 both-byte-order field (little-endian half first) and
//   fail when the halves disagree.
// - `sub(n)` hands out a reader over the next n bytes and moves past them; the parent's
//   position and flag do not depend on what the sub-reader does later.
// - `require(what)` turns a failure into a `CParseError` naming the record, for parsers
//   that report damage as an exception.
// The reader never owns its bytes: they must outlive it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tavu/CParseError.h"
#include "tavu/String.h"

namespace tavu {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

    size_t size() const { return size_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    bool ok() const { return ok_; }
    bool failed() const { return !ok_; }
    const uint8_t* data() const { return data_; }
    // Whether n bytes from offset lie inside the reader (never overflows).
    bool has(size_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }

    // --- absolute reads ---
    uint8_t u8At(size_t off) { return has(off, 1) && ok_ ? data_[off] : fail8(); }
    uint16_t u16LEAt(size_t off) {
        return check(off, 2) ? uint16_t(data_[off] | data_[off + 1] << 8) : 0;
    }
    uint16_t u16BEAt(size_t off) {
        return check(off, 2) ? uint16_t(data_[off] << 8 | data_[off + 1]) : 0;
    }
    uint32_t u24BEAt(size_t off) {
        return check(off, 3)
                   ? uint32_t(data_[off]) << 16 | uint32_t(data_[off + 1]) << 8 | data_[off + 2]
                   : 0;
    }
    uint32_t u32LEAt(size_t off) {
        return check(off, 4) ? uint32_t(data_[off]) | uint32_t(data_[off + 1]) << 8 |
                                   uint32_t(data_[off + 2]) << 16 | uint32_t(data_[off + 3]) << 24
                             : 0;
    }
    uint32_t u32BEAt(size_t off) {
        return check(off, 4) ? uint32_t(data_[off]) << 24 | uint32_t(data_[off + 1]) << 16 |
                                   uint32_t(data_[off + 2]) << 8 | uint32_t(data_[off + 3])
                             : 0;
    }
    uint64_t u64LEAt(size_t off) {
        if (!check(off, 8)) return 0;
        return uint64_t(u32LEAt(off)) | uint64_t(u32LEAt(off + 4)) << 32;
    }
    uint16_t both16At(size_t off) {
        if (!check(off, 4)) return 0;
        const uint16_t le = u16LEAt(off), be = u16BEAt(off + 2);
        return le == be ? le : uint16_t(fail8());
    }
    uint32_t both32At(size_t off) {
        if (!check(off, 8)) return 0;
        const uint32_t le = u32LEAt(off), be = u32BEAt(off + 4);
        return le == be ? le : fail8();
    }
    // Copies n bytes at off into out; on failure out is zero-filled.
    bool bytesAt(size_t off, void* out, size_t n) {
        if (!check(off, n)) {
            if (out && n) std::memset(out, 0, n);
            return false;
        }
        if (n) std::memcpy(out, data_ + off, n);
        return true;
    }
    // A reader over n bytes at off, independent of this one's position.
    ByteReader subAt(size_t off, size_t n) {
        if (!check(off, n)) return failedReader();
        return ByteReader(data_ + off, n);
    }

    // --- sequential reads ---
    uint8_t readU8() { return step(1) ? data_[pos_ - 1] : 0; }
    uint16_t readU16LE() { return step(2) ? u16LEAt(pos_ - 2) : 0; }
    uint16_t readU16BE() { return step(2) ? u16BEAt(pos_ - 2) : 0; }
    uint32_t readU24BE() { return step(3) ? u24BEAt(pos_ - 3) : 0; }
    uint32_t readU32LE() { return step(4) ? u32LEAt(pos_ - 4) : 0; }
    uint32_t readU32BE() { return step(4) ? u32BEAt(pos_ - 4) : 0; }
    uint64_t readU64LE() { return step(8) ? u64LEAt(pos_ - 8) : 0; }
    uint16_t readBoth16() { return step(4) ? both16At(pos_ - 4) : 0; }
    uint32_t readBoth32() { return step(8) ? both32At(pos_ - 8) : 0; }
    bool readBytes(void* out, size_t n) {
        const size_t at = pos_;
        if (step(n)) return bytesAt(at, out, n);
        if (out && n) std::memset(out, 0, n);
        return false;
    }
    bool skip(size_t n) { return step(n); }
    // Moves to an absolute position inside the reader (the end included).
    bool seek(size_t off) {
        if (!check(off, 0)) return false;
        pos_ = off;
        return true;
    }
    ByteReader sub(size_t n) {
        if (!step(n)) return failedReader();
        return ByteReader(data_ + pos_ - n, n);
    }

    // Throws CParseError("<what>: truncated or inconsistent data") once the reader failed.
    void require(const char* what) const {
        if (!ok_) throw CParseError(String(what) + String(": truncated or inconsistent data"));
    }
    // Marks the reader failed from outside (a parser's own consistency check).
    void setFailed() { ok_ = false; }

private:
    static ByteReader failedReader() {
        ByteReader r;
        r.ok_ = false;
        return r;
    }
    bool check(size_t off, size_t n) {
        if (ok_ && has(off, n)) return true;
        ok_ = false;
        return false;
    }
    bool step(size_t n) {
        if (!check(pos_, n)) return false;
        pos_ += n;
        return true;
    }
    uint8_t fail8() {
        ok_ = false;
        return 0;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace tavu
