#include "stream/CMMCDiscScheme.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/UrlFunctions.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/DriveInfo.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocator.h"
#include "tavu/win32/clock.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace orbx {

namespace {

using Hold = tavu::win32::CriticalSection::Hold;

constexpr char kScheme[] = "mmcdisc";
// The byte stream over a disc buffers one block: its reader asks for what it needs.
constexpr std::uint32_t kByteStreamBufferBlocks = 1;
// Whole raw sectors come from the sessions' stream in read mode 0, not from a format.
constexpr std::int32_t kRawFormat = 0;
constexpr std::int32_t kRawReadMode = 0;
constexpr std::uint32_t kCreateAndRead = 0;

struct SectorMode {
    const char* name;
    std::int32_t format;
};
// The disc object's sector format codes; any other name reads raw sectors.
constexpr SectorMode kSectorModes[] = {
    {"mode1", 8}, {"mode2", 13}, {"mode2form1", 10}, {"mode2form2", 12}, {"audio", -3},
};

bool equalsWord(const std::string& text, const char* word)
{
    if (text.size() != std::strlen(word))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

std::int32_t sectorFormatOf(const std::string& name)
{
    for (const SectorMode& m : kSectorModes)
        if (equalsWord(name, m.name))
            return m.format;
    return kRawFormat;
}

// One "%d" field: blanks, a sign, at least one digit; what follows is not examined.
bool readInt(const std::string& field, std::int32_t& out)
{
    std::size_t at = field.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return false;
    if (field[at] == '+' && at + 1 < field.size() && field[at + 1] != '-')
        ++at;
    const char* first = field.data() + at;
    const auto [next, error] = std::from_chars(first, field.data() + field.size(), out);
    return error == std::errc() && next != first;
}

struct DiscUrl {
    std::int32_t hostAdapter = 0, target = 0, lun = 0;
    std::int32_t format = kRawFormat;
};

// Cut at the last '?', then at the last '#', split at slashes without empty fields: the
// scheme, three numbers and the mode's name; further fields are ignored.
bool parseDiscUrl(const char* text, DiscUrl& out)
{
    std::string copy(text);
    copy.resize(std::min(copy.size(), copy.rfind('?')));
    copy.resize(std::min(copy.size(), copy.rfind('#')));
    std::vector<std::string> fields;
    for (std::size_t at = 0; at <= copy.size() && fields.size() < 5;) {
        std::size_t end = copy.find('/', at);
        if (end == std::string::npos)
            end = copy.size();
        if (end > at)
            fields.push_back(copy.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 5 || !readInt(fields[1], out.hostAdapter) || !readInt(fields[2], out.target) ||
        !readInt(fields[3], out.lun))
        return false;
    out.format = sectorFormatOf(fields[4]);
    return true;
}

// The system's millisecond timer, through the library's clock; it wraps every 49.7 days.
std::uint32_t nowMs() { return static_cast<std::uint32_t>(tavu::win32::currentTimeMicros() / 1000); }

} // namespace

CMMCDiscScheme::CMMCDiscScheme(IManager* manager) : manager_(manager) {}

void* CMMCDiscScheme::face(std::int32_t interfaceNumber)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::ReadStreamCreator:
        return static_cast<IReadStreamCreator*>(this);
    case iid::BlockReadStreamCreator:
        return static_cast<IBlockReadStreamCreator*>(this);
    case iid::DiscCache:
        return static_cast<IDiscCache*>(this);
    default:
        return nullptr;
    }
}

IBlockReadStream* CMMCDiscScheme::CreateBlockReadStream(IString* url, IStatusDevice*)
{
    return guarded<IBlockReadStream*>(nullptr, [&]() -> IBlockReadStream* {
        const char* text = url ? url->GetA() : nullptr;
        DiscUrl address;
        if (!text || !UrlHasScheme(text, kScheme) || !parseDiscUrl(text, address))
            return nullptr;
        Ref<ICDR> disc = Ref<ICDR>::adopt(GetDisc(address.hostAdapter, address.target, address.lun));
        if (!disc)
            return nullptr;
        if (address.format == kRawFormat)
            return disc->CreateSessionsBlockStream(kRawReadMode);
        return disc->CreateDiscReadStream(address.format);
    });
}

