/*
 * Changes and queries the tree of a disc volume by slash-separated paths. The walk in resolve goes
 * down from the root directory one component at a time through findChild; AddFile,
 * CreateDirectory, Remove and Exists build on it and answer false once built() holds. CreatePath
 * does its own walk, since it adds the directories it does not find. References that the tree
 * hands out are adopted into Ref objects, so an early return gives them back.
 */
#include "fs/CVolumeFilesystem.h"

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOVolume.h"
#include "fs/CStreamToNodeMap.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "fs/VolumeFiles.h"
#include "core/ProjectManager.h"

#include <cstring>
#include <limits>
#include <string>

namespace orbx {

namespace {

constexpr std::uint64_t kNoTarget = ~std::uint64_t(0);

// n counts the characters of a, which points into a longer path and need not be terminated there;
// b must be terminated.
bool equalIgnoringAsciiCase(const wchar_t* a, std::size_t n, const wchar_t* b)
{
    auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; };
    // The test for b's terminator ends the loop before it can read past a shorter name.
    for (std::size_t i = 0; i < n; ++i)
        if (fold(a[i]) != fold(b[i]) || b[i] == 0)
            return false;
    // Without this test a component would match a longer name that starts with it: "read" would
    // find "README".
    return b[n] == 0;
}

// The first child of the directory, in its order, whose name is the component.
Ref<INode> findChild(IDirectory* directory, const wchar_t* component, std::size_t length)
{
    Ref<IEnum> children = Ref<IEnum>::adopt(directory->EnumChildren(3));
    while (children && children->HasMore()) {
        Ref<INode> child = Ref<INode>::adopt(static_cast<INode*>(children->Next(iid::Node)));
        if (!child)
            continue;
        Ref<IString> name = Ref<IString>::adopt(child->GetName());
        if (name && name->GetW() && equalIgnoringAsciiCase(component, length, name->GetW()))
            return child;
    }
    return {};
}

// A missing string becomes an empty path, which resolve answers with null.
const wchar_t* wideText(IString* s) { return s && s->GetW() ? s->GetW() : L""; }

} // namespace

// The free space arrives in two halves: high 1 and low 0 give 4294967296, and all ones in both
// give kNoTarget.
CVolumeFilesystem::CVolumeFilesystem(IStatusDevice* status, IString* baseDiscLocator, CISOVolume* volume,
                                     IReadStreamLocatorMap* locators, CStreamToNodeMap* streamToNode,
                                     std::uint32_t freeSpaceLow, std::uint32_t freeSpaceHigh)
    : volume_(volume), freeSpace_(std::uint64_t(freeSpaceHigh) << 32 | freeSpaceLow), streamToNode_(streamToNode),
      locators_(locators), baseDisc_(baseDiscLocator), status_(status)
{
}

void CVolumeFilesystem::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free flag only the destructor runs, and the memory stays with the caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CVolumeFilesystem();
}

// No volume counts as built, so the methods that ask this first refuse before they need volume_.
bool CVolumeFilesystem::built() const { return !volume_ || volume_->IsBuilt(); }

// A directory is answered when the path ends in a slash after it: "/" gives the root and "a/b/"
// the directory b. A file is answered by "a/b". An empty path gives null.
Ref<INode> CVolumeFilesystem::resolve(const wchar_t* path)
{
    if (!volume_)
        return {};
    Ref<IDirectory> current = Ref<IDirectory>::adopt(volume_->GetRootDirectory());
    Ref<INode> result;
    const wchar_t* p = path;
    while (current) {
        if (*p == 0)
            return result;
        if (*p == L'/' && *++p == 0)
            return Ref<INode>(current.get());
        const wchar_t* end = p;
        while (*end && *end != L'/')
            ++end;
        Ref<INode> child = findChild(current.get(), p, std::size_t(end - p));
        if (!child)
            return {};
        Ref<IDirectory> directory = queryAs<IDirectory>(child.get(), iid::Directory);
        // A node that is not a directory ends the walk here, whatever text follows it in the path.
        if (!directory)
            return child;
        current = directory;
        result.reset();
        p = end;
    }
    return {};
}

