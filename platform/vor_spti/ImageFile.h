#pragma once
// The file that holds a virtual medium's user data, read and written at byte offsets.
#include <cstdint>
#include <string>

namespace vor_spti {

class ImageFile {
 public:
  ImageFile() = default;
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens for reading and writing (creating a missing file when create is set), or read-only
  // when the file cannot be written. A pressed disc's image (readOnly) is only ever read: it
  // is opened for reading alone and shared with writers, so that other programs may read or
  // make that file while the drive holds it. False when it cannot be opened at all.
  bool open(const std::string& path, bool create, bool readOnly = false);
  void close();
  bool isOpen() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }

  uint64_t size() const;
  // Reads n bytes at offset; bytes past the end of the file read as zero. False on an I/O error.
  bool read(uint64_t offset, uint8_t* out, uint32_t n) const;
  // Writes n bytes at offset, growing the file (with zeros in any gap). False on an I/O error.
  bool write(uint64_t offset, const uint8_t* data, uint32_t n);
  bool truncate(uint64_t size);

 private:
  void* handle_ = nullptr;
  std::string path_;
};

}  // namespace vor_spti
