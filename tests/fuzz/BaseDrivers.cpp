// The base library's parsers: chunk files, JSON text and URIs.
#include "Drivers.h"

#include "chf/CChunkError.h"
#include "chf/CChunkFile.h"
#include "chf/CChunkIterator.h"
#include "chf/CMemStream.h"
#include "chf/CStreamError.h"
#include "tavu/CException.h"
#include "tavu/CJsonParser.h"
#include "tavu/CURI.h"
#include "tavu/stringConv.h"

#include <string>

namespace fuzz {

namespace {

// Takes over the reference it is given and releases it at the end of the scope, also when a parser
// throws midway. A null is skipped, which feedChunkFile needs when open returns none. A copy would
// release the same pointer twice, so initialise it in place.
template <class T> struct Held {
    T* p;
    ~Held() { if (p) p->release(); }
};

// Chunks of this id hold chunks; the others hold bytes.
constexpr std::uint32_t kNested = 0x4E4E4E4Eu;  // "NNNN"

// Opens every chunk of a level, reads its first bytes and goes down into kNested chunks until
// depth runs out. The depth bounds the stack as well as the time, since each level holds its own
// 4096-byte buffer: depth 3 means three at most.
void walk(chf::CChunkIterator* level, int depth)
{
    std::uint8_t buffer[4096];
    while (level->next()) {
        Held<chf::CChunkIterator> chunk{level->openChunk()};
        std::int64_t size = chunk.p->size();
        chunk.p->seek(0);
        // The size comes from the input, so it is clamped as a 64-bit value before the narrowing:
        // 5000000000 gives a read of 4096. Zero and negative sizes read nothing.
        if (size > 0) chunk.p->read(buffer, static_cast<std::int32_t>(std::min<std::int64_t>(size, sizeof buffer)));
        if (depth > 1 && level->getId() == kNested) walk(chunk.p, depth - 1);
    }
}

std::vector<Bytes> chunkSeeds()
{
    std::vector<Bytes> seeds;
    // Shape 0 is one flat chunk; shapes 1 and 2 have two and three flat ones and the nested group.
    // The payload shrinks with the shape, to 19, 18 and 17 bytes.
    for (int shape = 0; shape < 3; ++shape) {
        Held<chf::CMemStream> raw{new chf::CMemStream};
        {
            // The file and its chunks are released at the end of this block, so the bytes copied
            // below are the stream's state after the last release.
            Held<chf::CChunkFile> file{chf::CChunkFile::create(raw.p, "vordisc")};
            for (int i = 0; i <= shape; ++i) {
                Held<chf::CChunkIterator> chunk{file.p->appendChunk(0x41414141u + i, 0)};
                const char text[] = "payload of a chunk";
                chunk.p->write(text, sizeof text - shape);
            }
            if (shape > 0) {
                // Three levels, as deep as feedChunkFile walks: outer holds inner and behind, and
                // behind holds deepest. Locals go in reverse order, so children are released
                // before their parents.
                Held<chf::CChunkIterator> outer{file.p->appendChunk(kNested, 0)};
                Held<chf::CChunkIterator> inner{outer.p->appendChunk(0x42424242u, 0)};
                Held<chf::CChunkIterator> behind{outer.p->appendChunk(kNested, 0)};
                Held<chf::CChunkIterator> deepest{behind.p->appendChunk(0x43434343u, 0)};
                inner.p->write("inner", 5);
                deepest.p->write("deepest", 7);
            }
        }
        Bytes b(static_cast<std::size_t>(raw.p->size()));
        raw.p->seek(0);
        raw.p->read(b.data(), static_cast<std::int32_t>(b.size()));
        seeds.push_back(std::move(b));
    }
    return seeds;
}

Outcome feedChunkFile(const Bytes& input)
{
    Held<chf::CMemStream> raw{new chf::CMemStream};
    // An empty vector may give a null data pointer, so nothing is written for it.
    if (!input.empty()) raw.p->write(input.data(), static_cast<std::int32_t>(input.size()));
    raw.p->seek(0);
    try {
        Held<chf::CChunkFile> file{chf::CChunkFile::open(raw.p)};
        if (!file.p) return Outcome::Clean;
        walk(file.p, 3);
        return Outcome::Success;
    } catch (const chf::CChunkError&) {
        return Outcome::Clean;
    } catch (const chf::CStreamError&) {
        return Outcome::Clean;
    }
}

std::vector<Bytes> textSeeds(std::initializer_list<const char*> texts)
{
    std::vector<Bytes> seeds;
    // The range stops before the terminating zero, which is therefore not part of a seed.
    for (const char* t : texts) seeds.emplace_back(t, t + std::char_traits<char>::length(t));
    return seeds;
}

std::vector<Bytes> jsonSeeds()
{
    auto seeds = textSeeds({
        R"({"a": [1, -2.5e+3, true, false, null, "t\u00e9xt\n"], "b": {"c": {}}, "d": []})",
        R"([[[[[[1]]]]], {"k": "v", "n": -0.0}, 12345678901234567890, "\ud83d\ude00"])",
        "\xEF\xBB\xBF{\"bom\": 1}",
        R"("just a string")",
    });
    seeds.push_back(sourceFile("tests/tavu/data/utf8-sample.txt"));
    return seeds;
}

Outcome feedJson(const Bytes& input)
{
    // The decoding from UTF-8 is inside the try too, so a CException from it counts as Clean just
    // like one from the parser.
    try {
        tavu::CJsonParser parser;
        auto value = parser.parse(tavu::fromUTF8(input.data(), static_cast<std::int32_t>(input.size())));
        return value ? Outcome::Success : Outcome::Clean;
    } catch (const tavu::CException&) {
        return Outcome::Clean;
    }
}

std::vector<Bytes> uriSeeds()
{
    return textSeeds({
        "http://user:pw@host.example:8080/a/b/../c;p?q=1&r=%20#frag",
        "file:///C:/Program%20Files/x.txt",
        "file://server/share/dir/file",
        "mailto:someone@example.org",
        "urn:a:b:c",
        "//host/path",
        "../relative/path?x#y",
        "mmcdisc:0/1?session=2",
        "[::1]",
        "http://[2001:db8::7]:99/",
    });
}

Outcome feedUri(const Bytes& input)
{
    try {
        tavu::String text = tavu::fromUTF8(input.data(), static_cast<std::int32_t>(input.size()));
        auto uri = tavu::P<tavu::CURI>::adopt(new tavu::CURI(text));
        uri->toString();
        uri->getPort();
        return Outcome::Success;
    } catch (const tavu::CException&) {
        return Outcome::Clean;
    }
}

} // namespace

const Driver kChunkFileDriver{"chunk-file", chunkSeeds, feedChunkFile};
const Driver kJsonDriver{"json", jsonSeeds, feedJson};
const Driver kUriDriver{"uri", uriSeeds, feedUri};

} // namespace fuzz
