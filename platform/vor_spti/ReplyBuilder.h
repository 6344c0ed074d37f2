#pragma once
// Growing big-endian byte buffer for drive replies: fields are written at offsets that the
// MMC layouts name, and the buffer grows to hold them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vor_spti {

class ReplyBuilder {
 public:
  explicit ReplyBuilder(size_t size = 0) : bytes_(size, 0) {}

  void u8(size_t at, uint8_t v) { ensure(at + 1)[at] = v; }
  void u16(size_t at, uint32_t v) {
    auto& b = ensure(at + 2);
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
  }
  void u24(size_t at, uint32_t v) {
    auto& b = ensure(at + 3);
    b[at] = uint8_t(v >> 16);
    b[at + 1] = uint8_t(v >> 8);
    b[at + 2] = uint8_t(v);
  }
  void u32(size_t at, uint32_t v) {
    auto& b = ensure(at + 4);
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
  }
  void orU8(size_t at, uint8_t v) { ensure(at + 1)[at] |= v; }
  void bytes(size_t at, const uint8_t* data, size_t n) {
    auto& b = ensure(at + n);
    for (size_t i = 0; i < n; ++i) b[at + i] = data[i];
  }
  void text(size_t at, const char* s, size_t width) {
    auto& b = ensure(at + width);
    size_t i = 0;
    for (; i < width && s[i]; ++i) b[at + i] = uint8_t(s[i]);
    for (; i < width; ++i) b[at + i] = ' ';
  }
  void append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
  void resize(size_t n) { bytes_.resize(n, 0); }

  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& data() { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t>& ensure(size_t n) {
    if (bytes_.size() < n) bytes_.resize(n, 0);
    return bytes_;
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace vor_spti
