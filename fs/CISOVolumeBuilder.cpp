/*
 * Mirrors a data project's tree into an ISO volume and keeps the two in step while the project
 * changes. The volume comes from a provider callback; when that offers a different one, the node
 * map is cleared and the whole project is entered anew. The map ties project nodes to their volume
 * nodes, so that removals, renames and time changes find their target. A count of large files and
 * an option bit shape the flags set on the volume. A flags failure is noted where it occurs and
 * thrown at the end of the event, so the tree work is finished first.
 */
#include "fs/CISOVolumeBuilder.h"

#include "core/ErrorBoundary.h"
#include "orbx/IEnum.h"
#include "orbx/IReadStreamCreator.h"
#include "fs/CElToritoBootImage.h"
#include "fs/CException.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOVolume.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "fs/VolumeFiles.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentLink.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/IDataProject.h"
#include "orbx/IElToritoComponent.h"
#include "orbx/IProject.h"
#include "orbx/IProjectParams.h"
#include "orbx/IReadStreamLocator.h"

#include <cstring>
#include <utility>
#include <vector>

namespace orbx {

namespace {

// Joined to the provider's flags in applyFlags when bit 0 of the options is set.
constexpr std::uint32_t kStopAtReadFailure = 0x40;
constexpr std::int32_t kEveryChild = 7;
constexpr std::int32_t kFoldersAndLinks = 6;

Ref<IDataComponentNode> nodeFace(IInterface* node) { return queryAs<IDataComponentNode>(node, iid::DataComponentNode); }

// The name the node is to have on the disc; the project name when it has no disc name.
Ref<IString> discName(IDataComponentNode* node)
{
    Ref<IString> name = Ref<IString>::adopt(node->GetConvertedName());
    return name ? name : Ref<IString>::adopt(node->GetName());
}

// One object can show a different pointer for each interface, so both sides are brought to their
// Main face before the comparison. This relies on an object answering Main with one and the same
// pointer, as QueryInterface below does.
bool sameObject(IInterface* a, IInterface* b)
{
    Ref<IInterface> x = queryAs<IInterface>(a, iid::Main), y = queryAs<IInterface>(b, iid::Main);
    return x.get() == y.get();
}

// The project's parameters, through its data-project face or its plain project face.
Ref<IProjectParams> paramsOf(IInterface* project)
{
    if (Ref<IDataProject> data = queryAs<IDataProject>(project, iid::DataProject))
        return Ref<IProjectParams>::adopt(data->GetParams());
    if (Ref<IProject> plain = queryAs<IProject>(project, iid::Project))
        return Ref<IProjectParams>::adopt(plain->GetParams());
    return {};
}

// Null for a project without the data-project face; unlike paramsOf there is no second way to ask.
Ref<IElToritoComponent> elToritoOf(IInterface* project)
{
    if (Ref<IDataProject> data = queryAs<IDataProject>(project, iid::DataProject))
        return Ref<IElToritoComponent>::adopt(data->GetElToritoComponent());
    return {};
}

} // namespace

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// For example high 1 and low 0 give a threshold of 4294967296 bytes.
CISOVolumeBuilder::CISOVolumeBuilder(IManager* manager, IStatusDevice* status, std::uint32_t thresholdLow,
                                     std::uint32_t thresholdHigh)
    : manager_(manager), constructionStatus_(status), status_(status),
      threshold_(std::uint64_t(thresholdHigh) << 32 | thresholdLow)
{
    if (manager_)
        locators_ = Ref<IReadStreamLocatorMap>::adopt(manager_->CreateReadStreamLocatorMap());
    if (locators_)
        locators_->SetFlags(2);
}

CISOVolumeBuilder::~CISOVolumeBuilder()
{
    // The parameters and the El Torito component keep plain pointers to their listeners, so
    // the builder leaves all three lists, not only the component's.
    detachComponent();
    clearNodeMap();
}

std::int32_t CISOVolumeBuilder::AddRef() { return CInterface_Impl::AddRef(); }

std::int32_t CISOVolumeBuilder::Release() { return CInterface_Impl::Release(); }

// The builder has three listener faces, and each number must get the pointer of its own face. Main
// shares the data face, so the object's identity is one fixed pointer. A successful answer carries
// a reference for the caller; an unknown number sets out to null and adds none.
bool CISOVolumeBuilder::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Listener:
    case iid::DataComponentListener:
        *out = dataFace();
        break;
    case iid::ProjectParamsListener:
        *out = paramsFace();
        break;
    case iid::ElToritoComponentListener:
        *out = elToritoFace();
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

// ---- Volume and refresh ----

void CISOVolumeBuilder::clearNodeMap() { nodes_.clear(); }

// volume_ must be set before the rebuild, since the steps of the rebuild ask the provider again
// and compare its answer with volume_. With the old value still there, each of them would adopt
// the volume once more and start another rebuild. A null volume leaves an empty map and ends the
// rebuild at once.
void CISOVolumeBuilder::adoptVolume(Ref<CISOVolume> volume)
{
    clearNodeMap();
    volume_ = std::move(volume);
    rebuild(false);
}

// Tells an event how to go on. Same means the map matches the volume and the event applies its own
// change; Rebuilt means the whole project has just been entered, so an added node need not be
// added again; None means there is no volume to change.
CISOVolumeBuilder::Refreshed CISOVolumeBuilder::refresh()
{
    if (!volumeProvider_) {
        volume_.reset();
        return Refreshed::None;
    }
    // The provider's reference is taken over, so it is released again when the volume turns out to
    // be the one already held.
    Ref<CISOVolume> offered = Ref<CISOVolume>::adopt(volumeProvider_(volumeContext_, this));
    if (offered.get() == volume_.get())
        return volume_ ? Refreshed::Same : Refreshed::None;
    adoptVolume(std::move(offered));
    return volume_ ? Refreshed::Rebuilt : Refreshed::None;
}

// Like refresh, but gives back the volume itself. With quiet set, a volume that was replaced
// during the call comes back as null, which spares applyFlags from setting the same flags twice.
Ref<CISOVolume> CISOVolumeBuilder::getVolume(bool quiet)
{
    if (!volumeProvider_) {
        volume_.reset();
        return {};
    }
    Ref<CISOVolume> offered = Ref<CISOVolume>::adopt(volumeProvider_(volumeContext_, this));
    if (offered.get() == volume_.get())
        return offered;
    adoptVolume(std::move(offered));
    // The rebuild has applied the flags and boot settings to the new volume already.
    return quiet ? Ref<CISOVolume>() : volume_;
}

// Applies flags, boot settings and label, then enters the project's nodes. adoptVolume passes
// false because its map is empty; SetOptions and SetStatusDevice pass true, so that nodes already
// in the volume are taken out first and not added a second time.
void CISOVolumeBuilder::rebuild(bool clear)
{
    Ref<CISOVolume> volume = getVolume(false);
    if (!volume)
        return;
    // The walk counts large files afresh, so the counter and the marks are reset together. A mark
    // left on an old entry would make forget lower the counter below zero.
    largeFiles_ = 0;
    for (auto& [key, entry] : nodes_)
        entry.countedLarge = false;
    streamToNode_.Clear();
    applyFlags();
    applyElTorito();
    if (!component_)
        return;
    Ref<IString> label = Ref<IString>::adopt(component_->GetLabel());
    volume->SetLabel(label.get());
    Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(component_->GetRootFolder());
    if (!root)
        return;
    Ref<IDataComponentNode> rootNode = nodeFace(root.get());
    Ref<IDirectory> rootDirectory = Ref<IDirectory>::adopt(volume->GetRootDirectory());
    // The root has to be in the map before the walk: additions look up their parent's directory
    // there, and without this entry nothing below the root would be added.
    if (!find(rootNode.get()))
        enter(rootNode.get(), rootDirectory.get());
    if (clear) {
        // This also forgets the root node itself, which is why the root is entered again right
        // after it.
        removeFolderTree(rootNode.get());
        enter(rootNode.get(), rootDirectory.get());
    }
    walk(root.get(), kEveryChild, false);
}

// Depth by stack: a folder's directory is made when the folder is met as a child, before
// its own children are entered. Files and links whose source is a path of the project share
// the data of the node it names, so they are entered once every other node has its volume
// file, wherever in the tree that node lies.
void CISOVolumeBuilder::walk(IDataComponentFolder* root, std::int32_t kinds, bool relink)
{
    // Holds the children whose data belongs to another project node, until the stack is empty and
    // the other nodes have been entered.
    std::vector<Ref<IInterface>> sharing;
    std::vector<Ref<IDataComponentFolder>> stack{Ref<IDataComponentFolder>(root)};
    while (!stack.empty()) {
        Ref<IDataComponentFolder> folder = std::move(stack.back());
        stack.pop_back();
        Ref<IEnum> children = Ref<IEnum>::adopt(folder->EnumChildren(kinds));
        while (children && children->HasMore()) {
            Ref<IInterface> child = Ref<IInterface>::adopt(children->Next(iid::Main));
            if (Ref<IDataComponentFolder> sub = queryAs<IDataComponentFolder>(child.get(), iid::DataComponentFolder)) {
                stack.push_back(sub);
                if (!relink)
                    folderAdded(sub.get());
                continue;
            }
            if (relink) {
                // Each step refreshes as an event of its own would.
                if (Ref<IDataComponentLink> link = queryAs<IDataComponentLink>(child.get(), iid::DataComponentLink)) {
                    // The old volume file has to go first. linkAdded overwrites the map entry, and
                    // the earlier file would then stay in its directory with nothing pointing to
                    // it.
                    if (refresh() != Refreshed::None)
                        nodeRemoved(folder.get(), nodeFace(link.get()).get());
                    linkAdded(component_.get(), link.get());
                }
                continue;
            }
            // The source is asked once: the project makes its text afresh at every call.
            Ref<IDataComponentNode> node = nodeFace(child.get());
            Ref<IString> source = node ? Ref<IString>::adopt(node->GetSource()) : Ref<IString>();
            if (namesProjectPath(source.get()))
                sharing.push_back(child);
            else
                enterChild(child.get(), source.get());
        }
    }
    // The source text was not kept, so null is passed and fileAdded or linkAdded asks the node for
    // it again.
    for (const Ref<IInterface>& child : sharing)
        enterChild(child.get(), nullptr);
}

bool CISOVolumeBuilder::namesProjectPath(IString* source)
{
    // A colon marks a source outside the project. "D:/a.txt" has one and is entered at once, while
    // "/docs/a.txt" has none and waits in the sharing list. A node without a source is not held
    // back either.
    return source && source->GetA() && !std::strchr(source->GetA(), ':');
}

void CISOVolumeBuilder::enterChild(IInterface* child, IString* source)
{
    if (Ref<IDataComponentFile> file = queryAs<IDataComponentFile>(child, iid::DataComponentFile))
        fileAdded(component_.get(), file.get(), source);
    else if (Ref<IDataComponentLink> link = queryAs<IDataComponentLink>(child, iid::DataComponentLink))
        linkAdded(component_.get(), link.get(), source);
}

// ---- Flags and boot settings ----

void CISOVolumeBuilder::applyFlags()
{
    // If a new volume is adopted here, its rebuild has already applied the flags, and the null
    // returned in quiet mode ends this call.
    Ref<CISOVolume> volume = getVolume(true);
    if (!volume)
        return;
    // A missing provider counts as a failure just like a negative answer. The volume then keeps
    // the flags it had, and the failure is only noted: throwing here would break off a rebuild or
    // a removal halfway.
    const std::int32_t flags = flagsProvider_ ? flagsProvider_(flagsContext_, largeFiles_ != 0) : -1;
    if (flags < 0) {
        flagsFailed_ = true;
        return;
    }
    std::uint32_t word = std::uint32_t(flags);
    // For example, provider flags of 0x3 become 0x43.
    if (options_ & 1)
        word |= kStopAtReadFailure;
    volume->SetFlags(word);
}

void CISOVolumeBuilder::raiseFlagsFailure()
{
    if (!flagsFailed_)
        return;
    // Cleared before the throw, so that one failure is raised once and does not spill over into
    // the next event.
    flagsFailed_ = false;
    throw fs::CException();
}

// Reports a failure by its answer instead of an exception. An older failure is cleared first, so
// the answer speaks for this call alone, and the exchange leaves none behind for the next event.
// When the provider has no volume, nothing is applied and the answer is true.
bool CISOVolumeBuilder::ApplyFilesystemFlags()
{
    flagsFailed_ = false;
    applyFlags();
    return !std::exchange(flagsFailed_, false);
}

// Passes the stored options and stream on even when they are null, so a setting that was cleared
// reaches the volume too. Without a volume they stay stored, and the next rebuild hands them over.
void CISOVolumeBuilder::applyElTorito()
{
    Ref<CISOVolume> volume = getVolume(false);
    if (!volume)
        return;
    Ref<CElToritoBootImage> image;
    if (bootOptions_)
        image = Ref<CElToritoBootImage>::adopt(ParseElToritoBootOptions(bootOptions_.get()));
    volume->SetBootImage(image.get());
    volume->SetBootImageStream(bootStream_.get());
}

// ---- Node map ----

CISOVolumeBuilder::Entry* CISOVolumeBuilder::find(IDataComponentNode* node)
{
    // The key is the pointer of the node face, so callers holding another interface must go
    // through nodeFace first.
    auto it = nodes_.find(node);
    return it == nodes_.end() ? nullptr : &it->second;
}

// The result carries no added reference; the map entry holds one for as long as it exists. Null
// when the node was never entered.
INode* CISOVolumeBuilder::FindVolumeNode(IDataComponentNode* node) const
{
    Ref<IDataComponentNode> key = nodeFace(node);
    auto it = nodes_.find(key.get());
    return it == nodes_.end() ? nullptr : it->second.volumeNode.get();
}

Ref<IDirectory> CISOVolumeBuilder::directoryOf(IDataComponentNode* node)
{
    // Null in three cases: no node, a node without an entry, or an entry whose volume node is not
    // a directory. Callers take it as a sign to leave the event alone.
    Entry* e = node ? find(node) : nullptr;
    return e ? queryAs<IDirectory>(e->volumeNode.get(), iid::Directory) : Ref<IDirectory>();
}

// The entry's reference keeps the project node alive, so its address, which is the key, cannot be
// reused by another node. Overwriting an entry clears its mark without lowering largeFiles_, so a
// counted node must be forgotten, or the counter reset, beforehand.
void CISOVolumeBuilder::enter(IDataComponentNode* node, INode* volumeNode)
{
    Entry& e = nodes_[node];
    e.node = Ref<IDataComponentNode>(node);
    e.volumeNode = Ref<INode>(volumeNode);
    e.countedLarge = false;
}

void CISOVolumeBuilder::copyTimes(IDataComponentNode* node, INode* volumeNode)
{
    for (std::int32_t index = 0; index < 3; ++index) {
        // Zeroed for each index, so a time the node does not fill in is not carried over from the
        // one before.
        FileTimeValue t{};
        node->GetTime(&t, index);
        const ZonedTime z{t.localOffset, t.utc};
        volumeNode->SetTime(index, &z);
    }
}

// Needs the entry made by enter, because the mark in it is what lets forget take the count back. A
// size equal to the threshold counts as large. The provider is told only whether there is a large
// file, so the flags are applied when the count goes from 0 to 1 and not when it goes from 1 to 2.
void CISOVolumeBuilder::countIfLarge(IDataComponentNode* node, INode* volumeNode)
{
    Entry* e = find(node);
    if (!e || volumeNode->GetSize() < threshold_)
        return;
    e->countedLarge = true;
    if (++largeFiles_ == 1)
        applyFlags();
}

// The counterpart of countIfLarge: when the last large file goes, the flags are applied again with
// the large-file answer false. It changes the map and the counter but leaves the volume's node in
// place, which callers remove themselves.
void CISOVolumeBuilder::forget(IDataComponentNode* node)
{
    auto it = nodes_.find(node);
    if (it == nodes_.end())
        return;
    if (it->second.countedLarge) {
        it->second.countedLarge = false;
        --largeFiles_;
        if (largeFiles_ == 0 && getVolume(false))
            applyFlags();
    }
    // The volume may have been replaced meanwhile, which empties the map.
    it = nodes_.find(node);
    if (it != nodes_.end())
        nodes_.erase(it);
}

void CISOVolumeBuilder::removeFolderTree(IDataComponentNode* folderNode)
{
    // Looked up before the loop, which erases the folder's own entry.
    Ref<IDirectory> noted = directoryOf(folderNode);
    Ref<IDataComponentFolder> top = queryAs<IDataComponentFolder>(folderNode, iid::DataComponentFolder);
    std::vector<Ref<IDataComponentFolder>> stack;
    if (top)
        stack.push_back(top);
    while (!stack.empty()) {
        Ref<IDataComponentFolder> folder = std::move(stack.back());
        stack.pop_back();
        Ref<IEnum> children = Ref<IEnum>::adopt(folder->EnumChildren(kEveryChild));
        while (children && children->HasMore()) {
            Ref<IInterface> child = Ref<IInterface>::adopt(children->Next(iid::Main));
            if (Ref<IDataComponentFolder> sub = queryAs<IDataComponentFolder>(child.get(), iid::DataComponentFolder))
                stack.push_back(sub);
            else if (Ref<IDataComponentNode> n = nodeFace(child.get()))
                forget(n.get());
        }
        forget(nodeFace(folder.get()).get());
    }
    if (!noted)
        return;
    // Removing the directory from its parent takes its contents along. The root has no parent, or
    // is its own, and cannot be removed, so for it the children are taken out one by one below.
    Ref<IDirectory> parent = Ref<IDirectory>::adopt(noted->GetParent());
    if (parent && !sameObject(parent.get(), noted.get())) {
        parent->RemoveChild(noted.get());
        return;
    }
    Ref<IEnum> children = Ref<IEnum>::adopt(noted->EnumChildren(3));
    // Collected first, so that no child is removed while the enumeration is still running.
    std::vector<Ref<INode>> all;
    while (children && children->HasMore())
        if (Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(children->Next(iid::Node))))
            all.push_back(n);
    for (const Ref<INode>& n : all)
        noted->RemoveChild(n.get());
}

