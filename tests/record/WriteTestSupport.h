/*
 * Stands in for the disc, the status device and the image while writing code runs, so that a test
 * can compare what was done with what it expected. A test sets the public switches of the disc and
 * the recorder, runs the code under test, and reads the recorded lists after it returns. On the
 * image side, patternBlocks makes the data, memoryBlocks puts a stream over them and FragmentImage
 * joins streams into fragments. Both fakes count references without deleting themselves, so the
 * test owns them and must keep them alive for the whole run.
 */
#pragma once
// Fakes for the write and verification tests: a random-access disc view that records the
// writes it is given (forwarding them to a real area, or keeping the blocks in memory), a
// status device that records messages with their parameters, progress and speeds and aborts
// on request, and fragmented images over blocks in memory.
#include "core/CEnumInterfaceCollHolder.h"
#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "device/CRAAreaFormat.h"
#include "orbx/IRADisc.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "orbx/IBlockReadStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace writetest {

using Bytes = std::vector<std::uint8_t>;

// One request in blocks, as it was made: {16, 32} covers blocks 16 to 47. The defaulted comparison
// lets a test check a whole list of writes with one EXPECT_EQ.
struct WriteCall {
    std::uint64_t start, count;
    bool operator==(const WriteCall&) const = default;
};

// A disc view of one area. Over a real area every slot forwards to it; without one the area is
// `end` blocks of memory with the geometry given. Writes are recorded either way.
class SpyDisc final : public orbx::IRADisc {
public:
    // The real area is held as a plain pointer and no reference is taken here, so it must outlive
    // the spy. The geometry members stay 0 and `medium` stays empty; the forwarding slots do not
    // read them.
    explicit SpyDisc(orbx::IRADisc* inner) : inner_(inner) {}
    // `end` counts blocks, not bytes. The memory starts as 0xEE instead of zero, so blocks padded
    // with zeros can be told from blocks that were never written.
    SpyDisc(std::uint64_t blockSize, std::uint64_t unit, std::uint64_t chunk, std::uint64_t end)
        : blockSize_(blockSize), unit_(unit), chunk_(chunk), end_(end), medium(end * blockSize, 0xEE)
    {
    }

