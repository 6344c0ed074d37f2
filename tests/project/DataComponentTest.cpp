// The data component: a new component, its file-system list (with the snapshot enumerator
// and removals reported once the entry has left the list), label, listeners and owner.
#include "DataTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <gtest/gtest.h>

using namespace projecttest;

namespace {

// Walks from where the enumerator stands to its end, so a second call on the same enumerator
// without a Reset finds nothing left. Next hands out a reference with each string and take() gives
// it back; the enumerator itself stays the caller's.
std::vector<std::string> namesOf(orbx::IEnum* e)
{
    std::vector<std::string> names;
    while (e->HasMore())
        names.push_back(take(static_cast<orbx::IString*>(e->Next(orbx::iid::String))));
    return names;
}

// The adopted enumerator is a temporary that lives until the full expression ends, which covers
// the whole walk in namesOf. The names come in the order of the component's list.
std::vector<std::string> filesystems(orbx::IDataComponent* c)
{
    return namesOf(adopt(c->EnumFilesystems()).get());
}

TEST(DataComponent, NewComponent)
{
    FakeProject project;
    auto c = newDataComponent(true, &project);
    ASSERT_TRUE(c);
    EXPECT_EQ(take(c->GetType()), "Data");
    EXPECT_EQ(take(c->GetLabel()), "Disc Label");
    EXPECT_TRUE(filesystems(c.get()).empty());
    // GetProject hands out a reference of its own. adopt() releases it when the statement ends, so
    // the count on the next line is back to the 1 that FakeProject starts with.
    EXPECT_EQ(adopt(c->GetProject()).get(), &project);
    EXPECT_EQ(project.count, 1) << "the component holds no reference on its project";
    EXPECT_TRUE(adopt(c->GetProperties()));
    EXPECT_TRUE(adopt(c->GetLocatorMap()));
    EXPECT_EQ(c->GetAttachedObject(), nullptr);

    auto root = adopt(c->GetRootFolder());
    ASSERT_TRUE(root);
    EXPECT_EQ(take(root->GetName()), "Root");
    EXPECT_EQ(take(root->GetConvertedName()), "Root");
    EXPECT_EQ(take(root->GetSource()), "null:");
    EXPECT_EQ(root->GetSize(), 0);
    EXPECT_EQ(take(root->GetPath()), "/");
    EXPECT_EQ(root->GetKind(), std::int32_t(orbx::NodeKind::Folder));
    EXPECT_EQ(root->GetParent(), nullptr);
    // Both sides are compared as IDataComponent pointers, so the same base address is compared
    // whatever else the implementation class derives from.
    EXPECT_EQ(adopt(root->GetComponent()).get(), static_cast<orbx::IDataComponent*>(c.get()));
}

TEST(DataComponent, AnswersComponentAndDataComponentWithOneFace)
{
    auto c = newDataComponent();
    for (std::int32_t n : {orbx::iid::Main, orbx::iid::Component, orbx::iid::DataComponent}) {
        orbx::Ref<orbx::IInterface> face;
        EXPECT_TRUE(c->QueryInterface(n, face.out())) << n;
        // The addresses are compared, not just the success: Main, Component and DataComponent must
        // lead to one and the same pointer.
        EXPECT_EQ(static_cast<void*>(face.get()), static_cast<orbx::IDataComponent*>(c.get())) << n;
    }
    for (std::int32_t n : {orbx::iid::ElToritoComponent, orbx::iid::DataComponentFolder, -1}) {
        // Starts as a non-null value, its own address, so the check below proves that a refused
        // query writes null into the out pointer instead of leaving it alone.
        void* none = &none;
        EXPECT_FALSE(c->QueryInterface(n, &none)) << n;
        EXPECT_EQ(none, nullptr);
    }
}

TEST(DataComponent, FilesystemNamesAreComparedExactly)
{
    Log log;
    DataListener l("L", &log);
    auto c = newDataComponent();
    c->AddListener(&l);
    EXPECT_TRUE(c->AddFilesystem(str("Joliet").get()));
    // A name already in the list is accepted with true but neither stored nor reported again: the
    // list below holds "Joliet" once and the log has one "fs+ Joliet L". "JOLIET" differs in case
    // and is therefore an entry of its own.
    EXPECT_TRUE(c->AddFilesystem(str("Joliet").get()));
    EXPECT_TRUE(c->AddFilesystem(str("JOLIET").get()));
    EXPECT_TRUE(c->AddFilesystem(str("UDF 2.01").get()));
    EXPECT_EQ(filesystems(c.get()), (std::vector<std::string>{"Joliet", "JOLIET", "UDF 2.01"}));
    // Differs from both stored spellings, so nothing is removed and the log gets no line for it.
    EXPECT_FALSE(c->RemoveFilesystem(str("joliet").get()));
    EXPECT_TRUE(c->RemoveFilesystem(str("JOLIET").get()));
    EXPECT_EQ(filesystems(c.get()), (std::vector<std::string>{"Joliet", "UDF 2.01"}));
    EXPECT_TRUE(c->RemoveAllFilesystems());
    EXPECT_TRUE(filesystems(c.get()).empty());
    // RemoveAllFilesystems works from the last entry to the first, which is why "UDF 2.01" is
    // reported before "Joliet".
    EXPECT_EQ(log, (Log{"attach L", "fs+ Joliet L", "fs+ JOLIET L", "fs+ UDF 2.01 L", "fs- JOLIET L",
                        "fs- UDF 2.01 L", "fs- Joliet L"}));
    // Comes after the log was compared, because taking the listener off adds a "detach L" line.
    c->RemoveListener(&l);
}

TEST(DataComponent, RemovalIsReportedOnceTheEntryHasLeftTheList)
{
    Log log;
    DataListener l("L", &log);
    auto c = newDataComponent();
    // The entries go in before the listener is attached, so the log holds no "fs+" lines and
    // starts with "attach L".
    for (const char* name : {"ISO9660-Level 2", "Joliet", "UDF 1.02", "Joliet2"})
        c->AddFilesystem(str(name).get());
    c->AddListener(&l);
    c->RemoveFilesystem(str("Joliet").get());
    // RemoveAllFilesystems passes each entry itself, alive through the call.
    c->RemoveAllFilesystems();
    // The listener reads the list from inside each report. Without "Joliet" three names remain,
    // then the removal from the back leaves two, one and finally the empty text. An entry still
    // listed during its own report would show up here.
    EXPECT_EQ(l.filesystemsSeen, (std::vector<std::string>{"ISO9660-Level 2,UDF 1.02,Joliet2",
                                                           "ISO9660-Level 2,UDF 1.02", "ISO9660-Level 2", ""}));
    EXPECT_EQ(log, (Log{"attach L", "fs- Joliet L", "fs- Joliet2 L", "fs- UDF 1.02 L", "fs- ISO9660-Level 2 L"}));
    c->RemoveListener(&l);
}

TEST(DataComponent, ListenerChangingTheListDuringARemovalLosesNothing)
{
    Log log;
    DataListener l("L", &log);
    auto c = newDataComponent();
    for (const char* name : {"A", "B"})
        c->AddFilesystem(str(name).get());
    c->AddListener(&l);
    // Inside the report the listener removes another entry and adds a new one.
    l.onFilesystemRemoved = [](DataListener* self, orbx::IDataComponent* component) {
        // Cleared before the list is touched: removing "B" reports to this same listener, and the
        // hook would otherwise run again inside itself.
        self->onFilesystemRemoved = nullptr;
        component->RemoveFilesystem(projecttest::str("B").get());
        component->AddFilesystem(projecttest::str("C").get());
    };
    EXPECT_TRUE(c->RemoveFilesystem(str("A").get()));
    // The list goes from A, B to B when "A" leaves, to nothing when the hook removes "B", and to
    // "C" when the hook adds it. The outer removal must not write an older state of the list back
    // over this.
    EXPECT_EQ(filesystems(c.get()), (std::vector<std::string>{"C"}));
    c->RemoveListener(&l);
}

TEST(DataComponent, FilesystemEnumeratorIsASnapshotThatKeepsTheComponent)
{
    auto c = newDataComponent();
    c->AddFilesystem(str("Joliet").get());
    c->AddFilesystem(str("UDF 2.50").get());
    auto e = adopt(c->EnumFilesystems());
    // Cloned before the first Next, so the clone has the full walk ahead of it.
    auto clone = adopt(e->Clone());
    c->RemoveAllFilesystems();
    c->AddFilesystem(str("Romeo").get());
    // Drops the test's own reference while the enumerator is still in use; the walks below have to
    // work without it.
    c.reset();
    // Two, from the time the enumerator was made. The component's own list held just "Romeo" at
    // the end.
    EXPECT_EQ(e->GetCount(), 2);
    EXPECT_EQ(namesOf(e.get()), (std::vector<std::string>{"Joliet", "UDF 2.50"}));
    // The clone must not lean on the enumerator it came from, so that one is released before the
    // clone is walked.
    e.reset();
    EXPECT_EQ(namesOf(clone.get()), (std::vector<std::string>{"Joliet", "UDF 2.50"}));
}

TEST(DataComponent, AddListenerAnswersOnAttachedAndRegistersTwice)
{
    Log log;
    DataListener yes("Y", &log), no("N", &log);
    // AddListener passes this answer on as its result, but it does not keep the listener out: "N"
    // still gets the label and detach calls in the log below.
    no.attachAnswer = false;
    {
        auto c = newDataComponent();
        EXPECT_TRUE(c->AddListener(&yes));
        EXPECT_FALSE(c->AddListener(&no));
        EXPECT_TRUE(c->AddListener(&yes));
        c->SetLabel(str("VOL").get());
        // Takes off one registration, the earlier of the two. The order goes from Y, N, Y to N, Y,
        // as the second label change shows.
        c->RemoveListener(&yes);
        c->SetLabel(str("VOL2").get());
        // The component registers listeners without counting a reference, so a listener has to
        // outlive its registration. Here both are declared outside the block that holds the
        // component.
        EXPECT_EQ(yes.heldByOthers(), 0);
        EXPECT_EQ(no.heldByOthers(), 0);
    }
    // The last two lines, "detach N" and "detach Y", are written when the component is destroyed
    // at the end of the block, one for each registration still left.
    EXPECT_EQ(log, (Log{"attach Y", "attach N", "attach Y", "label Disc Label->VOL Y", "label Disc Label->VOL N",
                        "label Disc Label->VOL Y", "detach Y", "label VOL->VOL2 N", "label VOL->VOL2 Y",
                        "detach N", "detach Y"}));
}

TEST(DataComponent, NullLabelIsRefused)
{
    auto c = newDataComponent();
    c->SetLabel(nullptr);
    EXPECT_EQ(take(c->GetLabel()), "Disc Label");
    // SetLabel's refusal shows in the unchanged label and in the negative last error, so both are
    // checked.
    EXPECT_LT(ORBX_GetLastError(), 0);
}

TEST(DataComponent, AttachedObjectIsKeptWithAReference)
{
    FakeProject object;
    auto c = newDataComponent();
    c->SetAttachedObject(&object);
    // One reference is the object's own and one is the component's. The getter below adds a third
    // for the length of its statement, and destroying the component gives back the second.
    EXPECT_EQ(object.count, 2);
    EXPECT_EQ(adopt(c->GetAttachedObject()).get(), &object);
    c.reset();
    EXPECT_EQ(object.count, 1);
}

TEST(DataComponent, ComponentOfADestroyedProjectAnswersNoProject)
{
    FakeProject project;
    auto c = newDataComponent(true, &project);
    c->ClearProject();  // what the project does before it lets its components go
    EXPECT_EQ(c->GetProject(), nullptr);
}

TEST(DataComponent, NodesKeptByAHostOutliveTheComponent)
{
    auto c = newDataComponent();
    auto root = adopt(c->GetRootFolder());
    auto docs = addFolder(root.get(), "docs");
    auto file = addFile(docs.get(), "a.txt");
    c.reset();
    root.reset();
    // With the root released as well, "docs" is the top of what is left. "file" still reaches
    // "docs", so its path can be built as before.
    EXPECT_EQ(docs->GetParent(), nullptr);
    EXPECT_EQ(docs->GetComponent(), nullptr);
    EXPECT_EQ(take(file->GetPath()), "/docs/a.txt");
    file->SetSize(5);  // tells nobody, reaches nothing that is gone
    EXPECT_EQ(file->GetSize(), 5);
    // A relative path starts at "docs" itself and needs neither the root nor the component.
    EXPECT_EQ(nameOf(docs->FindNode(str("a.txt").get())), "a.txt");
    EXPECT_EQ(docs->FindNode(str("/docs").get()), nullptr) << "no root once the component is gone";
}

} // namespace
