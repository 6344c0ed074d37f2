// The slots of the parameters, the components, folders, files and links, called by index
// through the raw table as a host built by another compiler calls them; and listeners made
// of bare tables of member-convention functions, which record the slot the library called.
#include "DataTestSupport.h"

#include "../core/OrbxDll.h"

#include "project/CProjectParams_Impl.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace projecttest;
using orbxtest::callSlot;

namespace {

// A listener that is nothing but a table: each entry records its slot number.
struct RawListener {
    // Must stay the first member: the library reads the table pointer from the start of the
    // object, as it does with a real listener.
    void* const* table;
    // The numbers in the order of the calls, so a test checks both which slots were used and when.
    std::vector<int> slots;
};

// The slot number is part of the type, so each table entry is a function of its own. The types in
// A must match the real method: under thiscall on 32-bit x86 the called function removes its stack
// arguments, and a wrong size would leave the caller's stack out of balance.
template <int Slot, class R, class... A> R __attribute__((thiscall)) record(RawListener* self, A...)
{
    self->slots.push_back(Slot);
    // The answer is 1, which is true for bool. The library therefore accepts the listener in slot
    // 3 and lets the file in when it asks slot 6.
    if constexpr (!std::is_void_v<R>)
        return R(1);
}

// Knows no interface number. Unlike the other entries it records nothing, so a call of slot 2 does
// not show in the lists compared below.
bool __attribute__((thiscall)) noInterface(RawListener*, std::int32_t, void** out)
{
    *out = nullptr;
    return false;
}

using P = void*;
using FT = orbx::FileTimeValue;

// Drops the function's type, so that entries with different signatures fit into one table.
template <class F> void* entry(F f) { return reinterpret_cast<void*>(f); }

// IDataComponentListener, slots 0 to 17.
void* const kDataListenerTable[] = {
    entry(&record<0, std::int32_t>), entry(&record<1, std::int32_t>), entry(&noInterface),
    entry(&record<3, bool, P>), entry(&record<4, void, P>), entry(&record<5, void, P, P>),
    entry(&record<6, bool, P, P>), entry(&record<7, void, P, P>), entry(&record<8, void, P, P>),
    entry(&record<9, void, P, P, P>), entry(&record<10, void, P, P, std::int32_t, FT>),
    entry(&record<11, void, P, P, P, P>), entry(&record<12, void, P, P, P>), entry(&record<13, void, P, P>),
    entry(&record<14, void, P, P, std::int64_t>), entry(&record<15, void, P, P, std::uint32_t, P, std::int64_t>),
    entry(&record<16, void, P, P>), entry(&record<17, void, P, P>),
};

// IElToritoComponentListener, slots 0 to 8.
void* const kElToritoListenerTable[] = {
    entry(&record<0, std::int32_t>), entry(&record<1, std::int32_t>), entry(&noInterface),
    entry(&record<3, bool, P>), entry(&record<4, void, P>), entry(&record<5, void, P, P>),
    entry(&record<6, void, P, P>), entry(&record<7, void, P>), entry(&record<8, void, P>),
};

// IProjectParamsListener, slots 0 to 8.
void* const kParamsListenerTable[] = {
    entry(&record<0, std::int32_t>), entry(&record<1, std::int32_t>), entry(&noInterface),
    entry(&record<3, bool, P>), entry(&record<4, void, P>), entry(&record<5, void, P, std::int32_t>),
    entry(&record<6, void, P, P>), entry(&record<7, void, P, P>), entry(&record<8, void, P, P>),
};

// Nodes share slots 3 to 14, and from 15 on the meaning depends on the kind: slot 16 is CreateFile
// on a folder but GetAttachedObject on a file.
TEST(DataSlots, ComponentFolderFileAndLinkAsAHostCallsThem)
{
    auto c = newDataComponent();
    // The cast to the interface comes before the one to void*, so that the address is that of the
    // interface's own table.
    void* component = static_cast<orbx::IDataComponent*>(c.get());
    auto label = str("VOLUME");
    auto jol = str("Joliet");
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(component, 3)), "Data");             // GetType
    EXPECT_TRUE(callSlot<bool>(component, 7, static_cast<void*>(jol.get())));           // AddFilesystem
    callSlot<void>(component, 15, static_cast<void*>(label.get()));                     // SetLabel
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(component, 16)), "VOLUME");          // GetLabel
    void* root = callSlot<void*>(component, 10);                                        // GetRootFolder
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(root, 4)), "Root");                  // GetName
    auto n = str("docs"), cn = str("DOCS"), src = str("null:");
    void* docs = callSlot<void*>(root, 15, P(n.get()), P(cn.get()), P(src.get()));      // CreateFolder
    ASSERT_NE(docs, nullptr);
    auto fn = str("a.txt"), fcn = str("A.TXT");
    // The casts fix how the arguments are passed. A plain 42 would be an int and fill only half of
    // the 64-bit size, which would shift the pointer after it.
    void* file = callSlot<void*>(docs, 16, P(fn.get()), P(fcn.get()), P(src.get()), std::int64_t(42), P(nullptr));  // CreateFile
    ASSERT_NE(file, nullptr);
    auto ln = str("old.bin"), lcn = str("OLD.BIN");
    void* link = callSlot<void*>(docs, 17, P(ln.get()), P(lcn.get()), P(src.get()), std::int64_t(9));  // CreateLink
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(callSlot<std::int64_t>(file, 9), 42);                                     // GetSize
    callSlot<void>(file, 8, std::int64_t(43));                                          // SetSize
    EXPECT_EQ(callSlot<std::int64_t>(file, 9), 43);
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(file, 12)), "/docs/a.txt");          // GetPath
    EXPECT_EQ(callSlot<std::int32_t>(file, 13), 1);                                     // GetKind
    EXPECT_EQ(callSlot<std::int32_t>(link, 13), 2);
    // The offset is 60 and the time 1000. The value travels by value into slot 7 and comes back
    // through a pointer from slot 6.
    FT stamp{60, 1000};
    callSlot<void>(file, 7, stamp, std::int32_t(0));                                    // SetTime
    FT back{};
    callSlot<void>(file, 6, &back, std::int32_t(0));                                    // GetTime
    EXPECT_EQ(back.utc, 1000u);
    EXPECT_EQ(back.localOffset, 60);
    EXPECT_EQ(callSlot<void*>(file, 16), nullptr);                                      // GetAttachedObject
    // The path is given in capitals, while the nodes are named "docs" and "a.txt"; FindNode
    // reaches the file all the same.
    auto path = str("/DOCS/A.TXT");
    void* found = callSlot<void*>(root, 21, P(path.get()));                             // FindNode
    EXPECT_EQ(found, file);
    // The lookup returned a reference of its own, apart from the one that CreateFile gave.
    orbxtest::releaseSlot(found);
    void* e = callSlot<void*>(docs, 20, std::int32_t(4));                               // EnumChildren: links
    // The folder holds a file and a link, and the mask lets only the link through.
    EXPECT_EQ(callSlot<std::int32_t>(e, 3), 1);                                         // GetCount
    void* first = callSlot<void*>(e, 6, std::int32_t(orbx::iid::DataComponentLink));    // Next
    EXPECT_EQ(first, link);
    orbxtest::releaseSlot(first);
    // The enumerator is ended through its destructor slot and not by a Release, so e must not be
    // used after this.
    callSlot<void>(e, 8, std::uint32_t(1));                                             // destructor
    // The file leaves the folder but lives on through the reference from CreateFile, so its parent
    // can still be asked.
    callSlot<void>(docs, 18, file);                                                     // RemoveChild
    EXPECT_EQ(callSlot<void*>(file, 11), nullptr);                                      // GetParent
    // These four pointers came with a reference each and are held in no Ref, so they are given
    // back by hand.
    for (void* object : {link, file, docs, root})
        orbxtest::releaseSlot(object);
}