bool CVolumeFilesystem::AddFile(IString* directoryPath, IString* name, IString* source)
{
    if (built() || !name)
        return false;
    Ref<INode> node = resolve(wideText(directoryPath));
    Ref<CISODirectory> directory = queryAs<CISODirectory>(node.get(), kCISODirectoryIdentity);
    if (!directory)
        return false;
    Ref<IFile> target;
    // A source without a colon is looked up as a path in this volume, and the file found there
    // becomes the target. If it names no file, target stays null and MakeVolumeFile is still
    // called.
    if (source && source->GetA() && !std::strchr(source->GetA(), ':')) {
        Ref<INode> named = resolve(wideText(source));
        target = queryAs<IFile>(named.get(), iid::File);
    }
    Ref<IFile> file = Ref<IFile>::adopt(MakeVolumeFile(ProjectManager(), status_.get(), status_.get(), streamToNode_,
                                                       locators_.get(), baseDisc_.get(), directory.get(), name,
                                                       source, target.detach()));
    return bool(file);
}

// With "a/b/c" and only a present, the walk steps into a, then adds b and c beneath it.
void CVolumeFilesystem::CreatePath(IString* path)
{
    if (!volume_ || !path)
        return;
    IManager* manager = ProjectManager();
    Ref<IDirectory> current = Ref<IDirectory>::adopt(volume_->GetRootDirectory());
    const wchar_t* p = wideText(path);
    while (current && *p) {
        if (*p == L'/')
            ++p;
        const wchar_t* end = p;
        while (*end && *end != L'/')
            ++end;
        // An empty component ends the walk, so a trailing slash adds nothing and "a//b" gets no
        // further than a.
        if (end == p)
            break;
        Ref<INode> child = findChild(current.get(), p, std::size_t(end - p));
        if (child) {
            // A file in the way leaves current null, which ends the loop without adding anything
            // below it.
            current = queryAs<IDirectory>(child.get(), iid::Directory);
        } else {
            Ref<IString> name;
            if (manager)
                name = Ref<IString>::adopt(manager->CreateStringWUTF8(p, std::int32_t(end - p)));
            current = name ? Ref<IDirectory>::adopt(current->AddDirectory(name.get())) : Ref<IDirectory>();
        }
        p = end;
    }
}

bool CVolumeFilesystem::CreateDirectory(IString* parentPath, IString* name)
{
    if (built() || !name)
        return false;
    Ref<IDirectory> parent = queryAs<IDirectory>(resolve(wideText(parentPath)).get(), iid::Directory);
    if (!parent)
        return false;
    // The new directory's reference is dropped at once; the caller learns only whether there was
    // one.
    return bool(Ref<IDirectory>::adopt(parent->AddDirectory(name)));
}

bool CVolumeFilesystem::Remove(IString* path)
{
    if (built())
        return false;
    // This reference keeps the node alive after its parent has let go of it, which the FileOf call
    // below relies on.
    Ref<INode> node = resolve(wideText(path));
    if (!node)
        return false;
    Ref<IDirectory> parent = Ref<IDirectory>::adopt(node->GetParent());
    if (!parent || !parent->RemoveChild(node.get()))
        return false;
    // A placeholder that leaves the volume takes no weak stream's place any more.
    if (CISOFile* file = FileOf(node.get()); file && streamToNode_)
        streamToNode_->Remove(file);
    return true;
}

bool CVolumeFilesystem::Exists(IString* path)
{
    if (built())
        return false;
    return bool(resolve(wideText(path)));
}

std::int64_t CVolumeFilesystem::GetFreeSpace()
{
    // Without a target disc there is no limit; all ones less the estimate would read as a
    // negative room.
    if (freeSpace_ == kNoTarget)
        return std::numeric_limits<std::int64_t>::max();
    const std::int64_t estimate = volume_ ? volume_->EstimateSize(0, 0) : 0;
    // The result turns negative once the volume outgrows the target: 1000 free less an estimate of
    // 1200 gives -200.
    return std::int64_t(freeSpace_) - estimate;
}

// Splits the free space into the two halves that the constructor joins again.
IFilesystemControl* CreateVolumeFilesystem(IStatusDevice* status, IString* baseDiscLocator, CISOVolume* volume,
                                           IReadStreamLocatorMap* locators, CStreamToNodeMap* streamToNode,
                                           std::uint64_t freeSpace)
{
    return new CVolumeFilesystem(status, baseDiscLocator, volume, locators, streamToNode,
                                 std::uint32_t(freeSpace), std::uint32_t(freeSpace >> 32));
}

} // namespace orbx
