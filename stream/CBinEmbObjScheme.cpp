#include "stream/CBinEmbObjScheme.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "core/UrlFunctions.h"
#include "stream/CProjectedBlockStream.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocator.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace orbx {

namespace {

constexpr char kScheme[] = "embobj";
constexpr std::size_t kSchemeLength = sizeof kScheme;  // with its colon
constexpr char kFlat[] = "flat:";
constexpr char kSlice[] = "slice";

struct Slice {
    std::int64_t start;
    std::int64_t length;  // negative: up to the inner stream's end
};

// The next n characters are word, letter case aside.
bool startsWithWord(const char* text, const char* word)
{
    for (; *word; ++text, ++word) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *word)
            return false;
    }
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A signed 64-bit decimal as a scanf conversion reads it: blanks, a sign, at least one digit.
// A value that does not fit fails. end is the text's end, measured once by the caller: a file
// in many pieces has a long fragment, and measuring its rest at every number would cost the
// square of its length.
bool readNumber(const char*& p, const char* end, std::int64_t& out)
{
    while (isBlank(*p))
        ++p;
    // from_chars takes a minus sign but no plus sign.
    const char* first = *p == '+' && p[1] != '-' ? p + 1 : p;
    const auto [next, error] = std::from_chars(first, end, out);
    if (error != std::errc() || next == first)
        return false;
    p = next;
    return true;
}

// "(start,length)"; the closing parenthesis is left for the caller.
bool readPair(const char*& p, const char* end, Slice& out)
{
    if (*p != '(')
        return false;
    ++p;
    if (!readNumber(p, end, out.start) || *p != ',')
        return false;
    ++p;
    return readNumber(p, end, out.length);
}

// Steps of acceptance that need no inner stream: the scheme, a "#flat:" fragment, and the
// inner URL before the first number sign. fragment is left after "flat:".
bool acceptUrl(IString* url, std::string& inner, const char*& fragment)
{
    const char* text = url ? url->GetA() : nullptr;
    if (!text || !UrlHasScheme(text, kScheme))
        return false;
    const char* sign = std::strchr(text, '#');
    if (!sign || !startsWithWord(sign + 1, kFlat))
        return false;
    inner.assign(text + kSchemeLength, sign);
    fragment = sign + 1 + std::strlen(kFlat);
    return true;
}

// "slice(start,length)" followed by ")slice(start,length)" for each further piece; what
// follows the last pair is not examined. A further "slice" whose pair does not parse fails
// the whole text rather than leaving the file's rest out.
bool parseSlices(const char* p, std::vector<Slice>& out)
{
    const char* end = p + std::strlen(p);
    if (!startsWithWord(p, kSlice))
        return false;
    p += std::strlen(kSlice);
    for (;;) {
        Slice slice;
        if (!readPair(p, end, slice))
            return false;
        out.push_back(slice);
        if (*p != ')' || !startsWithWord(p + 1, kSlice))
            return true;
        p += 1 + std::strlen(kSlice);
    }
}

// A slice's length within an inner stream of size bytes: a negative one, and one that runs past
// the end, stop there; 0 past the end. The inner stream has no bytes beyond its size, so a
// longer slice would declare bytes that no read delivers.
std::uint64_t resolvedLength(const Slice& slice, std::uint64_t size)
{
    const auto start = static_cast<std::uint64_t>(slice.start);
    const std::uint64_t rest = start < size ? size - start : 0;
    return slice.length < 0 ? rest : std::min(static_cast<std::uint64_t>(slice.length), rest);
}

bool startsAreValid(const std::vector<Slice>& slices)
{
    for (const Slice& s : slices)
        if (s.start < 0)
            return false;
    return true;
}

template <class S> std::vector<S*> rawList(const std::vector<Ref<S>>& parts)
{
    std::vector<S*> list;
    list.reserve(parts.size());
    for (const Ref<S>& p : parts)
        list.push_back(p.get());
    return list;
}

// The inner URL opened by the manager's dispatching creator of that kind.
template <class Stream, class Creator, class Open>
Ref<Stream> openInner(IManager* manager, std::int32_t creatorNumber, const std::string& inner, Open open)
{
    Ref<Creator> creator = queryAs<Creator>(manager, creatorNumber);
    if (!creator)
        return {};
    Ref<IString> text = Ref<IString>::adopt(manager->CreateString(inner.c_str(), static_cast<std::int32_t>(inner.size())));
    if (!text)
        return {};
    return Ref<Stream>::adopt(open(creator.get(), text.get()));
}

} // namespace

CBinEmbObjScheme::CBinEmbObjScheme(IManager* manager) : manager_(manager) {}

void* CBinEmbObjScheme::face(std::int32_t interfaceNumber)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::ReadStreamCreator:
        return static_cast<IReadStreamCreator*>(this);
    case iid::BlockReadStreamCreator:
        return static_cast<IBlockReadStreamCreator*>(this);
    default:
        return nullptr;
    }
}

