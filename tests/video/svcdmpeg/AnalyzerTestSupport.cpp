#include "AnalyzerTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IMultiReadStreamCreator.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/OrbxExports.h"
#include "stream/CBufferReadStream.h"

#include <algorithm>

namespace mpegtest {

using namespace orbx;

namespace {

// Longer than the longest PES packet (a 16-bit length and its six-byte head).
constexpr std::uint32_t kLongSkip = 65536 + 6;

class RecordingStream final : public CInterface_Impl<IReadStream, iid::ReadStream> {
public:
    explicit RecordingStream(MemorySources::Source& source)
        : source_(source),
          inner_(Ref<IReadStream>::adopt(new CBufferReadStream(nullptr, source.bytes.data(),
                                                               std::uint32_t(source.bytes.size()), nullptr)))
    {
    }
    std::uint32_t Read(void* b, std::uint32_t n) override { return Note(inner_->Read(b, Readable(n))); }
    std::uint32_t ReadSome(void* b, std::uint32_t n) override { return Note(inner_->ReadSome(b, Readable(n))); }
    bool IsEOF() override { return inner_->IsEOF(); }
    bool HasFailed() override { return failed_ || inner_->HasFailed(); }
    std::uint64_t GetPosition() override { return inner_->GetPosition(); }
    void* QuerySource(std::int32_t n) override { return inner_->QuerySource(n); }
    bool ReadExact(void* b, std::uint32_t n) override
    {
        const bool ok = Readable(n) == n && inner_->ReadExact(b, n);
        Note(0);
        return ok;
    }
    bool Skip(std::uint32_t n) override
    {
        const bool ok = inner_->Skip(n);
        if (ok && n > kLongSkip) {
            source_.longSkips.push_back(inner_->GetPosition());
            skipped_ = true;
        }
        return ok;
    }
    std::uint64_t GetSize() override { return source_.claimedSize ? source_.claimedSize : inner_->GetSize(); }
    bool Rewind() override
    {
        failed_ = false;
        return inner_->Rewind();
    }
    bool IsReadable() override { return inner_->IsReadable(); }

private:
    // What of n bytes from the position lies before the failing byte; fewer than n fail.
    std::uint32_t Readable(std::uint32_t n)
    {
        const std::uint64_t at = inner_->GetPosition();
        if (at + n <= source_.failAt)
            return n;
        failed_ = true;
        return std::uint32_t(at < source_.failAt ? source_.failAt - at : 0);
    }

    std::uint32_t Note(std::uint32_t n)
    {
        if (!skipped_)
            source_.readBeforeSkip = std::max(source_.readBeforeSkip, inner_->GetPosition());
        return n;
    }

    MemorySources::Source& source_;
    Ref<IReadStream> inner_;
    bool skipped_ = false;
    bool failed_ = false;
};

} // namespace

class MemorySources::Creator final : public CInterface_Impl<IReadStreamCreator, iid::ReadStreamCreator> {
public:
    explicit Creator(MemorySources& owner) : owner_(owner) {}
    IReadStream* CreateReadStream(IString* url, IStatusDevice*) override
    {
        const std::string text = url ? url->GetA() : "";
        const std::string scheme = "memtest:";
        if (text.compare(0, scheme.size(), scheme) != 0)
            return nullptr;
        auto it = owner_.sources_.find(text.substr(scheme.size()));
        if (it == owner_.sources_.end())
            return nullptr;
        return new RecordingStream(*it->second);
    }
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator*, IStatusDevice*) override { return nullptr; }

private:
    MemorySources& owner_;
};

IManager* TestManager()
{
    static IManager* manager = [] {
        void* created = nullptr;
        return ORBX_CreateManager(1, &created) ? static_cast<IManager*>(created) : nullptr;
    }();
    return manager;
}

Ref<IString> Text(const std::string& text)
{
    return Ref<IString>::adopt(TestManager()->CreateString(text.c_str(), -1));
}

MemorySources::MemorySources() : creator_(Ref<IReadStreamCreator>::adopt(new Creator(*this)))
{
    if (auto multi = queryAs<IMultiReadStreamCreator>(TestManager(), iid::MultiReadStreamCreator))
        multi->AddReadStreamCreator(creator_.get());
}

MemorySources::~MemorySources()
{
    if (auto multi = queryAs<IMultiReadStreamCreator>(TestManager(), iid::MultiReadStreamCreator))
        multi->RemoveReadStreamCreator(creator_.get());
}

Ref<IString> MemorySources::Add(const std::string& name, Bytes bytes)
{
    auto source = std::make_unique<Source>();
    source->bytes = std::move(bytes);
    sources_[name] = std::move(source);
    return Text("memtest:" + name);
}

Ref<IString> MemorySources::AddFailing(const std::string& name, Bytes bytes, std::uint64_t failAt)
{
    Ref<IString> uri = Add(name, std::move(bytes));
    sources_[name]->failAt = failAt;
    return uri;
}

Ref<IString> MemorySources::AddClaimingSize(const std::string& name, Bytes bytes, std::uint64_t size)
{
    Ref<IString> uri = Add(name, std::move(bytes));
    sources_[name]->claimedSize = size;
    return uri;
}

std::vector<std::uint64_t> MemorySources::LongSkips(const std::string& name) const
{
    return sources_.at(name)->longSkips;
}

std::uint64_t MemorySources::ReadBeforeFirstLongSkip(const std::string& name) const
{
    return sources_.at(name)->readBeforeSkip;
}

} // namespace mpegtest