    std::int32_t AddRef() override { return ++count; }
    // Reaching 0 deletes nothing, which is what allows a spy on the stack. The count is a plain
    // integer, so references must not be taken and dropped from several threads at once.
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        // `out` is untyped, so the cast decides which interface pointer the caller gets to read
        // back. An unknown number yields null and takes no reference.
        if (n == 0 || n == 137 || n == 167)
            *out = static_cast<orbx::IRAArea*>(this);
        else if (n == 166 || n == 169)
            *out = static_cast<orbx::IRADisc*>(this);
        else
            *out = nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }

    double GetReadSpeed() override { return inner_ ? inner_->GetReadSpeed() : 0; }
    double GetWriteSpeed() override { return inner_ ? inner_->GetWriteSpeed() : writeSpeed; }
    double GetMaxReadSpeed() override { return inner_ ? inner_->GetMaxReadSpeed() : 0; }
    double GetMaxWriteSpeed() override { return inner_ ? inner_->GetMaxWriteSpeed() : 0; }
    void SetWriteSpeed(double kbps) override
    {
        // Kept even when it is forwarded, so a test can see the speed asked for whatever the real
        // area makes of it.
        writeSpeed = kbps;
        if (inner_)
            inner_->SetWriteSpeed(kbps);
    }
    void SetReadSpeed(double kbps) override
    {
        if (inner_)
            inner_->SetReadSpeed(kbps);
    }
    orbx::IEnum* EnumWriteSpeeds() override { return inner_ ? inner_->EnumWriteSpeeds() : nullptr; }
    std::uint64_t GetRABlockSize() override { return inner_ ? inner_->GetRABlockSize() : blockSize_; }
    std::uint64_t GetBlockingFactor() override { return inner_ ? inner_->GetBlockingFactor() : unit_; }
    std::uint64_t GetMaxTransferBlocks() override
    {
        // An override of 0 means that none is set; another value wins over the real area too, so a
        // test can force its own chunk size on a drive.
        return chunkOverride ? chunkOverride : inner_ ? inner_->GetMaxTransferBlocks() : chunk_;
    }
    bool SupportsModes(std::uint32_t modes) override { return inner_ ? inner_->SupportsModes(modes) : true; }
    bool Open(std::uint32_t modes) override
    {
        // Noted before the outcome is known, so a refused open is on the list as well. With
        // openResult false the real area is not opened at all.
        opens.push_back(modes);
        return openResult && (!inner_ || inner_->Open(modes));
    }
    orbx::IRAArea* GetArea(std::uint64_t) override
    {
        AddRef();
        return static_cast<orbx::IRAArea*>(this);
    }
    bool Close() override
    {
        ++closes;
        // The real area is closed first and closeResult is looked at afterwards, so a faked
        // failure does not leave the real area open.
        return (!inner_ || inner_->Close()) && closeResult;
    }

    bool IsDiscChanged() override { return inner_ && inner_->IsDiscChanged(); }
    bool IsWritable() override { return inner_ ? inner_->IsWritable() : formatted; }
    bool CanOpenForWriting() override { return inner_ ? inner_->CanOpenForWriting() : true; }
    std::uint64_t GetRAStart() override { return inner_ ? inner_->GetRAStart() : 0; }
    std::uint64_t GetRAEnd() override { return inner_ ? inner_->GetRAEnd() : end_; }
    std::uint64_t GetRALength() override { return inner_ ? inner_->GetRALength() : end_; }
    std::uint64_t GetRecordedEnd() override { return inner_ ? inner_->GetRecordedEnd() : end_; }
    std::uint64_t GetAreaEnd() override { return inner_ ? inner_->GetAreaEnd() : end_; }
    std::uint64_t GetUnrecordedLength() override { return inner_ ? inner_->GetUnrecordedLength() : 0; }
    std::uint32_t GetOpenMode() override { return inner_ ? inner_->GetOpenMode() : 0; }
    bool IsOpenForReading() override { return inner_ && inner_->IsOpenForReading(); }
    bool Write(std::uint64_t start, const void* data, std::uint64_t n) override
    {
        // The request goes on the list before anything can refuse it, so a failed write is counted
        // too. With failWriteAt at 1, the first write passes with size 1, the second finds size 2
        // == 1 + 1 and fails, and a third would pass again.
        writes.push_back({start, n});
        // Runs before the outcome is decided, so a clock moved here is already ahead when the
        // caller learns that the write is over.
        if (onWrite)
            onWrite();
        if (failWriteAt >= 0 && writes.size() == static_cast<std::size_t>(failWriteAt) + 1)
            return false;
        if (inner_)
            return inner_->Write(start, data, n);
        // A write that runs past the end is refused whole, with nothing copied: on 128 blocks, 32
        // from block 96 just fit, 32 from block 97 do not.
        if ((start + n) * blockSize_ > medium.size())
            return false;
        std::memcpy(medium.data() + start * blockSize_, data, n * blockSize_);
        return true;
    }
    bool Read(std::uint64_t start, void* data, std::uint64_t n) override
    {
        if (inner_)
            return inner_->Read(start, data, n);
        if ((start + n) * blockSize_ > medium.size())
            return false;
        std::memcpy(data, medium.data() + start * blockSize_, n * blockSize_);
        return true;
    }
    bool Verify(std::uint64_t start, const void* data, std::uint64_t n) override
    {
        return inner_ && inner_->Verify(start, data, n);
    }
    // Like Verify, this answers false without a real area. It adds nothing to `writes`, which
    // lists plain Write calls.
    bool WriteAndVerify(std::uint64_t start, const void* data, std::uint64_t n) override
    {
        return inner_ && inner_->WriteAndVerify(start, data, n);
    }
    bool IsReadable() override { return inner_ ? inner_->IsReadable() : true; }
    orbx::IEnum* EnumFormats() override
    {
        if (inner_)
            return inner_->EnumFormats();
        // Null means that there is no list at all, unlike an empty `formats`, which still gives an
        // enumerator.
        if (!hasFormats)
            return nullptr;
        std::vector<orbx::IInterface*> entries;
        for (const auto& f : formats) {
            // The list holds bare pointers, so each entry gets a reference of its own beside the
            // one that `formats` keeps.
            f->AddRef();
            entries.push_back(f.get());
        }
        return new orbx::CEnumInterfaceCollHolder<std::vector<orbx::IInterface*>>(std::move(entries));
    }
    bool Format(orbx::IRAAreaFormat* f) override
    {
        // Over memory only the request is noted: `medium`, `formatted` and `incomplete` stay as
        // they were, so a test that needs another state afterwards must set it itself.
        formattedWith.push_back({f->GetVariant(), f->GetKind(), f->GetBlockCount()});
        return inner_ ? inner_->Format(f) : formatResult;
    }
    std::uint64_t GetAreaStart() override { return inner_ ? inner_->GetAreaStart() : 0; }
    std::uint64_t GetAreaRecordedEnd() override { return inner_ ? inner_->GetAreaRecordedEnd() : end_; }
    std::uint64_t GetRecordedLength() override { return inner_ ? inner_->GetRecordedLength() : end_; }
    bool IsFormatIncomplete() override { return inner_ ? inner_->IsFormatIncomplete() : incomplete; }
    void SetWrittenEnd(std::uint64_t a) override
    {
        if (inner_)
            inner_->SetWrittenEnd(a);
    }

    // The writes that reach at or past `from`.
    std::vector<WriteCall> writesFrom(std::uint64_t from) const
    {
        // A write is kept whole if its last block is at `from` or later. For 100, {80, 20} ends
        // with block 99 and is left out, while {96, 8} would be in.
        std::vector<WriteCall> out;
        for (const WriteCall& w : writes)
            if (w.start + w.count > from)
                out.push_back(w);
        return out;
    }

    std::int32_t count = 1;
    std::vector<WriteCall> writes;
    std::vector<std::uint32_t> opens;
    int closes = 0;
    // Index, counted from 0, of the one write to refuse; a negative value refuses none.
    int failWriteAt = -1;
    bool openResult = true;
    bool closeResult = true;
    std::uint64_t chunkOverride = 0;
    double writeSpeed = 0;
    std::function<void()> onWrite;
    // The memory area's formats and state.
    struct FormatEntry {
        std::uint8_t variant, kind;
        std::uint64_t blocks;
        bool operator==(const FormatEntry&) const = default;
    };
    void offer(std::uint8_t variant, std::uint8_t kind, std::uint64_t blocks)
    {
        // The constructor takes the kind before the variant, the reverse of this method's order.
        // Block size and unit come from the spy's own geometry, which is set only in the memory
        // form.
        formats.push_back(orbx::Ref<orbx::IRAAreaFormat>::adopt(
            new orbx::CRAAreaFormat(kind, variant, blockSize_, unit_, blocks, 0, blocks, 0, 0)));
    }
    std::vector<orbx::Ref<orbx::IRAAreaFormat>> formats;
    std::vector<FormatEntry> formattedWith;
    bool hasFormats = true;
    bool formatted = true;
    bool incomplete = false;
    bool formatResult = true;

