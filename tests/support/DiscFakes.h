/*
 * Builds discs from a small state record and collects what the code under test reports about them.
 * The same DiscState is copied into the disc and into each disc-type object the disc makes, so
 * both tell one story. The status device works the other way round: it stores messages and
 * progress in call order for the test to read.
 */
#pragma once
// A disc of a chosen type and state for the tests of creators and filters: its disc-type
// object says what the disc object says, its drive is the one given (or none), and a
// status device that records the messages it receives.
#include "tests/support/CDRStub.h"
#include "tests/support/CDWriterStub.h"

#include "core/CInterface_Impl.h"
#include "core/CString_Impl.h"
#include "core/DiscType.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IDiscType.h"

#include <string>
#include <vector>

namespace orbxtest {

struct DiscState {
    std::int32_t type;
    bool blank;
    bool writable;
    std::int64_t recordedEnd = 0;
    // Independent of writable: TypedDisc answers CanBeWritten from this field, while DiscTypeFake
    // answers IsWritable from the other. A written disc closed to more sessions has writable true
    // and open false.
    bool open = false;  // CanBeWritten: takes another session
};

class DiscTypeFake final : public orbx::CInterface_Impl<orbx::IDiscType, orbx::iid::DiscType> {
public:
    explicit DiscTypeFake(const DiscState& s) : s_(s) {}
    orbx::IString* GetCategoryName() override { return text(orbx::discCategoryName(orbx::discTypeCategory(s_.type))); }
    orbx::IString* GetTypeName() override { return text(orbx::discTypeName(s_.type)); }
    bool IsBlank() override { return s_.blank; }
    bool IsWritable() override { return s_.writable; }
    // Follows from the type number through the library's own table, not from DiscState, so a test
    // cannot set it apart from the type.
    bool IsErasable() override { return ORBX_IsDiscTypeEraseable(s_.type); }
    std::int32_t GetDiscType() override { return s_.type; }
    std::int32_t GetCategory() override { return static_cast<std::int32_t>(orbx::discTypeCategory(s_.type)); }
    // The same figure for every writable type; recordedEnd does not reduce it.
    std::int64_t GetCapacity() override { return s_.writable ? 359847 : 0; }
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }

private:
    static orbx::IString* text(const char* s) { return orbx::CString_Impl::fromNarrow(s, 0, 0xFFFFFFFFu); }
    DiscState s_;
};

class TypedDisc final : public CDRStub {
public:
    TypedDisc(const DiscState& s, CDWriterStub* drive) : s_(s), drive_(drive) {}

    orbx::ICDReader_Internal* GetDrive() override
    {
        if (!drive_)
            return nullptr;
        // The caller gets a reference of its own and must release it; without this AddRef its
        // Release would use up one that belongs to someone else.
        drive_->AddRef();
        return drive_->internalFace();
    }
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        // Answers kind 2 alone, and there only number 0 or the disc type's own. Each accepted call
        // makes a new object, so two results never share a pointer.
        if (kind != 2 || (n != 0 && n != orbx::iid::DiscType))
            return nullptr;
        return new DiscTypeFake(s_);
    }
    std::int32_t GetDiscType() override { return s_.type; }
    bool IsBlank() override { return s_.blank; }
    std::int64_t GetLastSessionEnd() override { return s_.recordedEnd; }
    bool CanBeWritten() override { return s_.open; }

private:
    DiscState s_;
    orbx::Ref<CDWriterStub> drive_;
};

inline orbx::Ref<orbx::ICDR> typedDisc(const DiscState& s, CDWriterStub* drive = nullptr)
{
    // Takes over the count of 1 that the new disc starts with, so the disc goes away with its last
    // holder.
    return orbx::Ref<orbx::ICDR>::adopt(new TypedDisc(s, drive));
}

struct ReceivedMessage {
    std::int32_t context1, context2, id;
    // Both stay at -99 when the message came without properties.
    std::int32_t placeholderDT = -99, bareDT = -99;
};

class RecordingStatusDevice final : public orbx::CInterface_Impl<orbx::IStatusDevice, orbx::iid::StatusDevice> {
public:
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return filterAll; }
    // Does not look at filterAll, so a message sent in spite of the filter is still recorded and a
    // test can notice it.
    void Message(std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties* props) override
    {
        ReceivedMessage m{c1, c2, id};
        if (props) {
            props->GetIntA("%_DT%", &m.placeholderDT);
            props->GetIntA("DT", &m.bareDT);
        }
        messages.push_back(m);
    }
    void SetProgress(std::int32_t kind, std::int32_t percent) override { progress.push_back({kind, percent}); }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    orbx::IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    bool filterAll = false;
    std::vector<ReceivedMessage> messages;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;  // kind, percent
};

} // namespace orbxtest