// ---- Events ----

bool CISOVolumeBuilder::OnAttached(IInterface*)
{
    guardedVoid([&] {
        refresh();
        raiseFlagsFailure();
    });
    return true;
}

void CISOVolumeBuilder::OnDetached(IInterface*) {}

void CISOVolumeBuilder::OnFolderAdded(IDataComponent*, IDataComponentFolder* folder)
{
    guardedVoid([&] {
        folderAdded(folder);
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::folderAdded(IDataComponentFolder* folder)
{
    // After a rebuild the walk has already entered this folder from the project, and adding it
    // here would make a second directory.
    if (!folder || refresh() != Refreshed::Same)
        return;
    Ref<IDataComponentNode> node = nodeFace(folder);
    Ref<IDataComponentFolder> parentFolder = Ref<IDataComponentFolder>::adopt(node->GetParent());
    Ref<IDirectory> parent = directoryOf(nodeFace(parentFolder.get()).get());
    if (!parent)
        return;
    Ref<IDirectory> directory = Ref<IDirectory>::adopt(parent->AddDirectory(discName(node.get()).get()));
    if (!directory)
        return;
    // Done before the directory is entered, once it has its disc name.
    CheckDVDVideoFolder(directory.get());
    enter(node.get(), directory.get());
    copyTimes(node.get(), directory.get());
}

bool CISOVolumeBuilder::CanAddFile(IDataComponent*, IDataComponentFile* file)
{
    return guarded(false, [&] {
        const bool answer = canAddFile(file);
        raiseFlagsFailure();
        return answer;
    });
}

// Asks the flags provider beforehand whether it has flags for a file of this size. Where there is
// nothing to ask, with no volume, a fresh rebuild, no file or no flags provider, the file is
// allowed.
bool CISOVolumeBuilder::canAddFile(IDataComponentFile* file)
{
    if (!volumeProvider_) {
        volume_.reset();
        return true;
    }
    if (refresh() != Refreshed::Same)
        return true;
    if (!file || !flagsProvider_)
        return true;
    // A negative size turns huge in the unsigned comparison, -1 becoming 18446744073709551615, so
    // the second test keeps it from passing for a large file.
    const bool large = std::uint64_t(file->GetSize()) >= threshold_ && file->GetSize() >= 0;
    return flagsProvider_(flagsContext_, large) >= 0;
}

void CISOVolumeBuilder::OnFileAdded(IDataComponent* component, IDataComponentFile* file)
{
    guardedVoid([&] {
        fileAdded(component, file);
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::fileAdded(IDataComponent* component, IDataComponentFile* file, IString* knownSource)
{
    if (!file || refresh() != Refreshed::Same)
        return;
    Ref<IDataComponentNode> node = nodeFace(file);
    Ref<IDataComponentFolder> parentFolder = Ref<IDataComponentFolder>::adopt(node->GetParent());
    Ref<IDirectory> parent = directoryOf(nodeFace(parentFolder.get()).get());
    // CreateVolumeFile takes the concrete directory class, so a parent that does not answer this
    // identity gets no file.
    Ref<CISODirectory> directory = queryAs<CISODirectory>(parent.get(), kCISODirectoryIdentity);
    if (!directory)
        return;
    Ref<IString> name = discName(node.get());
    Ref<IString> source = knownSource ? Ref<IString>(knownSource) : Ref<IString>::adopt(node->GetSource());
    Ref<IFile> made;
    Ref<IInterface> attached = Ref<IInterface>::adopt(file->GetAttachedObject());
    // An attached object that can create streams comes before the source path. If it yields no
    // stream, or the directory does not accept the file, CreateVolumeFile below makes the file
    // from the source.
    if (Ref<IReadStreamCreator> creator = queryAs<IReadStreamCreator>(attached.get(), iid::ReadStreamCreator)) {
        Ref<IReadStream> stream = Ref<IReadStream>::adopt(creator->CreateReadStream(source.get(), status_.get()));
        if (stream)
            made = Ref<IFile>::adopt(parent->AddFile(name.get(), stream.get()));
        // A DVD-video file is placed by its name whatever delivers its data.
        if (made)
            CheckDVDVideoFile(made.get());
    }
    if (!made)
        made = Ref<IFile>::adopt(CreateVolumeFile(this, component, directory.get(), name.get(), source.get()));
    if (!made)
        return;
    // The entry and the times come before the large-file step, whose flags may fail.
    enter(node.get(), made.get());
    copyTimes(node.get(), made.get());
    countIfLarge(node.get(), made.get());
}

void CISOVolumeBuilder::OnLinkAdded(IDataComponent* component, IDataComponentLink* link)
{
    guardedVoid([&] {
        linkAdded(component, link);
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::linkAdded(IDataComponent* component, IDataComponentLink* link, IString* knownSource)
{
    // As in fileAdded, a rebuild has already entered the link. Links have no attached object, so
    // their file comes straight from CreateVolumeFile.
    if (!link || refresh() != Refreshed::Same)
        return;
    Ref<IDataComponentNode> node = nodeFace(link);
    Ref<IDataComponentFolder> parentFolder = Ref<IDataComponentFolder>::adopt(node->GetParent());
    Ref<IDirectory> parent = directoryOf(nodeFace(parentFolder.get()).get());
    Ref<CISODirectory> directory = queryAs<CISODirectory>(parent.get(), kCISODirectoryIdentity);
    if (!directory)
        return;
    Ref<IString> source = knownSource ? Ref<IString>(knownSource) : Ref<IString>::adopt(node->GetSource());
    Ref<IFile> made = Ref<IFile>::adopt(
        CreateVolumeFile(this, component, directory.get(), discName(node.get()).get(), source.get()));
    if (!made)
        return;
    enter(node.get(), made.get());
    copyTimes(node.get(), made.get());
    countIfLarge(node.get(), made.get());
}

void CISOVolumeBuilder::OnNodeRemoved(IDataComponent*, IDataComponentFolder* parent, IDataComponentNode* node)
{
    guardedVoid([&] {
        // Goes on after a rebuild too, since the walk may just have entered this node. For a file
        // or link without an entry nodeRemoved does nothing.
        if (refresh() != Refreshed::None)
            nodeRemoved(parent, node);
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::nodeRemoved(IDataComponentFolder* parentFolder, IDataComponentNode* given)
{
    Ref<IDataComponentNode> node = nodeFace(given);
    if (!node)
        return;
    if (node->GetKind() == std::int32_t(NodeKind::Folder)) {
        removeFolderTree(node.get());
        return;
    }
    Entry* e = find(node.get());
    if (!e)
        return;
    // Copied with its own reference, because forget erases the entry while the volume node is
    // still needed for RemoveChild.
    Ref<INode> volumeNode = e->volumeNode;
    if (CISOFile* file = FileOf(volumeNode.get()))
        streamToNode_.Remove(file);
    UncheckDVDVideoFile(volumeNode.get());
    Ref<IDirectory> parent = directoryOf(nodeFace(parentFolder).get());
    forget(node.get());
    if (parent)
        parent->RemoveChild(volumeNode.get());
}

void CISOVolumeBuilder::OnTimeChanging(IDataComponent*, IDataComponentNode* node, std::int32_t index,
                                       FileTimeValue newValue)
{
    guardedVoid([&] {
        // A rebuild reads the time from the node, while the event brings the new one, so the new
        // value is set in that case as well.
        if (refresh() != Refreshed::None) {
            if (Entry* e = find(nodeFace(node).get())) {
                const ZonedTime z{newValue.localOffset, newValue.utc};
                e->volumeNode->SetTime(index, &z);
            }
        }
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnRenamed(IDataComponent*, IDataComponentNode* given, IString*, IString*)
{
    guardedVoid([&] {
        // A rebuild has already taken the name from the node. Otherwise the name is read through
        // discName and not from the event's strings, so that a converted disc name keeps its
        // precedence.
        if (refresh() == Refreshed::Same) {
            Ref<IDataComponentNode> node = nodeFace(given);
            if (Entry* e = node ? find(node.get()) : nullptr) {
                Ref<INode> volumeNode = e->volumeNode;
                volumeNode->SetName(discName(node.get()).get());
                CheckDVDVideoFolder(volumeNode.get());
                CheckDVDVideoFile(volumeNode.get());
            }
        }
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnAttachedObjectChanging(IDataComponent*, IDataComponentFile*, IInterface*)
{
    guardedVoid([&] {
        refresh();
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnLabelChanging(IDataComponent*, IString* newLabel)
{
    guardedVoid([&] {
        // The new label is set after a rebuild as well, because the rebuild used the label the
        // component gave at that moment. volume_ is not null here, as refresh answers None without
        // a volume.
        if (refresh() != Refreshed::None)
            volume_->SetLabel(newLabel);
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnSizeChanging(IDataComponent*, IDataComponentNode*, std::int64_t)
{
    guardedVoid([&] {
        refresh();
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnSourceChanged(IDataComponent*, IDataComponentNode*, std::uint32_t, IString*, std::int64_t) {}

// The component reports a name after it has entered or left the list, so the flags
// provider sees the list as it now is.
void CISOVolumeBuilder::OnFilesystemAdded(IDataComponent*, IString*)
{
    guardedVoid([&] {
        applyFlags();
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnFilesystemRemoved(IDataComponent*, IString*)
{
    guardedVoid([&] {
        applyFlags();
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnImageModeChanging(IProjectParams*, std::int32_t) {}

void CISOVolumeBuilder::paramsChanging()
{
    // A large file fixes the file systems (only some carry it); the change waits until it is
    // gone, when the flags are applied anyway.
    if (largeFiles_ != 0)
        return;
    if (refresh() == Refreshed::None)
        return;
    applyFlags();
}

void CISOVolumeBuilder::OnDiscIdChanging(IProjectParams*, IString*)
{
    guardedVoid([&] {
        paramsChanging();
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnDiscTypeNameChanging(IProjectParams*, IString*)
{
    guardedVoid([&] {
        paramsChanging();
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnDiscCategoryNameChanging(IProjectParams*, IString*)
{
    guardedVoid([&] {
        paramsChanging();
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::bootImageChanging(IString* url)
{
    // Dropped first, so a null or unresolved address leaves no boot stream instead of the previous
    // one.
    bootStream_.reset();
    if (url && locators_) {
        Ref<IReadStreamLocator> entry = Ref<IReadStreamLocator>::adopt(locators_->GetLocator(url));
        // The locator entry may itself be a stream; the manager is asked to create one only when
        // it is not.
        bootStream_ = queryAs<IReadStream>(entry.get(), iid::ReadStream);
        if (!bootStream_ && entry && manager_)
            bootStream_ = Ref<IReadStream>::adopt(manager_->CreateReadStreamFromLocator(entry.get(), status_.get()));
    }
    applyElTorito();
}

void CISOVolumeBuilder::bootOptionsChanging(IString* options)
{
    bootOptions_ = Ref<IString>(options);
    applyElTorito();
}

void CISOVolumeBuilder::OnBootImageSourceChanging(IElToritoComponent*, IString* newUrl)
{
    guardedVoid([&] {
        bootImageChanging(newUrl);
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::OnBootOptionsChanging(IElToritoComponent*, IString* newOptions)
{
    guardedVoid([&] {
        bootOptionsChanging(newOptions);
        raiseFlagsFailure();
    });
}

// ---- The creator's operations ----

void CISOVolumeBuilder::detachComponent()
{
    if (!component_)
        return;
    // Moved out, so component_ is null from here on and a second call, such as the destructor's,
    // returns at once. The local reference keeps the component alive until the listeners have
    // left.
    Ref<IDataComponent> component = std::move(component_);
    component->RemoveListener(dataFace());
    Ref<IInterface> project = Ref<IInterface>::adopt(component->GetProject());
    if (Ref<IElToritoComponent> elTorito = elToritoOf(project.get()))
        elTorito->RemoveListener(elToritoFace());
    if (Ref<IProjectParams> params = paramsOf(project.get()))
        params->RemoveListener(paramsFace());
}

void CISOVolumeBuilder::SetDataComponent(IDataComponent* component)
{
    guardedVoid([&] {
        detachComponent();
        component_ = Ref<IDataComponent>(component);
        if (!component_)
            return;
        // Must precede the boot image step below, which looks its address up in this map. A
        // component without a map leaves the present one in use.
        if (Ref<IReadStreamLocatorMap> map = Ref<IReadStreamLocatorMap>::adopt(component_->GetLocatorMap()))
            locators_ = map;
        component_->AddListener(dataFace());
        Ref<IInterface> project = Ref<IInterface>::adopt(component_->GetProject());
        if (Ref<IElToritoComponent> elTorito = elToritoOf(project.get())) {
            elTorito->AddListener(elToritoFace());
            // A listener hears of later changes, so the present values are read here once. Either
            // call may bring in the volume and start a rebuild, which is why component_ is set
            // before.
            Ref<IString> url = Ref<IString>::adopt(elTorito->GetBootImageSource());
            bootImageChanging(url.get());
            Ref<IString> options = Ref<IString>::adopt(elTorito->GetBootOptions());
            bootOptionsChanging(options.get());
        }
        if (Ref<IProjectParams> params = paramsOf(project.get()))
            params->AddListener(paramsFace());
        raiseFlagsFailure();
    });
}

void CISOVolumeBuilder::SetBaseDiscLocator(IString* locator)
{
    guardedVoid([&] {
        baseDisc_ = Ref<IString>(locator);
        if (!component_)
            return;
        applyFlags();
        Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(component_->GetRootFolder());
        // Walks in relink mode: each link's volume file is removed and made again with the new
        // base disc in place, while folders and other files stay as they are.
        if (root)
            walk(root.get(), kFoldersAndLinks, true);
        raiseFlagsFailure();
    });
}

IString* CISOVolumeBuilder::GetBaseDiscLocator()
{
    // The caller gets a reference of its own to release, or null when no base disc is set.
    if (baseDisc_)
        baseDisc_->AddRef();
    return baseDisc_.get();
}

// Does not fetch a volume; the next event or setting that asks for one does, and fills it then. A
// null provider drops the volume and the map together, as entries must not outlast the volume they
// point into.
void CISOVolumeBuilder::SetVolumeProvider(VolumeProvider provider, void* context)
{
    volumeProvider_ = provider;
    volumeContext_ = context;
    if (!provider) {
        volume_.reset();
        clearNodeMap();
    }
}

void CISOVolumeBuilder::SetFlagsProvider(FlagsProvider provider, void* context)
{
    flagsProvider_ = provider;
    flagsContext_ = context;
}

bool CISOVolumeBuilder::SetOptions(std::uint32_t options)
{
    options_ = options;
    guardedVoid([&] {
        // The options are stored first, because the rebuild reads them in applyFlags.
        rebuild(true);
        raiseFlagsFailure();
    });
    return true;
}

void CISOVolumeBuilder::SetStatusDevice(IStatusDevice* status)
{
    status_ = Ref<IStatusDevice>(status);
    guardedVoid([&] {
        // File streams receive the status device when they are created, so the tree is emptied and
        // entered again to give them the new one.
        rebuild(true);
        raiseFlagsFailure();
    });
}

IReadStreamLocatorMap* CISOVolumeBuilder::GetLocatorMap()
{
    if (locators_)
        locators_->AddRef();
    return locators_.get();
}

// Leaves the map alone. The next volume the provider offers differs from the null held here, so it
// is adopted, which clears the map and rebuilds.
void CISOVolumeBuilder::DropVolume() { volume_.reset(); }

} // namespace orbx
