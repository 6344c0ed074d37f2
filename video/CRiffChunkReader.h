#pragma once
// CRiffChunkReader: the walk over the chunks of a RIFF "CDXA" file, the form in which a
// video-CD track read as a file comes: "RIFF" with form type "CDXA", a "fmt " chunk and a
// "data" chunk of raw 2352-byte sectors. Anything else stops the walk.
#include <cstdint>
#include <deque>

namespace orbx {

class IReadStream;

class CRiffChunkReader {
public:
    struct Chunk {
        char fourCC[4] = {};
        std::uint64_t start = 0; // stream position of the body
        std::uint32_t size = 0;  // cut to what the stream holds behind start
        bool Is(const char* name) const;
    };

    // Walks stream from its start (rewinding it first); true when a "data" chunk was reached
    // in the expected order. The stream is not referenced and is left where the walk ended.
    bool Parse(IReadStream* stream);
    // Reads one chunk header at the stream's position and queues it; false when the read
    // fails.
    bool ReadChunkHeader();

    // The "data" chunk; all zero before Parse found it.
    const Chunk& data() const { return data_; }

private:
    bool TakeRiff(const Chunk& riff);
    bool TakeFormCdxa();
    bool MoveTo(std::uint64_t position);

    std::deque<Chunk> chunks_;
    IReadStream* stream_ = nullptr;
    Chunk data_;
};

} // namespace orbx
