// The readers behind the file-system enumerator and the detection: the UDF directory cursor
// over a volume opened from a whole container, and the analysis of a disc's file systems,
// regions, boot image and disc-information file. Both answer every damage with neutral
// values, so an input is accepted when it was read at all. And the enumerator itself, as a
// host reaches it: an image file named by an "embobj:" URL, its virtual root and each tree,
// and the bytes of the files its cursors name.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "tests/support/CDRStub.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "fs/CFilesystemDiscInfo.h"
#include "fs/CISOFilesystemEnumerator.h"
#include "fs/CUDFFilesystemCursor.h"
#include "fs/UdfVolumeContext.h"
#include "fs/udf/CNodeIterator.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStreamLocatorMap.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/InterfaceNumbers.h"

#include <exception>
#include <memory>

namespace fuzz {

namespace {

using orbx::Ref;

// The size is narrowed to 32 bits, so an input has to stay below 4 GiB. adopt takes over the
// reference that the create call returns.
Ref<orbx::IReadStream> memory(const Bytes& b)
{
    return Ref<orbx::IReadStream>::adopt(manager()->CreateBufferReadStream(b.data(), std::uint32_t(b.size()), nullptr));
}
Ref<orbx::IString> text(const char* s) { return Ref<orbx::IString>::adopt(manager()->CreateString(s, -1)); }
void drop(orbx::IString* s)
{
    if (s) s->Release();
}

// An image that cannot be read comes back empty and is skipped. If both are absent the list is
// empty, and runPass reports "no seeds" without running an input.
std::vector<Bytes> enumeratorSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* name : {"libcdio/test-udf1.iso", "libcdio/udf102.iso"}) {
        Bytes b = testData(name);
        if (!b.empty()) seeds.push_back(std::move(b));
    }
    return seeds;
}

// Visits entries depth first and calls their accessors for the side effects of parsing; the
// results are dropped. budget and any are shared by reference through the whole recursion, so the
// limit holds for the tree and not per folder. The start level is depth 0 and folders at depth 3
// stay closed, which gives at most four levels.
void walk(orbx::IFilesystemCursor* cursor, int depth, int& budget, bool& any)
{
    // The budget is tested first, so Next is not called once it is spent. The call that finds the
    // end of a folder costs one unit too.
    while (budget-- > 0 && cursor->Next()) {
        any = true;
        drop(cursor->GetName());
        drop(cursor->GetURI());
        cursor->GetSize();
        orbx::FileTimeValue time{};
        for (std::int32_t which : {0, 1, 2}) cursor->GetTime(&time, which);
        void* extents = nullptr;
        // A successful query hands out a reference of its own, given back by the Release below.
        if (cursor->QueryInterface(185, &extents) && extents) {
            auto* e = static_cast<orbx::IFilesystemObjectExtents*>(extents);
            // The extent count is derived from the fuzzed bytes, so the loop stops at 64 however
            // large a number is claimed.
            if (e->PrepareExtents())
                for (std::uint64_t i = 0, n = e->GetExtentCount(); i < n && i < 64; ++i) e->GetExtentOffset(i);
            e->Release();
        }
        if (orbx::IFilesystemObject* snapshot = cursor->Clone()) {
            drop(snapshot->GetURI());
            snapshot->Release();
        }
        if (cursor->IsFolder() && depth < 3) {
            Ref<orbx::IFilesystemCursor> children = Ref<orbx::IFilesystemCursor>::adopt(cursor->OpenChildren());
            if (children) walk(children.get(), depth + 1, budget, any);
        }
    }
}

