#include "video/CRiffChunkReader.h"

#include "orbx/IReadStream.h"
#include "tavu/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orbx {

namespace {

constexpr std::uint32_t kChunkHeaderSize = 8;
constexpr std::uint32_t kFormTypeSize = 4;
// IReadStream::Skip takes 32-bit counts.
constexpr std::uint64_t kSkipPiece = std::numeric_limits<std::uint32_t>::max();

} // namespace

bool CRiffChunkReader::Chunk::Is(const char* name) const
{
    return std::memcmp(fourCC, name, 4) == 0;
}

bool CRiffChunkReader::ReadChunkHeader()
{
    std::uint8_t head[kChunkHeaderSize];
    if (!stream_ || !stream_->ReadExact(head, kChunkHeaderSize))
        return false;
    tavu::ByteReader r(head, sizeof head);
    Chunk chunk;
    std::memcpy(chunk.fourCC, head, 4);
    chunk.start = stream_->GetPosition();
    const std::uint64_t size = stream_->GetSize();
    const std::uint64_t held = size > chunk.start ? size - chunk.start : 0;
    chunk.size = std::uint32_t(std::min<std::uint64_t>(r.u32LEAt(4), held));
    chunks_.push_back(chunk);
    return true;
}

bool CRiffChunkReader::MoveTo(std::uint64_t position)
{
    std::uint64_t at = stream_->GetPosition();
    if (at > position) {
        if (!stream_->Rewind())
            return false;
        at = 0;
    }
    for (std::uint64_t left = position - at; left > 0;) {
        const std::uint64_t piece = std::min(left, kSkipPiece);
        if (!stream_->Skip(std::uint32_t(piece)))
            return false;
        left -= piece;
    }
    return true;
}

// RIFF: the form type follows the size and opens the file's own chunk list.
bool CRiffChunkReader::TakeRiff(const Chunk& riff)
{
    if (riff.size < kFormTypeSize)
        return false;
    Chunk form;
    if (!stream_->ReadExact(form.fourCC, kFormTypeSize))
        return false;
    form.start = stream_->GetPosition();
    form.size = riff.size - kFormTypeSize;
    chunks_.push_back(form);
    return true;
}

// CDXA: the first chunk of the form is passed over, the header behind it read.
bool CRiffChunkReader::TakeFormCdxa()
{
    if (!ReadChunkHeader())
        return false;
    const Chunk first = chunks_.back();
    return MoveTo(first.start) && MoveTo(first.start + first.size) && ReadChunkHeader();
}

bool CRiffChunkReader::Parse(IReadStream* stream)
{
    stream_ = stream;
    chunks_.clear();
    data_ = Chunk();
    if (!stream_ || !stream_->Rewind() || !ReadChunkHeader())
        return false;
    while (!chunks_.empty()) {
        const Chunk chunk = chunks_.front();
        chunks_.pop_front();
        if (chunk.Is("RIFF")) {
            if (!TakeRiff(chunk))
                return false;
        } else if (chunk.Is("CDXA")) {
            if (!TakeFormCdxa())
                return false;
        } else if (chunk.Is("fmt ")) {
            continue;
        } else if (chunk.Is("data")) {
            data_ = chunk;
            return true;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace orbx
