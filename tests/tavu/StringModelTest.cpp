// Every search family checked against a plain model of the text (a vector of code points), over
// texts long enough to cross the reader's batches and stored in every encoding.
#include "tavu/String.h"
#include "tavu/stringConv.h"

#include "stringPrinting.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace tavu;

namespace {

using Text = std::vector<std::uint32_t>;

String utf32(const Text& t)
{
    Text z = t;
    z.push_back(0);
    return fromUTF32(z.data());
}

// The text in each encoding that can hold it.
std::vector<String> stored(const Text& t, bool latin1Only)
{
    String u = utf32(t);
    std::vector<String> all{u, toUTF8(u), toWChar(u)};
    if (latin1Only) all.push_back(toLatin1(u));
    return all;
}

std::int32_t modelFind(const Text& h, const Text& n, std::int32_t from)
{
    for (std::int32_t i = from; i + static_cast<std::int32_t>(n.size()) <= static_cast<std::int32_t>(h.size()); ++i)
        if (std::equal(n.begin(), n.end(), h.begin() + i)) return i;
    return -1;
}

std::int32_t modelFindLast(const Text& h, const Text& n, std::int32_t limit)
{
    std::int32_t best = -1;
    for (std::int32_t i = 0; i <= limit; ++i)
        if (modelFind(h, n, i) == i) best = i;
    return best;
}

std::int32_t modelCount(const Text& h, const Text& n)
{
    std::int32_t count = 0;
    for (std::int32_t i = modelFind(h, n, 0); i >= 0; i = modelFind(h, n, i + static_cast<std::int32_t>(n.size()))) ++count;
    return count;
}

Text randomText(std::mt19937& rng, const Text& alphabet, int maxLength)
{
    Text t(std::uniform_int_distribution<int>(0, maxLength)(rng));
    for (auto& c : t) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    return t;
}

} // namespace

TEST(StringModelTest, SearchesAgreeWithTheModelInEveryEncoding)
{
    std::mt19937 rng(20240601);
    const Text wideAlphabet{'a', 'b', 0xE9, 0x20AC, 0x1F600};
    const Text latinAlphabet{'a', 'b', 0xE9};
    for (int round = 0; round < 300; ++round) {
        const bool latin = round % 3 == 0;
        const Text& alphabet = latin ? latinAlphabet : wideAlphabet;
        Text hay = randomText(rng, alphabet, 70);
        Text needle = randomText(rng, alphabet, 3);
        if (needle.empty()) needle.push_back(alphabet[0]);
        const std::int32_t n = static_cast<std::int32_t>(hay.size());
        const std::int32_t from = std::uniform_int_distribution<std::int32_t>(0, n)(rng);
        String needleString = toUTF8(utf32(needle));
        for (const String& s : stored(hay, latin)) {
            SCOPED_TRACE(testing::Message() << "round " << round << " encoding " << s->getEncoding()->getName());
            ASSERT_EQ(s.length(), n);
            EXPECT_EQ(s->find(needleString.get(), from).index, modelFind(hay, needle, from));
            StringPosition found = s->find(needleString.get(), from);
            if (found.index >= 0) {
                EXPECT_EQ(found, s->positionAt(found.index));
            }
            EXPECT_EQ(s->findLast(needleString.get(), -1).index,
                      modelFindLast(hay, needle, n - static_cast<std::int32_t>(needle.size())));
            EXPECT_EQ(s->findLast(needleString.get(), from).index,
                      modelFindLast(hay, needle, std::min<std::int32_t>(from, n - static_cast<std::int32_t>(needle.size()))));
            EXPECT_EQ(s->count(needleString.get()), modelCount(hay, needle));
            EXPECT_EQ(s->findLast(needle[0], from).index, modelFindLast(hay, Text{needle[0]}, std::min(from, n - 1)));
            EXPECT_EQ(s->startsWith(needleString.get(), from), modelFind(hay, needle, from) == from);
            Text tail(hay.begin() + from, hay.end());
            EXPECT_TRUE(s->equals(utf32(tail).get(), from, -1));
            EXPECT_EQ(String(s->substring(from, -1)), utf32(tail));
            EXPECT_EQ(s.hashCode(), utf32(hay).hashCode());
            StringPosition p = s->positionAt(0);
            for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(s->nextChar(p), hay[i]) << i;
            for (std::int32_t i = n - 1; i >= 0; --i) ASSERT_EQ(s->previousChar(p), hay[i]) << i;
            EXPECT_EQ(p, (StringPosition{0, 0}));
        }
    }
}

TEST(StringModelTest, ReplacingAgreesWithTheModel)
{
    std::mt19937 rng(77);
    const Text alphabet{'a', 'b', 0xE9, 0x1F600};
    for (int round = 0; round < 200; ++round) {
        Text hay = randomText(rng, alphabet, 60);
        Text from = randomText(rng, alphabet, 2);
        if (from.empty()) from.push_back('a');
        Text to = randomText(rng, alphabet, 3);
        Text expected;
        for (std::size_t i = 0; i < hay.size();) {
            if (modelFind(hay, from, static_cast<std::int32_t>(i)) == static_cast<std::int32_t>(i)) {
                expected.insert(expected.end(), to.begin(), to.end());
                i += from.size();
            } else {
                expected.push_back(hay[i++]);
            }
        }
        for (const String& s : stored(hay, false)) {
            String replaced = String(s->replaceAll(utf32(from).get(), utf32(to).get()));
            EXPECT_EQ(replaced, utf32(expected)) << round;
            EXPECT_EQ(replaced.length(), static_cast<std::int32_t>(expected.size()));
            EXPECT_EQ(replaced->getEncodingId(), s->getEncodingId());
        }
    }
}

TEST(StringModelTest, TokensCoverTheWholeText)
{
    std::mt19937 rng(5);
    const Text alphabet{'a', ',', 0x20AC, ';'};
    for (int round = 0; round < 100; ++round) {
        Text hay = randomText(rng, alphabet, 60);
        std::vector<Text> fields(1);
        for (std::uint32_t c : hay) {
            if (c == ',' || c == ';') fields.emplace_back();
            else fields.back().push_back(c);
        }
        for (const String& s : stored(hay, false)) {
            StringPosition cursor;
            std::vector<Text> got;
            while (P<IString> t = s->nextTokenAny(cursor, UTF32Set{',', ';'}, nullptr)) {
                Text field;
                StringPosition p;
                while (p.index < t->length()) field.push_back(t->nextChar(p));
                got.push_back(field);
                ASSERT_LE(got.size(), hay.size() + 1);
            }
            EXPECT_EQ(got, fields) << round;
        }
    }
}