TEST(DataSlots, ElToritoAndParametersAsAHostCallsThem)
{
    auto et = adopt(orbx::CElToritoComponent::create(manager(), nullptr));
    void* face = static_cast<orbx::IElToritoComponent*>(et.get());
    auto url = str("file:///Z:/boot.img"), options = str("bootimage.raw:x86;noemulation;0;4;");
    callSlot<void>(face, 8, P(url.get()));                                              // SetBootImageSource
    callSlot<void>(face, 9, P(options.get()));                                          // SetBootOptions
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(face, 10)), "file:///Z:/boot.img");
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(face, 11)), "bootimage.raw:x86;noemulation;0;4;");

    // Held as a bare pointer, since the test ends the object itself through slot 14. A Ref would
    // release it a second time.
    void* params = static_cast<orbx::IProjectParams*>(new orbx::CProjectParams_Impl(1, manager(), nullptr));
    EXPECT_TRUE(callSlot<bool>(params, 5));                                             // IsImageModeFixed
    // The mode was fixed at 1 by the constructor, so setting 0 is refused and the getter still
    // answers 1.
    EXPECT_FALSE(callSlot<bool>(params, 7, std::int32_t(0)));                           // SetImageMode
    EXPECT_EQ(callSlot<std::int32_t>(params, 6), 1);                                    // GetImageMode
    auto id = str("disc");
    callSlot<void>(params, 8, P(id.get()));                                             // SetDiscId
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(params, 9)), "disc");
    auto cat = str("DVD");
    callSlot<void>(params, 12, P(cat.get()));                                           // SetDiscCategoryName
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(params, 13)), "DVD");
    // The type name was never set and is null; setting the category name has not touched it.
    EXPECT_EQ(callSlot<void*>(params, 10), nullptr);                                    // GetDiscTypeName
    callSlot<void>(params, 14, std::uint32_t(1));                                       // destructor
}

