// File formats: the three constructors, the extension multi-text, and an extension list that
// outlives the caller's reference to its format.
#include "FormatTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "format/CFileFormat_Impl.h"
#include "core/ProjectManager.h"

#include "tavu/CInvalidObjectStateError.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace orbx;
using formattest::str;
using formattest::take;

namespace {

// Drains a new enumerator. GetExtensions and each Next hand over a reference, which adopt and take
// consume, so the format's count is back where it was on return. A null enumerator gives an empty
// list.
std::vector<std::string> extensionsOf(IFileFormat* format)
{
    std::vector<std::string> out;
    Ref<IEnum> e = Ref<IEnum>::adopt(format->GetExtensions());
    while (e && e->HasMore())
        out.push_back(take(static_cast<IString*>(e->Next(iid::String))));
    return out;
}

TEST(FileFormat, TheMultiTextGivesEachExtensionAndALeadingNulNone)
{
    struct Case {
        const char* multiText;
        std::vector<std::string> expected;
    };
    // The literal's own terminator supplies the second NUL that ends a list: ".iso\0.img\0" is
    // stored as .iso, NUL, .img, NUL, NUL. In the third case the NUL comes first, so the list ends
    // before .iso is reached.
    const Case cases[] = {
        {".iso\0.img\0", {".iso", ".img"}},
        {".vordisc\0", {".vordisc"}},
        {"\0.iso\0", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        auto* f = new CFileFormat_Impl("ISO", "fileformat.discimage.iso", c.multiText);
        EXPECT_EQ(extensionsOf(f), c.expected);
        EXPECT_EQ(take(f->GetName()), "ISO");
        EXPECT_EQ(take(f->GetId()), "fileformat.discimage.iso");
        // Release returns the count that remains; 0 shows that the enumerator and the strings
        // taken above kept no reference to the format.
        EXPECT_EQ(f->Release(), 0);
    }
}

TEST(FileFormat, StringFormsAreReferencedAndKeptInOrder)
{
    Ref<IString> name = str("MPEG"), id = str("fileformat.video.mpeg"), mpg = str(".mpg"), mpeg = str(".mpeg");
    auto* given = new CFileFormat_Impl(name.get(), id.get(), {mpg.get(), mpeg.get()});
    auto* mixed = new CFileFormat_Impl("MPEG", "fileformat.video.mpeg", {mpg.get(), mpeg.get()});
    for (CFileFormat_Impl* f : {given, mixed}) {
        EXPECT_EQ(extensionsOf(f), (std::vector<std::string>{".mpg", ".mpeg"}));
        EXPECT_EQ(take(f->GetId()), "fileformat.video.mpeg");
    }
    // The pointers are compared, not the text: the format must hand back the very string object it
    // was given.
    Ref<IString> sameName = Ref<IString>::adopt(given->GetName());
    EXPECT_EQ(sameName.get(), name.get());
    EXPECT_EQ(given->Release(), 0);
    EXPECT_EQ(mixed->Release(), 0);
    EXPECT_EQ(mpg->AddRef(), 2);  // only the test's own reference is left
    // Undoes the AddRef that was made just to read the count.
    mpg->Release();
}

TEST(FileFormat, TheExtensionEnumeratorKeepsItsFormatAlive)
{
    auto* f = new CFileFormat_Impl("ISO", "fileformat.discimage.iso", ".iso\0.img\0");
    Ref<IEnum> e = Ref<IEnum>::adopt(f->GetExtensions());
    EXPECT_EQ(f->Release(), 1);  // the enumerator's reference
    ASSERT_EQ(e->GetCount(), 2);
    EXPECT_EQ(take(static_cast<IString*>(e->Next(iid::String))), ".iso");
    // The clone is taken after .iso was read and must carry on at .img. It must also hold the
    // format itself, since the reset drops the first enumerator's reference.
    Ref<IEnum> clone = Ref<IEnum>::adopt(e->Clone());
    e.reset();
    EXPECT_EQ(take(static_cast<IString*>(clone->Next(iid::String))), ".img");
    EXPECT_FALSE(clone->HasMore());
}

TEST(FileFormat, QueryInterfaceAnswersZeroAnd70)
{
    auto* f = new CFileFormat_Impl("ISO", "fileformat.discimage.iso", ".iso\0");
    for (std::int32_t n : {0, 70}) {
        void* out = nullptr;
        EXPECT_TRUE(f->QueryInterface(n, &out));
        EXPECT_EQ(out, static_cast<IFileFormat*>(f));
        // A successful query adds a reference, so each round gives one back; otherwise the last
        // Release would not reach 0.
        f->Release();
    }
    // Starts non-null, so that the null check proves a refused query clears the pointer.
    void* out = f;
    EXPECT_FALSE(f->QueryInterface(10, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(f->Release(), 0);
}

TEST(FileFormat, NarrowFormsWithoutTheFamilysManagerThrow)
{
    // The manager is shared by the whole run. It has to be put back below, because str and the
    // narrow constructors of other tests need it; EXPECT_THROW does not leave the test on failure,
    // so the restore still runs.
    IManager* kept = std::exchange(ProjectManager(), nullptr);
    EXPECT_THROW(new CFileFormat_Impl("ISO", "fileformat.discimage.iso", ".iso\0"), tavu::CInvalidObjectStateError);
    ProjectManager() = kept;
}

} // namespace
