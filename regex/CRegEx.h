#pragma once
#include "regex/IRegEx.h"

#include <cstdint>
#include <string>
#include <vector>

// The engine's compiled pattern, as its header declares it.
struct real_pcre;

namespace regex::pcre {

// IRegEx over the PCRE engine (8-bit library, UTF-8 with Unicode properties).
class CRegEx : public IRegEx {
public:
    // At most this many (start, end) pairs per match are reported: group 0 to group 9.
    static constexpr int MaxPairs = 10;
    // The engine's output vector: the pairs plus the third it uses as workspace.
    static constexpr int OutputVectorSize = MaxPairs * 3;
    // Compile options always set: UTF-8 and Unicode properties.
    static constexpr std::int32_t RequiredOptions = 0x20000800;
    // Caller bits that are never passed on: not-at-beginning-of-line (a match option), the
    // two top bits, and skipping the UTF-8 check, so a pattern is always validated.
    static constexpr std::uint32_t DroppedOptions = 0x80u | 0x2000u | 0x40000000u | 0x80000000u;

    CRegEx() = default;
    ~CRegEx() override;
    CRegEx(const CRegEx&) = delete;
    CRegEx& operator=(const CRegEx&) = delete;

    void release() override;
    bool compile(std::wstring pattern, std::int32_t options) override;
    bool compile(std::string pattern, std::int32_t options) override;
    bool match(std::wstring subject, std::vector<IMatch*>& results) override;
    bool match(std::string subject, std::vector<IMatch*>& results) override;
    bool match(std::wstring subject) override;
    bool match(std::string subject) override;
    bool next() override;
    IMatch* getNext() override;
    std::vector<IMatch*> getAll() override;
    std::int32_t getErrorCode() override { return errorCode_; }

private:
    enum class SubjectCheck { Pending, Valid, Invalid };

    bool compileUtf8(const std::string& pattern, std::int32_t options);
    void freeCompiled();
    void releaseResults();
    void startSubject();
    void storeMatch(const int* vector, int pairs);
    std::int32_t utf16Index(std::int32_t byteOffset);
    std::int32_t nextCharacterStart(std::int32_t byteOffset) const;

    real_pcre* compiled_ = nullptr;
    std::wstring wideSubject_;
    std::string utf8Subject_;
    bool narrow_ = false;
    // Byte offset of the next search in the UTF-8 subject; -1 once the walk is past its end.
    std::int32_t searchOffset_ = 0;
    std::int32_t errorCode_ = 0;
    std::int32_t resultIndex_ = 0;
    std::vector<IMatch*> results_;
    std::int32_t captureCount_ = 0;
    // The engine validates the subject on the first search; later searches skip the check.
    SubjectCheck subjectCheck_ = SubjectCheck::Pending;
    // The last match start turned into a UTF-16 index, from which the next lookup walks on.
    std::int32_t anchorByte_ = 0;
    std::int32_t anchorUnit_ = 0;
};

} // namespace regex::pcre