// As the enumerator's UDF step: the volume of the whole container, the root found by path,
// then every entry of the tree the cursors reach.
Outcome feedUdfCursor(const Bytes& input)
{
    // Declared before the context and the cursor, and therefore destroyed after both.
    Ref<orbx::IReadStream> container = memory(input);
    struct Release {
        void operator()(orbx::UdfVolumeContext* c) const { c->Release(); }
    };
    std::unique_ptr<orbx::UdfVolumeContext, Release> context(new orbx::UdfVolumeContext(container.get()));
    std::unique_ptr<fs::udf::CNodeIterator> root;
    // Only opening the volume and finding the root may throw: a std::exception here is a refusal
    // and counts as Clean. One thrown later, during the walk, escapes to runPass and counts as a
    // crash.
    try {
        context->Open(0);
        root.reset(context->FindDirectory(L""));
    } catch (const std::exception&) {
        return Outcome::Clean;
    }
    if (!root) return Outcome::Clean;
    Ref<orbx::IReadStreamLocatorMap> locators = Ref<orbx::IReadStreamLocatorMap>::adopt(manager()->CreateReadStreamLocatorMap());
    // root.release() gives the iterator up to the cursor, so the unique_ptr no longer deletes it.
    Ref<orbx::IFilesystemCursor> cursor = Ref<orbx::IFilesystemCursor>::adopt(new orbx::CUDFFilesystemCursor(
        manager(), context.get(), locators.get(), root.release(), text("embobj:image.iso#fs@0:/udf").get(),
        text("*.*").get(), text("embobj:image.iso#flat:slice").get()));
    int budget = 400;
    bool any = false;
    walk(cursor.get(), 0, budget, any);
    return any ? Outcome::Success : Outcome::Clean;
}

// Presents the input as a disc with 2048-byte blocks, whatever argument the stream is asked for
// with. It keeps only a reference to the bytes, so they must outlive the disc. It has to be
// created with new, because DeletingDestructor ends in delete this.
class ImageDisc final : public orbxtest::CDRStub {
public:
    explicit ImageDisc(const Bytes& bytes) : bytes_(bytes) {}
    orbx::IBlockReadStream* CreateDiscReadStream(std::int32_t) override
    {
        return manager()->CreateNormal2BlockStream(memory(bytes_).get(), 2048, nullptr);
    }
    void DeletingDestructor(std::uint32_t) override { delete this; }

private:
    const Bytes& bytes_;
};

Outcome feedDetection(const Bytes& input)
{
    Ref<orbx::CFilesystemDiscInfo> info = Ref<orbx::CFilesystemDiscInfo>::adopt(new orbx::CFilesystemDiscInfo(manager(), nullptr));
    Ref<ImageDisc> disc = Ref<ImageDisc>::adopt(new ImageDisc(input));
    info->Analyze(disc.get());
    for (std::uint32_t i = 0; i < info->GetRegionCount(); ++i) info->GetRegionEnd(i);
    if (orbx::IReadStream* file = info->GetDiscInfoFile()) file->Release();
    Ref<orbx::IEnum> names = Ref<orbx::IEnum>::adopt(info->GetFilesystemNames());
    const bool any = names && names->GetCount() > 0;
    // The || binds tighter than ?:, so either a named file system or at least one region makes
    // this a Success.
    return any || info->GetRegionCount() ? Outcome::Success : Outcome::Clean;
}

std::vector<Bytes> imageSeeds()
{
    std::vector<Bytes> seeds = enumeratorSeeds();
    for (const char* name : {"libcdio/joliet.iso", "libcdio/copying.iso", "libcdio/multi_extent_8k_joliet.iso"}) {
        Bytes b = testData(name);
        if (!b.empty()) seeds.push_back(std::move(b));
    }
    return seeds;
}

