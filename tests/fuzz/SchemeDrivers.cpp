// The texts that name sources: "embobj:" byte ranges over a file of known bytes, "mmcdisc:"
// addresses of the virtual drives of vor_spti.dll, and a disc's identity text. The streams a
// scheme makes are read as a host reads them, within a bound that a sound text cannot pass.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "tests/device/VirtualBus.h"

#include "core/CManager_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IManagerCallbacks.h"
#include "orbx/IMultiBlockReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "disc/DiscId.h"
#include "stream/CBinEmbObjScheme.h"
#include "stream/CMMCDiscScheme.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fuzz {

namespace {

using orbx::Ref;

std::vector<Bytes> texts(std::initializer_list<std::string> list)
{
    std::vector<Bytes> seeds;
    for (const std::string& t : list) seeds.emplace_back(t.begin(), t.end());
    return seeds;
}

Ref<orbx::IString> text(const Bytes& input)
{
    return Ref<orbx::IString>::adopt(manager()->CreateString(reinterpret_cast<const char*>(input.data()),
                                                             static_cast<std::int32_t>(input.size())));
}

// At most this many bytes of a stream are read: past the file, a slice has nothing to give.
constexpr std::uint64_t kReadLimit = 1 << 20;

void readSome(orbx::IReadStream* s)
{
    std::uint8_t chunk[16384];
    s->GetSize();
    for (std::uint64_t total = 0; total < kReadLimit;) {
        const std::uint32_t n = s->Read(chunk, sizeof chunk);
        if (n == 0) break;
        total += n;
    }
    s->Rewind();
    s->Skip(4096);
    s->Read(chunk, 16);
}

void readEnds(orbx::IBlockReadStream* s)
{
    const std::uint64_t size = s->GetBlockSize(), count = s->GetBlockCount();
    s->GetSizeInBytes();
    if (size == 0 || size > 65536 || count == 0) return;
    Bytes block(static_cast<std::size_t>(size));
    s->Read(block.data(), 1);
    if (s->Rewind() && s->Skip(count - 1)) s->Read(block.data(), 1);
    if (s->Rewind() && s->Skip(count)) s->Read(block.data(), 1);
}

// ---- "embobj:" ----------------------------------------------------------------------

// A file of 64 KiB whose bytes tell their offsets, in the prefix, for the program's length.
const std::string& innerFileUrl()
{
    static InputFile file(L"-inner.bin");
    static const std::string url = [] {
        Bytes bytes(65536);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
        file.write(bytes);
        Ref<orbx::IString> path = Ref<orbx::IString>::adopt(manager()->CreateStringW(file.path().c_str(), -1));
        Ref<orbx::IString> made = Ref<orbx::IString>::adopt(manager()->PathToFileUrl(path.get()));
        return std::string(made ? made->GetA() : "");
    }();
    return url;
}

std::vector<Bytes> embObjSeeds()
{
    const std::string& f = innerFileUrl();
    if (f.empty()) return {};
    return texts({
        "embobj:" + f + "#flat:slice(0,2048)",
        "embobj:" + f + "#flat:slice(0,-1)",
        "embobj:" + f + "#flat:slice(100,-1)",
        "embobj:" + f + "#flat:slice(0,2048)slice(8192,100)slice(4096,4096)",
        "embobj:" + f + "#FLAT:Slice( +10, 20)",
        "EMBOBJ:" + f + "#flat:slice(2048,6144)slice(10240,2048)",
        "embobj:" + f + "#flat:slice(65000,1000)",
    });
}

Outcome feedEmbObj(const Bytes& input)
{
    static orbx::CBinEmbObjScheme* scheme = new orbx::CBinEmbObjScheme(manager());
    Ref<orbx::IString> url = text(input);
    bool any = false;
    if (Ref<orbx::IReadStream> bytes = Ref<orbx::IReadStream>::adopt(scheme->CreateReadStream(url.get(), nullptr))) {
        any = true;
        readSome(bytes.get());
    }
    if (Ref<orbx::IBlockReadStream> blocks =
            Ref<orbx::IBlockReadStream>::adopt(scheme->CreateBlockReadStream(url.get(), nullptr))) {
        any = true;
        readEnds(blocks.get());
    }
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- "mmcdisc:" ---------------------------------------------------------------------

class NoLog final : public orbx::IManagerCallbacks {
public:
    const char* GetLogFilePath() override { return ""; }
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }
};

// A manager of its own over a CD-R writer at 0/0/0 and a CD drive holding a pressed disc of
// 300 blocks at 0/1/0; the scheme is the manager's, so that its first request enumerates.
struct Discs {
    devtest::VirtualBus bus;
    NoLog callbacks;
    orbx::CManager_Impl* owner = nullptr;
    Ref<orbx::CMMCDiscScheme> scheme;

