#include "audio/FilterDescBlob.h"

#include "audio/AudioManager.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IBLOBProperty.h"
#include "tavu/ByteReader.h"
#include "tavu/stringConv.h"

#include <bit>
#include <cstring>

namespace orbx {

namespace {

constexpr std::size_t kEqualizerTextOffset = 4;

// The blob's bytes over N zero bytes, as described in the header.
template <std::size_t N> std::array<std::uint8_t, N> zeroFilled(const void* data, std::uint64_t size)
{
    std::array<std::uint8_t, N> bytes{};
    if (data && size >= 1 && size <= N)
        std::memcpy(bytes.data(), data, static_cast<std::size_t>(size));
    return bytes;
}

// The longest prefix of at most max bytes that ends on a character boundary: a cut never
// leaves the lead bytes of a character without their continuation bytes.
std::size_t wholeCharacterPrefix(const std::uint8_t* text, std::size_t length, std::size_t max)
{
    if (length <= max)
        return length;
    std::size_t cut = max;
    while (cut > 0 && (text[cut] & 0xC0) == 0x80)
        --cut;
    return cut;
}

Ref<IString> dataName()
{
    IManager* manager = AudioManager();
    return manager ? Ref<IString>::adopt(manager->CreateString("data", -1)) : Ref<IString>();
}

} // namespace

IBLOBProperties* SaveDataBlob(const void* data, std::uint64_t size)
{
    const Ref<IString> name = dataName();
    if (!name)
        return nullptr;
    auto properties = Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties());
    if (!properties || !properties->SetValue(name.get(), data, size))
        return nullptr;
    return properties.detach();
}

std::optional<std::vector<std::uint8_t>> LoadDataBlob(IBLOBProperties* properties, std::size_t maxSize)
{
    const Ref<IString> name = properties ? dataName() : Ref<IString>();
    if (!name)
        return std::nullopt;
    const auto blob = Ref<IBLOBProperty>::adopt(properties->FindProperty(name.get()));
    if (!blob)
        return std::nullopt;
    const std::uint64_t size = blob->GetSize();
    const auto* bytes = static_cast<const std::uint8_t*>(blob->GetData());
    if (!bytes || size == 0 || size > maxSize)
        return std::vector<std::uint8_t>();
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::array<std::uint8_t, kNormalizeBlobSize> NormalizeBlob(double targetLevel)
{
    std::array<std::uint8_t, kNormalizeBlobSize> bytes{};
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(targetLevel);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return bytes;
}

double NormalizeBlobLevel(const void* data, std::uint64_t size)
{
    const auto bytes = zeroFilled<kNormalizeBlobSize>(data, size);
    tavu::ByteReader reader(bytes.data(), bytes.size());
    return std::bit_cast<double>(reader.u64LEAt(0));
}

std::array<std::uint8_t, kEqualizerBlobSize> EqualizerBlob(const CEqualizerData* data)
{
    std::array<std::uint8_t, kEqualizerBlobSize> bytes{};
    if (!data)
        return bytes;
    const auto preset = static_cast<std::uint32_t>(data->preset());
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(preset >> (8 * i));
    const tavu::String utf8 = tavu::toUTF8(data->text());
    const std::uint8_t* text = utf8.data();
    const auto length = static_cast<std::size_t>(utf8.byteLength() > 0 ? utf8.byteLength() : 0);
    const std::size_t kept = wholeCharacterPrefix(text, length, kEqualizerTextMax);
    if (kept)
        std::memcpy(bytes.data() + kEqualizerTextOffset, text, kept);
    return bytes;
}

tavu::P<CEqualizerData> EqualizerBlobData(const void* data, std::uint64_t size)
{
    const auto bytes = zeroFilled<kEqualizerBlobSize>(data, size);
    tavu::ByteReader reader(bytes.data(), bytes.size());
    const auto preset = static_cast<std::int32_t>(reader.u32LEAt(0));
    const std::uint8_t* text = bytes.data() + kEqualizerTextOffset;
    const std::size_t room = bytes.size() - kEqualizerTextOffset;
    const void* nul = std::memchr(text, 0, room);
    const std::size_t length = nul ? static_cast<const std::uint8_t*>(nul) - text : room;
    return tavu::P<CEqualizerData>::adopt(
        new CEqualizerData(tavu::fromUTF8(text, static_cast<std::int32_t>(length)), preset));
}

} // namespace orbx
