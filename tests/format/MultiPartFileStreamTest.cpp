// The stream over numbered part files, with a part size of 100 bytes so that a few hundred
// bytes span several parts.
#include "ImageFileSupport.h"

#include "core/Win32.h"
#include "format/CMultiPartWinFileStream.h"
#include "format/CMultiPartWinFileStreamException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>

using namespace orbx;
using namespace imagefiletest;

namespace {

// Runs a stream that spreads its bytes over numbered files and checks it from both sides: through
// the stream's own positions and sizes, and by reading the part files directly. The fixture gives
// a test its own base name and clears the parts before and after it. Streams are made with new and
// given up with release(), which has to come before the files are inspected. Refusals arrive as
// exceptions, which codeOf turns into plain codes for comparison.
constexpr std::uint64_t kPart = 100;

class MultiPartFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The running test's name goes into the file name, so tests do not meet in one another's
        // parts. Widening character by character is enough because test names are C++ identifiers.
        base_ = pathOf(L"mp_" + std::wstring(name, name + std::strlen(name)));
        // Parts left by a run that broke off would otherwise be counted as belonging to this
        // test's file.
        CMultiPartWinFileStream::DeleteParts(base_, 0);
    }
    void TearDown() override { CMultiPartWinFileStream::DeleteParts(base_, 0); }

    std::wstring part(std::uint32_t n) const { return CMultiPartWinFileStream::MakePartName(base_, n); }

    CMultiPartWinFileStream* create(std::uint64_t partSize = kPart)
    {
        // CREATE_ALWAYS empties a file that is already there, so tests that change an existing
        // file build their own stream with OPEN_EXISTING and write access. The caller owns the
        // stream and has to release it.
        return new CMultiPartWinFileStream(base_.c_str(), partSize, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    CMultiPartWinFileStream* open(std::uint64_t partSize = kPart)
    {
        return new CMultiPartWinFileStream(base_.c_str(), partSize, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // The stream as written in one piece, released.
    void writeFile(const Bytes& data, std::uint64_t partSize = kPart)
    {
        CMultiPartWinFileStream* s = create(partSize);
        s->write(data.data(), std::int32_t(data.size()));
        s->release();
    }
    Bytes readBack(std::uint64_t from, std::size_t n)
    {
        // Opens with the default part size whatever size the file was written with, which lets a
        // test read an unsplit file under the smaller limit.
        CMultiPartWinFileStream* s = open();
        Bytes out(n);
        s->seek(std::int64_t(from));
        s->read(out.data(), std::int32_t(n));
        s->release();
        return out;
    }
    std::vector<std::size_t> partSizes() const
    {
        std::vector<std::size_t> sizes;
        // Counting ends at the first missing number, so a part behind a gap does not appear in the
        // list.
        for (std::uint32_t n = 0; exists(part(n)); ++n)
            sizes.push_back(readAll(part(n)).size());
        return sizes;
    }

    std::wstring base_;
};

// Returns the code of the stream's exception, -1 when nothing was thrown and -1000 for an
// exception of another type. osError is written only in the first case and otherwise keeps its old
// value.
std::int32_t codeOf(const std::function<void()>& operation, std::uint32_t* osError = nullptr)
{
    try {
        operation();
    } catch (const CMultiPartWinFileStreamException& e) {
        if (osError)
            *osError = e.GetOSError();
        return e.GetCode();
    } catch (...) {
        return -1000;
    }
    return -1;
}

TEST(MultiPartNames, PartsCountOnInAtLeastThreeDigits)
{
    // Part 0 bears the plain name, so a file that fits one part looks like an ordinary file. Three
    // digits are a minimum and not a limit: index 1000 simply becomes four digits long.
    const struct {
        std::uint32_t index;
        const wchar_t* name;
    } cases[] = {{0, L"a.vordisc"}, {1, L"a.vordisc-001"}, {42, L"a.vordisc-042"}, {999, L"a.vordisc-999"},
                 {1000, L"a.vordisc-1000"}};
    for (const auto& c : cases)
        EXPECT_EQ(CMultiPartWinFileStream::MakePartName(L"a.vordisc", c.index), c.name) << c.index;
}

TEST_F(MultiPartFile, AWriteGoesOnInNewPartsAndReopeningReadsAcrossTheirBoundaries)
{
    const Bytes data = pattern(250);
    writeFile(data);
    EXPECT_EQ(partSizes(), (std::vector<std::size_t>{100, 100, 50}));
    EXPECT_EQ(cat({readAll(part(0)), readAll(part(1)), readAll(part(2))}), data);

    CMultiPartWinFileStream* s = open();
    EXPECT_EQ(s->size(), 250);
    EXPECT_EQ(s->GetPartCount(), 3u);
    // A position on a boundary belongs to the later part: 99 is the last byte of part 0 and 100
    // the first of part 1.
    EXPECT_EQ(s->PartIndexForPosition(99), 0u);
    EXPECT_EQ(s->PartIndexForPosition(100), 1u);
    EXPECT_EQ(s->PartIndexForPosition(249), 2u);
    EXPECT_EQ(s->SizeBeforePart(2), 200u);
    EXPECT_EQ(s->GetPartSize(2), 50u);
    Bytes all(250);
    s->read(all.data(), 250);
    EXPECT_EQ(all, data);
    s->release();
    // 110 bytes from 95 take the last 5 of part 0, the whole of part 1 and the first 5 of part 2,
    // so one read crosses two boundaries.
    EXPECT_EQ(readBack(95, 110), Bytes(data.begin() + 95, data.begin() + 205));
}

TEST_F(MultiPartFile, AFileThatIsNotSplitStaysOneFile)
{
    writeFile(pattern(250), CMultiPartWinFileStream::kNotSplit);
    EXPECT_EQ(partSizes(), (std::vector<std::size_t>{250}));
}

TEST_F(MultiPartFile, OpeningStopsAtTheFirstMissingPart)
{
    writeAll(part(0), pattern(100, 1));
    writeAll(part(1), pattern(100, 2));
    writeAll(part(3), pattern(100, 4));
    CMultiPartWinFileStream* s = open();
    EXPECT_EQ(s->GetPartCount(), 2u);
    EXPECT_EQ(s->size(), 200);
    s->release();
    // Part 3 lies behind the gap, so the test removes it itself instead of leaving it to TearDown.
    DeleteFileW(part(3).c_str());
}

// A file split under a larger limit (or not split at all) and read under a smaller one.
TEST_F(MultiPartFile, PartsLargerThanThePartSizeAreReadWhole)
{
    const Bytes data = pattern(250);
    writeFile(data, CMultiPartWinFileStream::kNotSplit);
    EXPECT_EQ(readBack(0, 250), data);
    // Position 180 divided by the part size would point to part 1, but the file has one part of
    // 250 bytes. Positions must therefore be found from the real sizes of the parts.
    EXPECT_EQ(readBack(180, 70), Bytes(data.begin() + 180, data.end()));
}

TEST_F(MultiPartFile, AReadPastTheEndFailsWithFourBeforeAnyByteMoves)
{
    writeFile(pattern(250));
    CMultiPartWinFileStream* s = open();
    // From 190 only 60 bytes are left, 10 fewer than asked for. The 0xEE filling shows that not
    // even those 60 were copied, and the position stays put, so a caller can try again with a
    // smaller length.
    s->seek(190);
    Bytes target(70, 0xEE);
    EXPECT_EQ(codeOf([&] { s->read(target.data(), 70); }), CMultiPartWinFileStream::ErrorReadPastEnd);
    EXPECT_EQ(target, Bytes(70, 0xEE));
    EXPECT_EQ(s->tell(), 190);
    s->release();
}

TEST_F(MultiPartFile, ShrinkingDeletesThePartsBehindTheNewEnd)
{
    const Bytes data = pattern(250);
    // Size 200 ends exactly on a boundary and leaves no empty part 2, whereas size 0 keeps part 0
    // as an empty file, so the base name goes on existing.
    const struct {
        std::int64_t size;
        std::vector<std::size_t> parts;
    } cases[] = {
        {150, {100, 50}},   // inside part 1: part 2 goes, part 1 is cut
        {200, {100, 100}},  // on the first byte of part 2: part 2 goes, part 1 stays whole
        {100, {100}},
        {30, {30}},
        {0, {0}},
    };
    for (const auto& c : cases) {
        writeFile(data);
        CMultiPartWinFileStream* s = new CMultiPartWinFileStream(base_.c_str(), kPart, GENERIC_READ | GENERIC_WRITE,
                                                                 FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        // 240 lies behind the new end in each case, so the position has to be pulled back to it.
        s->seek(240);
        s->shrinkTo(c.size);
        EXPECT_EQ(s->size(), c.size);
        EXPECT_EQ(s->tell(), c.size) << "the position follows the end";
        s->release();
        EXPECT_EQ(partSizes(), c.parts) << c.size;
        EXPECT_EQ(cat({readAll(part(0)), readAll(part(1))}), Bytes(data.begin(), data.begin() + c.size)) << c.size;
    }
}

TEST_F(MultiPartFile, GrowingFillsEachPartBeforeTheNext)
{
    const Bytes data = pattern(50);
    CMultiPartWinFileStream* s = create();
    s->write(data.data(), 50);
    s->seek(10);
    // Part 0 is first brought from 50 to 100 bytes, then parts 1 and 2 are filled and part 3 gets
    // the remaining 20. The position stays at 10, unlike in shrinking.
    s->growTo(320);
    EXPECT_EQ(s->size(), 320);
    EXPECT_EQ(s->tell(), 10);
    s->release();
    EXPECT_EQ(partSizes(), (std::vector<std::size_t>{100, 100, 100, 20}));
    const Bytes first = readAll(part(0));
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 50), data);
}

TEST_F(MultiPartFile, AWriteBehindTheEndKeepsEveryEarlierPartFull)
{
    CMultiPartWinFileStream* s = create();
    const Bytes data = pattern(20);
    // Nothing has been written yet, so the write starts 150 bytes behind the end. Part 0 is filled
    // to its 100 bytes and part 1 holds 50 bytes of gap before the 20 of data; a short part 0
    // would shift the positions behind it.
    s->seek(150);
    s->write(data.data(), 20);
    EXPECT_EQ(s->size(), 170);
    s->release();
    EXPECT_EQ(partSizes(), (std::vector<std::size_t>{100, 70}));
    EXPECT_EQ(readBack(150, 20), data);
}

TEST_F(MultiPartFile, ASeekBackIntoPartZeroOverwritesItAndGoesOnInPartOne)
{
    const Bytes first = pattern(150, 1), second = pattern(30, 2);
    CMultiPartWinFileStream* s = create();
    s->write(first.data(), 150);
    // The 30 bytes cover 90 to 119: ten go into part 0 and twenty into part 1. The file keeps its
    // 150 bytes, since the write ends before the old end.
    s->seek(90);
    s->write(second.data(), 30);
    EXPECT_EQ(s->tell(), 120);
    s->release();
    Bytes expected = first;
    std::copy(second.begin(), second.end(), expected.begin() + 90);
    EXPECT_EQ(cat({readAll(part(0)), readAll(part(1))}), expected);
    EXPECT_EQ(partSizes(), (std::vector<std::size_t>{100, 50}));
}

TEST_F(MultiPartFile, RefusalsCarryTheirCodes)
{
    writeFile(pattern(250));
    CMultiPartWinFileStream* s = new CMultiPartWinFileStream(base_.c_str(), kPart, GENERIC_READ | GENERIC_WRITE,
                                                             FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                             FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(codeOf([&] { s->shrinkTo(251); }), CMultiPartWinFileStream::ErrorShrink);
    EXPECT_EQ(codeOf([&] { s->growTo(249); }), CMultiPartWinFileStream::ErrorGrow);
    EXPECT_EQ(s->size(), 250);
    s->release();

    std::uint32_t os = 0;
    EXPECT_EQ(codeOf([&] { open()->release(); }), -1) << "the file opens";
    // A missing part 0 is an error, while a missing later part merely ends the file.
    DeleteFileW(part(0).c_str());
    EXPECT_EQ(codeOf([&] { open()->release(); }, &os), CMultiPartWinFileStream::ErrorOpenPart);
    EXPECT_EQ(os, std::uint32_t(ERROR_FILE_NOT_FOUND));

    // Create-new over a file that is there throws the exception object too, not a bare code.
    writeAll(part(0), pattern(10));
    EXPECT_EQ(codeOf([&] {
                  (new CMultiPartWinFileStream(base_.c_str(), kPart, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr))
                      ->release();
              }, &os),
              CMultiPartWinFileStream::ErrorOpenPart);
    EXPECT_EQ(os, std::uint32_t(ERROR_FILE_EXISTS));
}

TEST_F(MultiPartFile, APartHeldBySomeoneElseIsAnErrorNotTheEndOfTheFile)
{
    writeFile(pattern(250));
    HANDLE held = CreateFileW(part(1).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::uint32_t os = 0;
    // Part 1 exists but cannot be opened. Taking that for the end would show a file of 100 bytes
    // and hide the other 150, so only a part that is not there may end the search. 32 is Windows'
    // sharing violation.
    EXPECT_EQ(codeOf([&] { open()->release(); }, &os), CMultiPartWinFileStream::ErrorOpenPart);
    EXPECT_EQ(os, 32u);
    CloseHandle(held);
}

TEST(MultiPartException, TheMessageNamesCodeAndOsErrorThenTheSystemText)
{
    char* text = nullptr;
    // The system's text depends on the language of the installation, so it is fetched here and not
    // written out. FormatMessage allocates the buffer, which has to be copied before LocalFree.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, 2, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<char*>(&text), 0, nullptr);
    ASSERT_GT(n, 0u);
    const std::string system(text, n);
    LocalFree(text);
    const CMultiPartWinFileStreamException e(2, 7);
    EXPECT_EQ(std::string(e.what()), "Error Code: 7, OS Error: (0x00000002) " + system);
    const CMultiPartWinFileStreamException copy(e);
    EXPECT_STREQ(copy.what(), e.what());
    EXPECT_EQ(copy.GetOSError(), 2u);
    EXPECT_EQ(copy.GetCode(), 7);
}

TEST_F(MultiPartFile, MovingPartsOverAnImageReplacesItAndDeletesItsStaleParts)
{
    writeFile(pattern(250, 1));  // three old parts
    const std::wstring fresh = base_ + L".new";
    const Bytes data = pattern(60, 2);
    writeAll(fresh, data);
    // The new image has one part, so the old parts 1 and 2 must go too; if they stayed, opening
    // would join them to the 60 new bytes.
    ASSERT_TRUE(CMultiPartWinFileStream::MovePartsOver(fresh, base_, 1));
    EXPECT_EQ(partSizes(), (std::vector<std::size_t>{60}));
    EXPECT_EQ(readAll(part(0)), data);
    EXPECT_FALSE(exists(fresh));

    // With its source gone the second move fails, and it must do so without touching the target.
    EXPECT_FALSE(CMultiPartWinFileStream::MovePartsOver(fresh, base_, 1)) << "nothing left to move";
    EXPECT_EQ(readAll(part(0)), data);
}

// 10 GiB in parts of 4 GiB - 1: not in the regular run, which it would slow by minutes and
// 10 GiB of disk; run it by hand (format_tests --gtest_filter=MultiPartFileByHand.*).
class MultiPartFileByHand : public MultiPartFile {};

TEST_F(MultiPartFileByHand, TenGibibytesInPartsOfTheFat32Limit)
{
    constexpr std::uint64_t part = 4294967295ull, total = 10ull << 30;
    constexpr std::uint32_t step = 8u << 20;
    std::vector<std::uint64_t> block(step / 8);
    auto fill = [&](std::uint64_t at) {
        // Each 8-byte word holds its own offset in the file, so a misplaced block shows up
        // wherever it is read.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = at + 8 * i;
    };
    CMultiPartWinFileStream* s = create(part);
    for (std::uint64_t at = 0; at < total; at += step) {
        fill(at);
        s->write(block.data(), std::int32_t(step));
    }
    s->release();
    // The local constant part hides the fixture's method, hence this->. Two full parts leave
    // 2147483650 bytes for part 2, so there is no part 3.
    EXPECT_FALSE(exists(this->part(3)));
    s = open(part);
    EXPECT_EQ(std::uint64_t(s->size()), total);
    EXPECT_EQ(s->GetPartSize(0), part);
    EXPECT_EQ(s->GetPartSize(1), part);
    for (std::uint64_t boundary : {part, 2 * part}) {
        // Starts on a word 64 to 71 bytes before the boundary, and the 128 bytes read run past it.
        // The part size is no multiple of 8: the word at 4294967288 has seven bytes in part 0 and
        // one in part 1.
        const std::uint64_t from = (boundary - 64) & ~std::uint64_t(7);
        std::uint64_t words[16];
        s->seek(std::int64_t(from));
        s->read(words, sizeof words);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(words[i], from + 8 * i);
    }
    s->release();
}

} // namespace