TEST(DataSlots, LibraryCallsEachListenerSlot)
{
    // Declared outside the block, because the component still calls slot 4 while it is destroyed
    // and the list is read after that.
    RawListener raw{kDataListenerTable, {}};
    auto* listener = reinterpret_cast<orbx::IDataComponentListener*>(&raw);
    {
        auto c = newDataComponent();
        auto root = adopt(c->GetRootFolder());
        EXPECT_TRUE(c->AddListener(listener));                    // 3
        auto d = addFolder(root.get(), "d");                      // 5
        // Two slots for one call: 6 asks, and 7 follows only because the answer was true.
        auto f = addFile(root.get(), "f");                        // 6, 7
        auto l = addLink(root.get(), "l");                        // 8
        f->SetTime(FT{1, 2}, 1);                                  // 10
        f->SetNames(str("g").get(), str("G").get());              // 11
        // Reported although nothing was attached and nothing is attached now.
        f->SetAttachedObject(nullptr);                            // 12
        c->SetLabel(str("L").get());                              // 13
        f->SetSize(3);                                            // 14
        // Bit 0 of the flags is needed here; with 0 the source would change without a call of slot
        // 15.
        d->SetSource(str("null:").get(), 1);                      // 15
        c->AddFilesystem(str("Joliet").get());                    // 16
        c->RemoveFilesystem(str("Joliet").get());                 // 17
        root->RemoveChild(l.get());                               // 9
    }                                                             // 4
    // The 9 stands near the end because the child is removed last, and the 4 comes from the
    // component's destruction. There is no 0 or 1 in the list, so the library neither adds nor
    // releases a reference on the listener.
    EXPECT_EQ(raw.slots, (std::vector<int>{3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 9, 4}));

    RawListener rawEt{kElToritoListenerTable, {}};
    {
        auto et = adopt(orbx::CElToritoComponent::create(manager(), nullptr));
        EXPECT_TRUE(et->AddListener(reinterpret_cast<orbx::IElToritoComponentListener*>(&rawEt)));
        // Null is a valid value for both setters and is reported like any other.
        et->SetBootImageSource(nullptr);
        et->SetBootOptions(nullptr);
    }
    // Each setter calls its "changing" slot and then its "changed" slot: 5 and 7 for the source, 6
    // and 8 for the options.
    EXPECT_EQ(rawEt.slots, (std::vector<int>{3, 5, 7, 6, 8, 4}));

    RawListener rawParams{kParamsListenerTable, {}};
    {
        // Built with 0, unlike the parameters with the fixed mode above, so that SetImageMode goes
        // through and reaches slot 5.
        auto params = adopt(new orbx::CProjectParams_Impl(0, manager(), nullptr));
        params->AddListener(reinterpret_cast<orbx::IProjectParamsListener*>(&rawParams));
        params->SetImageMode(1);
        params->SetDiscId(nullptr);
        params->SetDiscTypeName(nullptr);
        params->SetDiscCategoryName(nullptr);
    }
    // One call per setter, null texts included, and then slot 4 when the parameters go.
    EXPECT_EQ(rawParams.slots, (std::vector<int>{3, 5, 6, 7, 8, 4}));
}

} // namespace
