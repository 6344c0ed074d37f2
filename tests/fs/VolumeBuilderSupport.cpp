/*
 * Records what the volume builder reports and supplies the project, streams and volumes it works
 * on. The `BuilderWorld` constructor wires a project, a builder and two callbacks together but
 * leaves the component unattached, so a test can fill the tree before or after `attach()`. From
 * then on the builder gets its volume through `provide` and its flags through `composeFlags`, both
 * of which reach the world through their context pointer. Tests read the result back from the
 * current volume with `at` and `childNames`.
 */
#include "VolumeBuilderSupport.h"

#include "orbx/IString.h"

#include <gtest/gtest.h>

using namespace orbx;

namespace fstest {

void MessageLog::Message(std::int32_t, std::int32_t, std::int32_t id, IProperties* parameters)
{
    messages.push_back(id);
    Seen s{id, {}, false, -1};
    IInterface* file = nullptr;
    if (parameters && parameters->GetInterfaceA("FILENAME", &file)) {
        // Set once the property is there, even if it yields no string, so a missing name differs
        // from an empty one.
        s.named = true;
        if (Ref<IString> name = queryAs<IString>(file, iid::String); name && name->GetW())
            s.file = name->GetW();
        if (file)
            file->Release();
    }
    if (parameters)
        parameters->GetIntA("LASTERROR", &s.windowsError);
    seen.push_back(std::move(s));
}

// The pointer goes into `seen`, so the next `Message` may invalidate it when the vector grows.
const MessageLog::Seen* MessageLog::first(std::int32_t id) const
{
    for (const Seen& s : seen)
        if (s.id == id)
            return &s;
    return nullptr;
}

std::int32_t MessageLog::count(std::int32_t id) const
{
    std::int32_t n = 0;
    for (std::int32_t m : messages)
        n += m == id;
    return n;
}

IReadStream* StreamCreator::CreateReadStream(IString*, IStatusDevice*)
{
    // The length is narrowed to 32 bits, so contents of 4 GiB or more need the null stream below.
    if (memory_)
        return manager()->CreateBufferReadStream(bytes_.data(), std::uint32_t(bytes_.size()), nullptr);
    return manager()->CreateNullStream(nullBytes_, nullptr);
}

namespace {

CISOVolume* provide(void* context, CISOVolumeBuilder*)
{
    auto* world = static_cast<BuilderWorld*>(context);
    ++world->provided;
    // The returned pointer carries a reference of its own, apart from the one `volume` keeps.
    if (world->volume)
        world->volume->AddRef();
    return world->volume.get();
}

std::int32_t composeFlags(void* context, bool large)
{
    auto* world = static_cast<BuilderWorld*>(context);
    // Noted before the refusal, so refused requests are listed too. `large` is only recorded and
    // does not alter the flags.
    world->flagsAsked.push_back(large);
    if (world->refuse)
        return -1;
    std::int32_t flags = 0x02;
    Ref<IEnum> names = Ref<IEnum>::adopt(world->component->EnumFilesystems());
    while (names && names->HasMore()) {
        Ref<IString> name = Ref<IString>::adopt(static_cast<IString*>(names->Next(iid::String)));
        // With Joliet listed the result is 0x02 | 0x18 = 0x1A.
        if (name && std::string(name->GetA()) == "Joliet")
            flags |= 0x18;
    }
    return flags;
}

} // namespace

BuilderWorld::BuilderWorld()
{
    filesystem = Ref<CISOFilesystem>::adopt(new CISOFilesystem(manager(), 0x02));
    project = Ref<CDataDiscProject>::adopt(new CDataDiscProject(manager(), nullptr, str("data").get()));
    component = Ref<IDataComponent>::adopt(project->GetDataComponent());
    root = Ref<IDataComponentFolder>::adopt(component->GetRootFolder());
    builder = Ref<CISOVolumeBuilder>::adopt(new CISOVolumeBuilder(manager(), status.get(), 0, 1));
    builder->SetOptions(0);
    builder->SetStatusDevice(status.get());
    // Needs `filesystem`, and comes before the provider is set so that `provide` has a volume to
    // hand out.
    newVolume();
    builder->SetVolumeProvider(&provide, this);
    builder->SetFlagsProvider(&composeFlags, this);
}

BuilderWorld::~BuilderWorld()
{
    // The provider goes first, so that detaching the component cannot call back into a world being
    // torn down.
    builder->SetVolumeProvider(nullptr, nullptr);
    builder->SetDataComponent(nullptr);
}

CISOVolume* BuilderWorld::newVolume()
{
    Ref<IVolume> face = Ref<IVolume>::adopt(filesystem->CreateVolume(status.get()));
    // Drops the world's reference to the former volume; a test that wants to inspect it afterwards
    // must hold its own. The builder is not told here and meets the new volume when it next asks
    // `provide`.
    volume = queryAs<CISOVolume>(face.get(), kCISOVolumeIdentity);
    return volume.get();
}

Ref<IDataComponentFolder> BuilderWorld::folder(IDataComponentFolder* in, const char* name, const char* discName)
{
    return Ref<IDataComponentFolder>::adopt(in->CreateFolder(str(name).get(), str(discName).get(), str("null:").get()));
}

Ref<IDataComponentFile> BuilderWorld::file(IDataComponentFolder* in, const char* name, const char* discName,
                                           IReadStreamCreator* creator, std::int64_t size, const char* source)
{
    // The default size of -1 is reported as 0, whatever the creator delivers; a test can pass a
    // size that disagrees with the stream.
    return Ref<IDataComponentFile>::adopt(
        in->CreateFile(str(name).get(), str(discName).get(), str(source).get(), size < 0 ? 0 : size, creator));
}

Ref<IDataComponentLink> BuilderWorld::link(IDataComponentFolder* in, const char* name, const char* discName,
                                           const char* source)
{
    return Ref<IDataComponentLink>::adopt(in->CreateLink(str(name).get(), str(discName).get(), str(source).get(), 7));
}

Ref<INode> BuilderWorld::at(const std::string& path)
{
    Ref<IDirectory> current = Ref<IDirectory>::adopt(volume->GetRootDirectory());
    Ref<INode> node(current.get());
    std::size_t from = 0;
    while (from < path.size()) {
        // For "DOCS/A.TXT" the first round takes 0 to 4 and resumes at 5; the second finds no
        // slash, so `min` turns npos into 10 and the loop ends. An empty path returns the root.
        const std::size_t end = std::min(path.find('/', from), path.size());
        const std::string component = path.substr(from, end - from);
        from = end + 1;
        if (!current)
            return {};
        Ref<INode> found;
        Ref<IEnum> children = Ref<IEnum>::adopt(current->EnumChildren(3));
        while (children && children->HasMore()) {
            Ref<INode> child = Ref<INode>::adopt(static_cast<INode*>(children->Next(iid::Node)));
            if (child && take(child->GetName()) == component) {
                found = child;
                break;
            }
        }
        if (!found)
            return {};
        node = found;
        // Becomes null when the node is a file, so a path that continues below a file ends in null
        // on the next round.
        current = queryAs<IDirectory>(found.get(), iid::Directory);
    }
    return node;
}

std::vector<std::string> BuilderWorld::childNames(IDirectory* directory)
{
    std::vector<std::string> names;
    Ref<IEnum> children = Ref<IEnum>::adopt(directory->EnumChildren(3));
    while (children && children->HasMore())
        if (Ref<INode> child = Ref<INode>::adopt(static_cast<INode*>(children->Next(iid::Node))))
            names.push_back(take(child->GetName()));
    return names;
}

} // namespace fstest