    Discs()
    {
        const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=2\n"
                                "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL RW\nMedium=CD-R\nImage=t0.img\n"
                                "[Adapter0.Target1]\nVendor=EMUDRV\nProduct=CD DRIVE\nMedium=CD-ROM\nImage=cd.img\n";
        if (!bus.load(ini)) return;
        owner = new orbx::CManager_Impl(nullptr, &callbacks);
        orbx::IManager* m = owner;
        m->SetFeedback(nullptr, nullptr);
        Ref<orbx::IMultiBlockReadStreamCreator> blocks =
            orbx::queryAs<orbx::IMultiBlockReadStreamCreator>(m, orbx::iid::MultiBlockReadStreamCreator);
        Ref<orbx::IEnum> list = Ref<orbx::IEnum>::adopt(blocks ? blocks->EnumBlockReadStreamCreators() : nullptr);
        for (std::int32_t i = 0, n = list ? list->GetCount() : 0; i < n && !scheme; ++i)
            if (auto* found = static_cast<orbx::IDiscCache*>(list->Next(orbx::iid::DiscCache)))
                scheme = Ref<orbx::CMMCDiscScheme>::adopt(static_cast<orbx::CMMCDiscScheme*>(found));
    }
};

Discs& discs()
{
    // Kept to the end of the process: the drives' threads may still answer while it ends.
    static Discs* d = new Discs;
    return *d;
}

std::vector<Bytes> mmcDiscSeeds()
{
    if (!discs().scheme) return {};
    return texts({"mmcdisc:/0/1/0/mode1", "mmcdisc:/0/1/0/raw", "MMCDISC:/0/1/0/Audio?x#y", "mmcdisc:/0/0/0/mode2form1",
                  "mmcdisc://0//1/0/mode2/extra", "mmcdisc:/ +0/1/-0/mode2form2"});
}

Outcome feedMmcDisc(const Bytes& input)
{
    orbx::CMMCDiscScheme* scheme = discs().scheme.get();
    Ref<orbx::IString> url = text(input);
    bool any = false;
    if (Ref<orbx::IBlockReadStream> blocks =
            Ref<orbx::IBlockReadStream>::adopt(scheme->CreateBlockReadStream(url.get(), nullptr))) {
        any = true;
        readEnds(blocks.get());
    }
    if (Ref<orbx::IReadStream> bytes = Ref<orbx::IReadStream>::adopt(scheme->CreateReadStream(url.get(), nullptr))) {
        any = true;
        std::uint8_t chunk[4096];
        bytes->GetSize();
        bytes->Read(chunk, sizeof chunk);
    }
    // Two drives: no text may leave more entries behind than there are discs to keep.
    if (scheme->GetCachedDiscCount() > 2) throw std::logic_error("the scheme keeps an entry for an address without a disc");
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- the disc identity --------------------------------------------------------------

std::vector<Bytes> discIdSeeds()
{
    return texts({"discid:CD-R.1.0.D.5.F", "discid:CD-ROM.3.0.D.2ee0.A.4e20.A.8ca0.F",
                  "DISCID:DVD+R.2.0.d.ffffff6a.a.3e8.w", "discid:UNKNOWN.0.0.W", "discid::..CD-RW.1.0.D.1000.F.extra.tokens",
                  "discid:BD-R.1.0x10.D.0x20.F"});
}

Outcome feedDiscId(const Bytes& input)
{
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    orbx::DiscId id;
    if (!id.Parse(text)) return Outcome::Clean;
    // What it parsed is written again and must name the same disc.
    orbx::DiscId again = id;
    const std::string written = again.Write();
    if (!id.Matches(written)) throw std::logic_error("a parsed identity does not match its own text");
    id.Matches(text);
    return Outcome::Success;
}

} // namespace

const Driver kEmbObjSchemeDriver{"embobj-scheme", embObjSeeds, feedEmbObj};
const Driver kMmcDiscSchemeDriver{"mmcdisc-scheme", mmcDiscSeeds, feedMmcDisc};
const Driver kDiscIdDriver{"disc-id", discIdSeeds, feedDiscId};

} // namespace fuzz