private:
    orbx::IRADisc* inner_ = nullptr;
    std::uint64_t blockSize_ = 0, unit_ = 0, chunk_ = 0, end_ = 0;

public:
    Bytes medium;
};

struct Sent {
    std::int32_t context1, context2, id;
    std::map<std::string, std::int32_t> values;  // the bare parameters asked for by name
};

// Messages with the integer parameters named in `keep`, progress, speeds; IsAborted answers
// true on channel abortChannel from poll number abortAtPoll (counted from 1) on. The library
// reports from its filler threads too, beside the calling thread: every report is taken under
// a lock; a test reads what was recorded once the work has ended.
class StatusRecorder final : public orbx::IStatusDevice {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 || n == 19 ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties* p) override
    {
        // The parameters are read out before the lock is taken and `p` is not kept. A name for
        // which GetIntA answers false is left out of `values` instead of being stored as 0, so
        // at() throws for it.
        Sent s{c1, c2, id, {}};
        for (const char* name : {"DT", "WSPEED", "START", "END", "BLOCKS", "TRACK", "PREDICTED_START", "ACTUAL_START",
                                 "LENGTH", "MINUTES", "SECONDS", "FRAMES", "LBA", "BYTES"}) {
            std::int32_t v = 0;
            if (p && p->GetIntA(name, &v))
                s.values[name] = v;
        }
        const std::lock_guard<std::mutex> hold(lock_);
        sent.push_back(s);
    }
    void SetProgress(std::int32_t channel, std::int32_t percent) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        progress.push_back({channel, percent});
    }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t channel) override
    {
        // Other channels return before the count, so abortAtPoll numbers the polls of abortChannel
        // alone.
        if (channel != abortChannel)
            return false;
        const std::lock_guard<std::mutex> hold(lock_);
        // The increment comes first, so polls are counted even while abortAtPoll is 0, which never
        // aborts. At 2, the first poll answers false, the second and those after it true.
        return ++polls >= abortAtPoll && abortAtPoll > 0;
    }
    orbx::IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t channel, std::uint64_t value) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        speeds.push_back({channel, value});
    }

    // The errors among the messages (the streams below report status messages of their own).
    std::vector<std::int32_t> errors() const
    {
        std::vector<std::int32_t> out;
        for (const Sent& s : sent)
            if (s.id < 0)
                out.push_back(s.id);
        return out;
    }
    // The pointer leads into `sent` and can dangle once another message makes the vector grow.
    // Null means that no error was reported; find() follows the same rules.
    const Sent* firstError() const
    {
        for (const Sent& s : sent)
            if (s.id < 0)
                return &s;
        return nullptr;
    }
    std::vector<std::int32_t> ids() const
    {
        std::vector<std::int32_t> out;
        for (const Sent& s : sent)
            out.push_back(s.id);
        return out;
    }
    const Sent* find(std::int32_t id) const
    {
        for (const Sent& s : sent)
            if (s.id == id)
                return &s;
        return nullptr;
    }
    int countOf(std::int32_t id) const
    {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.id == id; }));
    }

    // Atomic because AddRef and Release take no lock, though the recorder is used from several
    // threads.
    std::atomic<std::int32_t> count{1};
    std::vector<Sent> sent;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    std::vector<std::pair<std::int32_t, std::uint64_t>> speeds;
    std::int32_t abortChannel = 1;
    int abortAtPoll = 0;
    int polls = 0;

