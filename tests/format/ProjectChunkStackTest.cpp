// The scopes of a project file's writer when the file under them stops taking bytes.
#include "chf/CChunkFile.h"
#include "chf/CMemStream.h"
#include "chf/CStreamError.h"
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "format/CProjectChunkStack.h"
#include "format/ProjectFileChunks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

using namespace orbx;
using namespace orbx::projectfile;

namespace {

// A memory stream whose writes fail, as a file's on a failing disk do, once `limit` bytes have
// gone through it, the small writes that put chunk sizes back included.
class GivingOutStream final : public chf::CMemStream {
public:
    explicit GivingOutStream(std::int64_t limit) : limit_(limit) {}
    void write(const void* source, std::int32_t length) override
    {
        if (length > limit_ - written_)
            throw chf::CStreamError(chf::StreamErrorCode::Write, 112);
        written_ += length;
        chf::CMemStream::write(source, length);
    }
    std::int64_t written() const { return written_; }

private:
    std::int64_t limit_;
    std::int64_t written_ = 0;
};

class Counted final : public CInterface_Impl<IInterface, 0> {
public:
    explicit Counted(int& alive) : alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }

private:
    int& alive_;
};

// The scopes of a small project: a walk's enumerator on "fKID", a payload at the bottom. The
// stream's byte count once the payload is in goes to afterPayload.
void writeScopes(chf::CChunkFile* file, int& alive, std::int64_t* afterPayload, const GivingOutStream& raw)
{
    const std::vector<std::uint8_t> payload(5000, 0x5A);
    CProjectChunkStack stack(file, nullptr, 0);
    stack.BeginChunk(fPRJ);
    {
        Ref<Counted> walk = Ref<Counted>::adopt(new Counted(alive));
        stack.BeginChunk(fKID, walk.get());
    }
    stack.BeginChunk(fFDR);
    stack.BeginChunk(DATA);
    stack.Top()->write(payload.data(), std::int32_t(payload.size()));
    if (afterPayload)
        *afterPayload = raw.written();
    stack.Pop();
    stack.Pop();
    stack.Pop();
    stack.Pop();
}

TEST(ProjectChunkStack, ScopesLeftOpenByAFailedWriteAreLeftWithoutEndingTheProcess)
{
    std::int64_t afterPayload = 0;
    {
        auto* raw = new GivingOutStream(INT64_MAX);
        chf::CChunkFile* file = chf::CChunkFile::create(raw, kFileTag);
        int alive = 0;
        writeScopes(file, alive, &afterPayload, *raw);
        file->release();
        raw->release();
    }
    // The failure comes before the payload, inside it, or in the first size write-back.
    for (const std::int64_t limit : {std::int64_t(40), afterPayload - 1000, afterPayload + 4}) {
        auto* raw = new GivingOutStream(limit);
        chf::CChunkFile* file = chf::CChunkFile::create(raw, kFileTag);
        int alive = 0;
        bool thrown = false;
        try {
            writeScopes(file, alive, nullptr, *raw);
        } catch (const chf::CStreamError& e) {
            thrown = true;
            EXPECT_EQ(e.systemError(), 112u) << limit;
        }
        EXPECT_TRUE(thrown) << limit;
        EXPECT_EQ(alive, 0) << "the enumerator a scope carried is released, limit " << limit;
        try {
            file->release();
        } catch (const chf::CStreamError&) {
        }
        raw->release();
    }
}

} // namespace
