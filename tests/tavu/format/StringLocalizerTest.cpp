#include "tavu/CStringLocalizer.h"
#include "tavu/localize.h"
#include "tavu/stringConv.h"

#include "../stringPrinting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tavu;

namespace {

P<IStringLocalizer> makeLocalizer()
{
    P<IStringLocalizer> localizer;
    createStringLocalizer(localizer);
    return localizer;
}

const String DescKey("tavu.CFileNotFoundError.Desc");
const String DescDefault("The file '%FILE%' was not found.");

} // namespace

TEST(StringLocalizerTest, TableThenDefault)
{
    P<IStringLocalizer> l = makeLocalizer();
    EXPECT_EQ(l->localize(DescKey, DescDefault), DescDefault);

    l->setText(DescKey, String("Datei '%FILE%' fehlt."));
    EXPECT_EQ(l->localize(DescKey, DescDefault), String("Datei '%FILE%' fehlt."));
    EXPECT_EQ(l->localize(DescKey, String("other")), String("Datei '%FILE%' fehlt."));
    // Keys compare exactly.
    EXPECT_EQ(l->localize(String("tavu.cfilenotfounderror.desc"), DescDefault), DescDefault);

    l->setText(DescKey, String("replaced"));
    EXPECT_EQ(l->localize(DescKey, DescDefault), String("replaced"));

    // A null text is no text; an empty one is a text.
    l->setText(String("null"), String());
    EXPECT_EQ(l->localize(String("null"), String("default")), String("default"));
    l->setText(String("empty"), String::emptyUTF8());
    String empty = l->localize(String("empty"), String("default"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
}

TEST(StringLocalizerTest, FallbackAnswersMissingKeysOnly)
{
    P<IStringLocalizer> l = makeLocalizer();
    P<IStringLocalizer> fallback = makeLocalizer();
    fallback->setText(String("a"), String("from fallback"));
    fallback->setText(String("b"), String("fallback b"));
    l->setText(String("b"), String("own b"));
    l->setFallback(fallback.get());

    EXPECT_EQ(l->localize(String("a"), String("d")), String("from fallback"));
    EXPECT_EQ(l->localize(String("b"), String("d")), String("own b"));
    EXPECT_EQ(l->localize(String("c"), String("d")), String("d"));

    l->clear();
    EXPECT_EQ(l->localize(String("b"), String("d")), String("fallback b"));  // the fallback stays

    l->setFallback(nullptr);
    EXPECT_EQ(l->localize(String("a"), String("d")), String("d"));
}

// The caller's error, but one that must not overflow the stack: the lookup ends where the
// chain comes back.
TEST(StringLocalizerTest, ACircularChainEndsWithTheDefault)
{
    P<IStringLocalizer> a = makeLocalizer();
    P<IStringLocalizer> b = makeLocalizer();
    a->setFallback(b.get());
    b->setFallback(a.get());
    b->setText(String("k"), String("in b"));
    EXPECT_EQ(a->localize(String("k"), String("d")), String("in b"));
    EXPECT_EQ(a->localize(String("missing"), String("d")), String("d"));
    EXPECT_EQ(b->localize(String("missing"), String("d")), String("d"));
    // Break the cycle so that both can go.
    a->setFallback(nullptr);
}

// Replacing the fallback while other threads look texts up through it.
TEST(StringLocalizerTest, FallbackReplacedDuringLookups)
{
    P<IStringLocalizer> l = makeLocalizer();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!stop) {
            String text = l->localize(String("k"), String("d"));
            if (!(text == String("d") || text == String("one") || text == String("two"))) ++wrong;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        P<IStringLocalizer> fallback = makeLocalizer();
        fallback->setText(String("k"), String(i % 2 ? "one" : "two"));
        l->setFallback(fallback.get());
    }
    l->setFallback(nullptr);
    stop = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(StringLocalizerTest, LocalizeUsesTheProcessWideLocalizer)
{
    EXPECT_EQ(localize(DescKey, DescDefault), DescDefault);
    P<IStringLocalizer> shared = getStringLocalizer();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), getStringLocalizer().get());
    shared->setText(String("tavu.StringLocalizerTest.Key"), String("translated"));
    EXPECT_EQ(localize(String("tavu.StringLocalizerTest.Key"), String("English")), String("translated"));
    shared->clear();
    EXPECT_EQ(localize(String("tavu.StringLocalizerTest.Key"), String("English")), String("English"));
}