IReadStream* CMMCDiscScheme::CreateReadStream(IString* url, IStatusDevice* sd)
{
    return guarded<IReadStream*>(nullptr, [&]() -> IReadStream* {
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(CreateBlockReadStream(url, sd));
        IManager* manager = nullptr;
        {
            Hold hold(lock_);
            manager = manager_;
        }
        if (!blocks || !manager)
            return nullptr;
        return manager->CreateBlock2NormalReadStream(blocks.get(), kByteStreamBufferBlocks, sd);
    });
}

IReadStream* CMMCDiscScheme::CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd)
{
    if (!locator)
        return nullptr;
    Ref<IString> name = Ref<IString>::adopt(locator->GetFullName());
    return CreateReadStream(name.get(), sd);
}

IBlockReadStream* CMMCDiscScheme::CreateBlockReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd)
{
    if (!locator)
        return nullptr;
    Ref<IString> name = Ref<IString>::adopt(locator->GetFullName());
    return CreateBlockReadStream(name.get(), sd);
}

ICDR* CMMCDiscScheme::GetDisc(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun)
{
    // Declared before the hold: what the cache lets go of is released after the lock.
    std::vector<Ref<ICDR>> dropped;
    Hold hold(lock_);
    if (!manager_)
        return nullptr;
    const Address address{hostAdapter, target, lun};
    const std::uint32_t now = nowMs();
    auto it = cache_.find(address);
    if (it != cache_.end()) {
        Ref<ICDR> disc = it->second.disc;
        // An unsigned difference, so that the timer's wrap does not make a fresh entry stale.
        if (static_cast<std::uint32_t>(now - it->second.checked) <= kMaxAgeMs)
            return disc.detach();
        // Unchanged, the entry keeps its time: the next request asks again.
        if (!disc->HasDiscChanged())
            return disc.detach();
        Ref<ICDR> reread = disc->Attach() ? disc : nullptr;
        remember(address, reread, now, dropped);
        return reread.detach();
    }
    Ref<ICDR> found = discFromDrives(address);
    remember(address, found, now, dropped);
    return found.detach();
}

// Looked up again rather than kept from before: a Clear on this thread, reached through the
// disc's reads, may have removed the entry meanwhile. An address without a readable disc keeps
// no entry, so that addresses nobody can open (a host's typing, a fuzzed URL) cost nothing.
void CMMCDiscScheme::remember(const Address& address, const Ref<ICDR>& disc, std::uint32_t now,
                              std::vector<Ref<ICDR>>& dropped)
{
    auto it = cache_.find(address);
    if (!disc) {
        if (it != cache_.end()) {
            dropped.push_back(std::move(it->second.disc));
            cache_.erase(it);
        }
        return;
    }
    if (it == cache_.end())
        it = cache_.emplace(address, Entry{}).first;
    dropped.push_back(std::exchange(it->second.disc, disc));
    it->second.checked = now;
}

Ref<ICDR> CMMCDiscScheme::discFromDrives(const Address& address)
{
    if (!enumerated_ && manager_->GetReaderCount() == 0) {
        std::uint32_t elapsedMs = 0;
        manager_->EnumerateDevices(&elapsedMs, nullptr, nullptr);
        enumerated_ = true;
    }
    const std::int32_t count = manager_->GetReaderCount();
    for (std::int32_t i = 0; i < count; ++i) {
        Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(manager_->GetReader(i));
        DriveInfo info{};
        if (!drive || !drive->GetDeviceInfo(&info))
            continue;
        if (static_cast<std::int8_t>(info.hostAdapter) != address.hostAdapter ||
            static_cast<std::int8_t>(info.target) != address.target ||
            static_cast<std::int8_t>(info.lun) != address.lun)
            continue;
        std::int32_t status = 0;
        return Ref<ICDR>::adopt(drive->CreateDisc(kCreateAndRead, &status));
    }
    return {};
}

void CMMCDiscScheme::Clear(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun)
{
    Ref<ICDR> dropped;
    Hold hold(lock_);
    auto it = cache_.find(Address{hostAdapter, target, lun});
    if (it == cache_.end())
        return;
    dropped = std::move(it->second.disc);
    cache_.erase(it);
}

std::size_t CMMCDiscScheme::GetCachedDiscCount()
{
    Hold hold(lock_);
    return cache_.size();
}

void CMMCDiscScheme::Detach()
{
    std::map<Address, Entry> dropped;
    Hold hold(lock_);
    dropped.swap(cache_);
    manager_ = nullptr;
}

} // namespace orbx
