#pragma once
// Bounds-checked reading of outside bytes (CDBs, data-out buffers, scenario hex). Every read
// either returns the value or reports failure through ok(); nothing past the end is touched.
#include <cstddef>
#include <cstdint>

namespace vor_spti {

class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }
  size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  size_t position() const { return pos_; }
  bool ok() const { return ok_; }

  // Absolute reads; a failed read returns 0 and clears ok().
  uint8_t u8At(size_t offset) {
    if (offset >= size_) return fail();
    return data_[offset];
  }
  uint16_t u16BEAt(size_t offset) {
    if (!has(offset, 2)) return fail();
    return static_cast<uint16_t>(data_[offset] << 8 | data_[offset + 1]);
  }
  uint32_t u24BEAt(size_t offset) {
    if (!has(offset, 3)) return fail();
    return uint32_t(data_[offset]) << 16 | uint32_t(data_[offset + 1]) << 8 | data_[offset + 2];
  }
  uint32_t u32BEAt(size_t offset) {
    if (!has(offset, 4)) return fail();
    return uint32_t(data_[offset]) << 24 | uint32_t(data_[offset + 1]) << 16 |
           uint32_t(data_[offset + 2]) << 8 | data_[offset + 3];
  }

  // Sequential reads from the current position.
  uint8_t readU8() { return advance(1) ? data_[pos_ - 1] : fail(); }
  uint16_t readU16BE() { return advance(2) ? u16BEAt(pos_ - 2) : fail(); }
  uint32_t readU32BE() { return advance(4) ? u32BEAt(pos_ - 4) : fail(); }
  bool skip(size_t n) { return advance(n); }
  // A cursor over the next n bytes; an empty failed cursor when they are not there.
  ByteCursor sub(size_t n) {
    if (!has(pos_, n)) {
      fail();
      ByteCursor none(nullptr, 0);
      none.ok_ = false;
      return none;
    }
    ByteCursor part(data_ + pos_, n);
    pos_ += n;
    return part;
  }
  const uint8_t* data() const { return data_; }

 private:
  bool has(size_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }
  bool advance(size_t n) {
    if (!has(pos_, n)) {
      fail();
      return false;
    }
    pos_ += n;
    return true;
  }
  uint8_t fail() {
    ok_ = false;
    return 0;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace vor_spti