IReadStream* CBinEmbObjScheme::CreateReadStream(IString* url, IStatusDevice* sd)
{
    return guarded<IReadStream*>(nullptr, [&]() -> IReadStream* {
        std::string inner;
        const char* fragment = nullptr;
        if (!acceptUrl(url, inner, fragment))
            return nullptr;
        Ref<IReadStream> source = openInner<IReadStream, IReadStreamCreator>(
            manager_, iid::ReadStreamCreator, inner,
            [&](IReadStreamCreator* c, IString* text) { return c->CreateReadStream(text, sd); });
        if (!source)
            return nullptr;
        std::vector<Slice> slices;
        if (!parseSlices(fragment, slices) || !startsAreValid(slices))
            return nullptr;
        if (slices.size() == 1 && slices[0].length < 0 && slices[0].start == 0)
            return source.detach();

        const std::uint64_t size = source->GetSize();
        std::vector<Ref<IReadStream>> parts;
        parts.reserve(slices.size());
        for (const Slice& s : slices) {
            // An empty slice past the end stands at the end: placed beyond it, its positioning
            // would fail the whole stream.
            const std::uint64_t start = std::min(static_cast<std::uint64_t>(s.start), size);
            parts.push_back(Ref<IReadStream>::adopt(
                manager_->CreateSectionedReadStream(source.get(), start, resolvedLength(s, size), sd)));
            if (!parts.back())
                return nullptr;
        }
        if (parts.size() == 1)
            return parts.front().detach();
        std::vector<IReadStream*> list = rawList(parts);
        return manager_->CreateConcatReadStream(list.data(), static_cast<std::uint32_t>(list.size()), sd);
    });
}

IBlockReadStream* CBinEmbObjScheme::CreateBlockReadStream(IString* url, IStatusDevice* sd)
{
    return guarded<IBlockReadStream*>(nullptr, [&]() -> IBlockReadStream* {
        std::string inner;
        const char* fragment = nullptr;
        if (!acceptUrl(url, inner, fragment))
            return nullptr;
        Ref<IBlockReadStream> source = openInner<IBlockReadStream, IBlockReadStreamCreator>(
            manager_, iid::BlockReadStreamCreator, inner,
            [&](IBlockReadStreamCreator* c, IString* text) { return c->CreateBlockReadStream(text, sd); });
        if (!source)
            return nullptr;
        std::vector<Slice> slices;
        if (!parseSlices(fragment, slices) || !startsAreValid(slices))
            return nullptr;

        // Windows of whole blocks join without a seam only when every piece but the last
        // also ends on a block: a widened piece in the middle would add the bytes after it.
        const std::uint64_t b = source->GetBlockSize();
        const std::uint64_t size = b ? source->GetSizeInBytes() : 0;
        bool whole = b != 0;
        for (std::size_t i = 0; whole && i < slices.size(); ++i) {
            whole = static_cast<std::uint64_t>(slices[i].start) % b == 0;
            if (whole && i + 1 < slices.size())
                whole = resolvedLength(slices[i], size) % b == 0;
        }
        if (!whole) {
            source.reset();
            Ref<IReadStream> bytes = Ref<IReadStream>::adopt(CreateReadStream(url, sd));
            if (!bytes)
                return nullptr;
            return manager_->CreateNormal2BlockStream(bytes.get(), b ? static_cast<std::uint32_t>(b) : 1, sd);
        }

        if (slices.size() == 1 && slices[0].length < 0 && slices[0].start == 0)
            return source.detach();
        std::vector<Ref<IBlockReadStream>> windows;
        windows.reserve(slices.size());
        for (const Slice& s : slices) {
            const std::uint64_t length = resolvedLength(s, size);
            windows.push_back(Ref<IBlockReadStream>::adopt(manager_->CreateProjectedBlockStream(
                source.get(), static_cast<std::uint64_t>(s.start) / b, length / b + (length % b != 0),
                CProjectedBlockStream::kComputed, sd)));
            if (!windows.back())
                return nullptr;
        }
        if (windows.size() == 1)
            return windows.front().detach();
        std::vector<IBlockReadStream*> list = rawList(windows);
        return manager_->CreateConcatBlockReadStream(list.data(), static_cast<std::uint32_t>(list.size()), sd);
    });
}

IReadStream* CBinEmbObjScheme::CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd)
{
    if (!locator)
        return nullptr;
    Ref<IString> name = Ref<IString>::adopt(locator->GetFullName());
    return CreateReadStream(name.get(), sd);
}

IBlockReadStream* CBinEmbObjScheme::CreateBlockReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd)
{
    if (!locator)
        return nullptr;
    Ref<IString> name = Ref<IString>::adopt(locator->GetFullName());
    return CreateBlockReadStream(name.get(), sd);
}

} // namespace orbx