// The first bytes of each file the cursors name, through the URL a host would open.
void readFiles(orbx::IFilesystemCursor* cursor, int depth, int& budget, int& files)
{
    // Queried once, on the first call, and kept for the process. If the manager does not offer the
    // interface, the tree is still walked but no file is opened.
    static Ref<orbx::IReadStreamCreator> streams = orbx::queryAs<orbx::IReadStreamCreator>(manager(), orbx::iid::ReadStreamCreator);
    while (budget-- > 0 && cursor->Next()) {
        if (cursor->IsFolder()) {
            if (depth < 3)
                if (Ref<orbx::IFilesystemCursor> children = Ref<orbx::IFilesystemCursor>::adopt(cursor->OpenChildren()))
                    readFiles(children.get(), depth + 1, budget, files);
            continue;
        }
        // Folders do not count towards this limit, while a file without a URI does. Starting from
        // 4, the fifth file sees 0 and is skipped; the walk itself goes on until the budget or the
        // tree ends.
        if (files-- <= 0 || !streams) continue;
        Ref<orbx::IString> uri = Ref<orbx::IString>::adopt(cursor->GetURI());
        if (!uri) continue;
        Ref<orbx::IReadStream> data = Ref<orbx::IReadStream>::adopt(streams->CreateReadStream(uri.get(), nullptr));
        std::uint8_t chunk[16384];
        if (data) {
            data->GetSize();
            // Reads at most 8 chunks of 16384 bytes, 131072 in all, and stops early at the first
            // read that returns zero or less.
            for (int n = 0; n < 8 && data->Read(chunk, sizeof chunk) > 0; ++n) {
            }
        }
    }
}

Outcome feedEnumerator(const Bytes& input)
{
    // One file serves every input, so its path and the URL built from it below are computed only
    // once.
    static InputFile file(L".iso");
    static const std::string container = [] {
        Ref<orbx::IString> path = Ref<orbx::IString>::adopt(manager()->CreateStringW(file.path().c_str(), -1));
        Ref<orbx::IString> url = Ref<orbx::IString>::adopt(manager()->PathToFileUrl(path.get()));
        return "embobj:" + std::string(url ? url->GetA() : "") + "#fs@0:";
    }();
    // Has to come before the first OpenCursor, which reaches the input only through this file.
    file.write(input);
    Ref<orbx::CISOFilesystemEnumerator> enumerator =
        Ref<orbx::CISOFilesystemEnumerator>::adopt(new orbx::CISOFilesystemEnumerator(manager(), 0x19));
    bool any = false;
    for (const char* tree : {"/", "/iso9660/*.*", "/joliet/*.*", "/udf/*.*"}) {
        Ref<orbx::IFilesystemCursor> cursor =
            Ref<orbx::IFilesystemCursor>::adopt(enumerator->OpenCursor(text((container + tree).c_str()).get()));
        if (!cursor) continue;
        int budget = 300;
        walk(cursor.get(), 0, budget, any);
        // Leaves out "/" alone, whose second character is the terminator. The other trees get a
        // second cursor because walk has already advanced the first.
        if (tree[1] != 0) {
            Ref<orbx::IFilesystemCursor> again =
                Ref<orbx::IFilesystemCursor>::adopt(enumerator->OpenCursor(text((container + tree).c_str()).get()));
            int files = 4;
            // Refilled because walk has used up part or all of it. With 4 files for each of three
            // trees, one input opens at most 12 files.
            budget = 300;
            if (again) readFiles(again.get(), 0, budget, files);
        }
    }
    return any ? Outcome::Success : Outcome::Clean;
}

} // namespace

// With no fourth member the layout stays empty, and runPass takes its inputs from inputAt.
const Driver kUdfCursorDriver{"udf-cursor", enumeratorSeeds, feedUdfCursor};
const Driver kUdfCursorFieldsDriver{"udf-cursor-fields", enumeratorSeeds, feedUdfCursor, udfLayout};
const Driver kFsDetectionDriver{"fs-detection", enumeratorSeeds, feedDetection};
// Starts from the wider imageSeeds, so the same seed and index do not correspond to an input of
// the plain detection driver.
const Driver kFsDetectionFieldsDriver{"fs-detection-fields", imageSeeds, feedDetection, discLayout};
const Driver kFsEnumeratorDriver{"fs-enumerator", imageSeeds, feedEnumerator};
const Driver kFsEnumeratorFieldsDriver{"fs-enumerator-fields", imageSeeds, feedEnumerator, discLayout};

} // namespace fuzz