private:
    std::mutex lock_;
};

// Blocks whose every byte tells its block and offset apart from others: block b, byte i holds
// (b * 7 + i + seed) mod 251.
inline Bytes patternBlocks(std::uint64_t blocks, std::uint64_t blockSize, std::uint32_t seed = 0)
{
    // Block 2, byte 3 with seed 5 holds 14 + 3 + 5 = 22. Each block is shifted by 7 against the
    // one before, so blocks fewer than 251 apart differ; at 251 the pattern comes round again.
    Bytes out(blocks * blockSize);
    for (std::uint64_t b = 0; b < blocks; ++b)
        for (std::uint64_t i = 0; i < blockSize; ++i)
            out[b * blockSize + i] = static_cast<std::uint8_t>((b * 7 + i + seed) % 251);
    return out;
}

// A block stream over bytes that stay with the caller.
inline orbx::Ref<orbx::IBlockReadStream> memoryBlocks(const Bytes& bytes, std::uint64_t blockSize)
{
    orbx::Ref<orbx::IManager> manager = orbx::Ref<orbx::IManager>::adopt(ORBX_GetMan());
    // The division drops a rest shorter than a block: 5000 bytes in blocks of 2048 give 2 blocks.
    return orbx::Ref<orbx::IBlockReadStream>::adopt(
        manager->CreateBufferBlockReadStream(bytes.data(), bytes.size() / blockSize, bytes.size() / blockSize, blockSize,
                                             nullptr));
}

// A fragmented image with ended queues holding the fragments given.
class FragmentImage final : public orbx::CFragmentedDiscImage_Impl {
public:
    void add(std::int64_t start, orbx::IBlockReadStream* stream, std::int32_t kind, double weight)
    {
        orbx::Ref<orbx::IDiscImageFragment> f =
            orbx::Ref<orbx::IDiscImageFragment>::adopt(new orbx::CDiscImageFragment_Impl(start, stream, kind, weight));
        // `f` gives up its reference on return. This only queues the fragment: the caller still
        // has to end the fragments and select the queue before the image is written.
        AddFragment(f.get());
    }
};

} // namespace writetest
