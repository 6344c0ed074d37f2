#pragma once
// A UDF volume opened over a whole container stream, shared by the enumerator that opens it
// and the UDF cursors over its directories. The count changes by interlocked steps; at zero
// the reader, the block source and the stream go.
#include "orbx/Ref.h"
#include "fs/CReadStream2BlockSource.h"
#include "fs/udf/UdfVolumeReader.h"
#include "orbx/FileTimeValue.h"
#include "orbx/IReadStream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orbx {

class UdfVolumeContext {
public:
    // Count 1; the container is held and read as 2048-byte blocks. Nothing is read yet.
    explicit UdfVolumeContext(IReadStream* container);
    UdfVolumeContext(const UdfVolumeContext&) = delete;
    UdfVolumeContext& operator=(const UdfVolumeContext&) = delete;

    void AddRef();
    void Release();

    // Reads the volume of the session from firstBlock over the whole container. Throws the
    // reader's fs::CException family when there is no usable volume.
    void Open(std::uint64_t firstBlock);
    // The directory at a "/"-separated path ("" the root), not loaded, owned by the caller;
    // null when a name is missing or names a file.
    fs::udf::CNodeIterator* FindDirectory(const std::wstring& path);

    fs::udf::UdfVolumeReader& Reader() { return reader_; }
    IReadStream* Container() const { return container_.get(); }
    std::uint64_t BlockSize() const { return 2048; }
    // The primary descriptor's recording time as a UTC time and its local offset; zero when
    // the volume has none or it is no valid date.
    FileTimeValue RecordingTime() const;

private:
    ~UdfVolumeContext();

    volatile long count_ = 1;
    Ref<IReadStream> container_;
    fs::CReadStream2BlockSource source_;
    fs::udf::UdfVolumeReader reader_;
};

// A 12-byte ECMA-167 timestamp as a UTC time and the local offset of that moment; zero for a
// timestamp that is no valid date.
FileTimeValue UdfTimestampToFileTime(const std::uint8_t timestamp[12]);

} // namespace orbx
