#include "disc/CCDText_Impl.h"

#include "orbx/ICDInfo.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"

#include <algorithm>
#include <string>

namespace orbx {

namespace {

constexpr std::int32_t kPackBytes = 18, kTextBytes = 12;
constexpr std::uint8_t kFirstTextType = 0x80, kLastTextType = 0x85;

std::int32_t blockOf(const std::uint8_t* pack) { return (pack[3] >> 4) & 0x07; }
bool doubleByte(const std::uint8_t* pack) { return (pack[3] & 0x80) != 0; }
// How many characters of the pack's first text stand in the packs before it (15: 15 or more).
std::int32_t positionOf(const std::uint8_t* pack) { return pack[3] & 0x0F; }
std::int32_t limitOf(const std::uint8_t* pack) { return doubleByte(pack) ? kTextBytes / 2 : kTextBytes; }
std::int32_t lengthOf(IString* text) { return text ? static_cast<std::int32_t>(text->GetLength()) : 0; }

} // namespace

ICDText* ReadDiscCDText(IManager* manager, ICDR* disc)
{
    // The structure read that includes the CD-Text packs.
    constexpr std::uint32_t kWithCdText = 130;
    constexpr std::int32_t kComplete = 2;
    const Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc->GetDrive());
    if (!drive)
        return nullptr;
    const Ref<ICDInfo> info = Ref<ICDInfo>::adopt(drive->ReadDiscInfo(kWithCdText));
    if (!info || !disc->IsSameDisc(info.get()) || !info->GetCDTextPacks())
        return nullptr;
    return new CCDText_Impl(manager, disc, info->GetCDTextPacks(), static_cast<std::int32_t>(info->GetCDTextPackCount()),
                            disc->GetDiscStatus() == kComplete);
}

CCDText_Impl::CCDText_Impl(IManager* manager, ICDR* disc, const std::uint8_t* packs, std::int32_t packCount,
                           bool readOnly)
    : manager_(manager), disc_(disc)
{
    manager_->AddRef();
    disc_->AddRef();
    if (!packs)
        packCount = 0;
    std::int32_t blockCount = 1;
    for (std::int32_t i = 0; i < packCount; ++i)
        blockCount = std::max(blockCount, blockOf(packs + i * kPackBytes) + 1);
    const std::int32_t tracks = std::max(0, disc_->GetTrackCount());
    blocks_.resize(static_cast<std::size_t>(blockCount));
    for (TextBlock& b : blocks_)
        b.tracks.resize(static_cast<std::size_t>(tracks));
    for (std::int32_t b = 0; b < blockCount; ++b) {
        current_ = b;
        const std::uint8_t* previous = nullptr;
        for (std::int32_t i = 0; i < packCount; ++i) {
            const std::uint8_t* pack = packs + i * kPackBytes;
            if (blockOf(pack) != b)
                continue;
            if (pack[0] >= kFirstTextType && pack[0] <= kLastTextType)
                parsePack(pack, previous);
            previous = pack;
        }
    }
    readOnly_ = readOnly;
}

CCDText_Impl::~CCDText_Impl()
{
    blocks_.clear();
    disc_->Release();
    manager_->Release();
}

// A pack holds the rest of a text begun before it, then whole texts of the tracks after it,
// then the start of a text that the next pack goes on with.
void CCDText_Impl::parsePack(const std::uint8_t* pack, const std::uint8_t* previous)
{
    const std::int32_t type = pack[0];
    std::int32_t track = pack[1] & 0x7F;
    const std::int32_t limit = limitOf(pack), position = positionOf(pack);
    Ref<IString> existing = textOf(track, type);
    Ref<IString> carried = previous && position < limit ? packText(previous, limitOf(previous) - position) : Ref<IString>();
    Ref<IString> text = packText(pack, 0);
    std::int32_t consumed = 0;
    do {
        const Ref<IString> whole = joined(existing.get(), carried.get(), text.get());
        store(track, type, whole.get());
        consumed += lengthOf(text.get()) + 1;
        ++track;
        existing = textOf(track, type);
        carried.reset();
        text = packText(pack, consumed);
    } while (lengthOf(text.get()) + consumed < limit);
}

Ref<IString> CCDText_Impl::packText(const std::uint8_t* pack, std::int32_t from) const
{
    const std::uint8_t* bytes = pack + 4;
    if (doubleByte(pack)) {
        std::wstring chars;
        for (std::int32_t i = std::min(from, kTextBytes / 2); i < kTextBytes / 2; ++i) {
            const wchar_t c = static_cast<wchar_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            if (c == 0)
                break;
            chars.push_back(c);
        }
        return Ref<IString>::adopt(manager_->CreateStringW(chars.c_str(), static_cast<std::int32_t>(chars.size())));
    }
    std::string chars;
    for (std::int32_t i = std::min(from, kTextBytes); i < kTextBytes && bytes[i] != 0; ++i)
        chars.push_back(static_cast<char>(bytes[i]));
    return Ref<IString>::adopt(manager_->CreateString(chars.c_str(), static_cast<std::int32_t>(chars.size())));
}

Ref<IString> CCDText_Impl::joined(IString* a, IString* b, IString* c) const
{
    std::wstring all;
    for (IString* part : {a, b, c})
        if (part && part->GetW())
            all += part->GetW();
    return Ref<IString>::adopt(manager_->CreateStringW(all.c_str(), static_cast<std::int32_t>(all.size())));
}

CCDText_Impl::Texts* CCDText_Impl::textsOf(std::int32_t track)
{
    TextBlock& block = blocks_[static_cast<std::size_t>(current_)];
    if (track == 0)
        return &block.disc;
    if (track < 1 || track > static_cast<std::int32_t>(block.tracks.size()))
        return nullptr;
    return &block.tracks[static_cast<std::size_t>(track - 1)];
}

Ref<IString> CCDText_Impl::textOf(std::int32_t track, std::int32_t packType)
{
    Texts* texts = textsOf(track);
    if (!texts)
        return {};
    const auto it = texts->find(packType);
    if (it == texts->end() || !it->second)
        return {};
    return it->second;
}

void CCDText_Impl::SetTextBlock(std::int32_t block)
{
    if (block >= 0 && block < GetTextBlockCount())
        current_ = block;
}

ICDR* CCDText_Impl::GetDisc()
{
    disc_->AddRef();
    return disc_;
}

IString* CCDText_Impl::GetDiscText(std::int32_t packType) { return textOf(0, packType).detach(); }

IString* CCDText_Impl::GetTrackText(std::int32_t track, std::int32_t packType)
{
    return track < 1 ? nullptr : textOf(track, packType).detach();
}

bool CCDText_Impl::SetDiscText(std::int32_t packType, IString* text) { return !readOnly_ && store(0, packType, text); }

bool CCDText_Impl::SetTrackText(std::int32_t track, std::int32_t packType, IString* text)
{
    return !readOnly_ && track >= 1 && store(track, packType, text);
}

bool CCDText_Impl::store(std::int32_t track, std::int32_t packType, IString* text)
{
    Texts* texts = textsOf(track);
    if (!texts)
        return false;
    (*texts)[packType] = Ref<IString>(text);
    return true;
}

void CCDText_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CCDText_Impl();
}

} // namespace orbx
