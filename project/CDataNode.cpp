#include "project/CDataNode.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "project/CDataComponentObject.h"
#include "project/CDataComponent_Impl.h"
#include "project/CDataFolder.h"
#include "project/DataComponentLink.h"
#include "core/ProjectManager.h"
#include "orbx/IReadStream.h"
#include "stream/LocalTime.h"

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace orbx {

namespace {

std::uint64_t nextIdentity()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

IString* handOut(const Ref<IString>& text)
{
    if (text)
        text->AddRef();
    return text.get();
}

} // namespace

CDataNode::CDataNode(DataComponentLink* link, IString* name, IString* convertedName, IString* sourceUrl,
                     std::int64_t size)
    : link_(link), size_(size), identity_(nextIdentity())
{
    link_->addRef();
    FileTimeValue t = CurrentFileTimeValue();
    times_[0] = times_[1] = times_[2] = t;
    keepNames(name, convertedName);
    try {
        replaceSource(sourceUrl);
    } catch (...) {
        link_->release();
        throw;
    }
    if (size_ < 0)
        determineSize();
}

CDataNode::~CDataNode()
{
    name_.reset();
    converted_.reset();
    source_.reset();
    link_->release();
}

CDataComponent_Impl* CDataNode::component() const
{
    return link_->component;
}

void CDataNode::keepNames(IString* name, IString* convertedName)
{
    name_ = Ref<IString>(name);
    converted_ = Ref<IString>(convertedName);
    nameText_ = name->GetW();
    nameLength_ = name->GetLength();
    convertedText_ = convertedName ? convertedName->GetW() : nullptr;
    convertedLength_ = convertedName ? convertedName->GetLength() : 0;
}

void CDataNode::replaceSource(IString* sourceUrl)
{
    Ref<IReadStreamLocator> locator;
    if (link_->locatorMap)
        locator = Ref<IReadStreamLocator>::adopt(link_->locatorMap->GetLocator(sourceUrl));
    if (!locator)
        throw std::bad_alloc();
    source_ = locator;
}

void CDataNode::determineSize()
{
    if (IManager* manager = ProjectManager()) {
        Ref<IReadStreamCreator> creator = queryAs<IReadStreamCreator>(manager, iid::ReadStreamCreator);
        Ref<IString> url = Ref<IString>::adopt(getSource());
        if (creator && url) {
            Ref<IReadStream> stream = Ref<IReadStream>::adopt(creator->CreateReadStream(url.get(), nullptr));
            if (stream)
                size_ = static_cast<std::int64_t>(stream->GetSize());
        }
    }
    if (size_ < 0)
        size_ = 0;
}

bool CDataNode::setNames(IString* name, IString* convertedName)
{
    if (!name || !convertedName) {
        ORBX_SetLastError(MessageId::Unknown, nullptr);
        return false;
    }
    Ref<IString> oldName = name_;
    Ref<IString> oldConverted = converted_;
    CDataFolder* folder = parent_;
    if (folder)
        folder->unlinkChild(this);
    keepNames(name, convertedName);
    if (folder && !folder->relinkChild(this)) {
        // Without memory for the new places the node goes back under its old names.
        keepNames(oldName.get(), oldConverted.get());
        if (!folder->relinkChild(this))
            folder->dropUnlinkedChild(this);
        return false;
    }
    if (CDataComponent_Impl* c = component())
        c->NotifyRenamed(nodeFace(), oldName.get(), oldConverted.get());
    return true;
}

IString* CDataNode::getName()
{
    return handOut(name_);
}

IString* CDataNode::getConvertedName()
{
    return handOut(converted_);
}

void CDataNode::getTime(FileTimeValue* out, std::int32_t index)
{
    if (out && index >= 0 && index < 3)
        *out = times_[index];
}

void CDataNode::setTime(FileTimeValue value, std::int32_t index)
{
    if (index < 0 || index >= 3)
        return;
    if (CDataComponent_Impl* c = component())
        c->NotifyTimeChanging(nodeFace(), index, value);
    times_[index] = value;
}

void CDataNode::setSize(std::int64_t size)
{
    if (CDataComponent_Impl* c = component())
        c->NotifySizeChanging(nodeFace(), size);
    size_ = size;
}

IString* CDataNode::getSource()
{
    return source_->GetFullName();
}

IDataComponentFolder* CDataNode::getParent()
{
    if (!parent_)
        return nullptr;
    IDataComponentFolder* face = parent_;
    face->AddRef();
    return face;
}

IString* CDataNode::getPath()
{
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::vector<const CDataNode*> chain;
        std::size_t length = 0;
        for (const CDataNode* n = this; n && !n->isRoot_; n = n->parent_) {
            chain.push_back(n);
            length += 1 + n->nameLength_;
        }
        std::wstring path;
        path.reserve(length ? length : 1);
        for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
            path += L'/';
            path.append((*at)->nameText_, (*at)->nameLength_);
        }
        if (path.empty())
            path = L"/";
        IManager* manager = ProjectManager();
        if (!manager && component())
            manager = component()->componentManager();
        IString* text = manager ? manager->CreateStringWUTF8(path.c_str(), std::int32_t(path.size())) : nullptr;
        if (!text)
            throw std::bad_alloc();
        return text;
    });
}

IDataComponent* CDataNode::getComponent()
{
    CDataComponent_Impl* c = component();
    if (!c)
        return nullptr;
    IDataComponent* face = c;
    face->AddRef();
    return face;
}

IFilesystemObject* CDataNode::createSnapshot()
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        return CDataComponentObject::snapshot(nodeFace());
    });
}

} // namespace orbx
