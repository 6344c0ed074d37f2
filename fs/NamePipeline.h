#pragma once
// The steps that every name converter takes, for 8-bit (ISO 9660 levels, Romeo) and 16-bit
// (Joliet, UDF) identifiers alike: build a template from the host name, map its characters,
// then find the first counter whose digits, written into the template's placeholders, give
// an identifier not yet used. The converters differ only in their limits, their file-name
// rule and their character rule, which they pass in.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace orbx::names {

// One digit position of the uniqueness counter inside a template. Character mapping runs
// before any placeholder is added and turns control characters into '_', so a placeholder
// never stands for a character of the host name.
inline constexpr int kPlaceholder = 1;

enum class Mode { File, Directory, Label };

inline Mode modeOf(std::int32_t mode)
{
    return mode == 0 ? Mode::File : mode == 1 ? Mode::Directory : Mode::Label;
}

struct Limits {
    int maxBase;
    int maxWhole;
    int maxDirectory;
    int maxLabel;
    int maxExtension;  // the dot counted
    bool versioned;    // file identifiers end in ";1"
    bool dotsInDirectories;
};

// Decimal digits the counter needs: 0 for 1, 1 for 2 to 10, 2 for 11 to 100 ... (the
// ceiling of its decimal logarithm, in integers).
inline int counterDigits(std::uint64_t counter)
{
    int d = 0;
    for (std::uint64_t v = counter > 0 ? counter - 1 : 0; v > 0; v /= 10)
        ++d;
    return d;
}

// The file-name rule and the character rule of one converter.
template <class Char> struct RulesOf {
    using Str = std::basic_string<Char>;
    virtual Str buildFileName(const Str& name) = 0;
    virtual Char mapCharacter(Char c, std::size_t position, std::size_t last) = 0;

protected:
    ~RulesOf() = default;
};

// Where the search for a template left off, for each mode (a file's template grows
// otherwise than a directory's): the template as grown so far and the counter it stopped
// at. Only templates that needed more than their first candidate are kept.
template <class Char> struct ResumePointsOf {
    using Str = std::basic_string<Char>;
    std::map<Str, std::pair<Str, std::uint64_t>> byMode[3];
};

// What two identifiers of one directory are compared by: files and folders share one
// namespace, and readers show a file's identifier without its version and without the dot
// of an empty extension, so "DOCUMENT.;1" and a folder's "DOCUMENT" are one name to them.
template <class Str> Str usedKey(const Str& identifier, const Limits& limits)
{
    std::size_t n = identifier.size();
    if (limits.versioned && n >= 2 && identifier[n - 2] == typename Str::value_type(';')
        && identifier[n - 1] == typename Str::value_type('1'))
        n -= 2;
    if (n > 0 && identifier[n - 1] == typename Str::value_type('.'))
        --n;
    return Str(identifier, 0, n);
}

// Used: the keys (usedKey) of the identifiers taken, any set that answers count(); the
// converters keep theirs hashed, since every candidate of every name is looked up there.
template <class Char, class Used = std::set<std::basic_string<Char>>> class Pipeline {
public:
    using Str = std::basic_string<Char>;
    using Rules = RulesOf<Char>;
    using ResumePoints = ResumePointsOf<Char>;

    // With resume points, a template met again goes on from where its last search stopped
    // instead of trying every counter from 1: the used identifiers only ever grow, so every
    // candidate before that point is still taken and the answer is the same. Without them a
    // folder of n names that share a template costs n^2 / 2 lookups.
    Pipeline(const Limits& limits, Rules& rules, const Used& used, ResumePoints* resume = nullptr)
        : limits_(limits), rules_(rules), used_(used), resume_(resume) {}

    // The identifier for name in mode, or nothing when no counter fits the template.
    std::optional<Str> convert(const Str& name, Mode mode)
    {
        Str tmpl = mode == Mode::File        ? rules_.buildFileName(name)
                   : mode == Mode::Directory ? Str(name, 0, clip(name.size(), limits_.maxDirectory))
                                             : Str(name, 0, clip(name.size(), limits_.maxLabel));
        mapCharacters(tmpl, mode);
        // The counter is not reset between placeholder steps: a template that needed a
        // second digit goes on from where the first ran out.
        std::uint64_t counter = 1;
        auto* points = resume_ ? &resume_->byMode[int(mode)] : nullptr;
        typename std::map<Str, std::pair<Str, std::uint64_t>>::iterator saved{};
        const bool resumed = points && (saved = points->find(tmpl)) != points->end();
        if (resumed) {
            tmpl = saved->second.first;
            counter = saved->second.second;
        }
        Str key;  // the template before it grew, once it needed more than its first candidate
        bool keyed = false;
        const auto keep = [&] {
            if (resumed)
                saved->second = {tmpl, counter};
            else if (keyed)
                points->emplace(std::move(key), std::make_pair(tmpl, counter));
        };
        for (bool firstStage = !resumed;; firstStage = false) {
            std::optional<Str> found = tryCounter(tmpl, counter);
            if (firstStage && points && !(found && counter == 1)) {
                key = tmpl;
                keyed = true;
            }
            if (found) {
                keep();
                return found;
            }
            Str grown = mode == Mode::File ? addFilePlaceholder(tmpl)
                                           : addWholePlaceholder(tmpl, mode == Mode::Directory ? limits_.maxDirectory
                                                                                                : limits_.maxLabel);
            // A template made only of placeholders at its limit cannot take another digit:
            // every identifier it can stand for is used.
            if (grown == tmpl) {
                keep();
                return std::nullopt;
            }
            tmpl = std::move(grown);
        }
    }

    // The template with its placeholders replaced by the counter's digits, the rightmost
    // placeholder taking the units digit; positions beyond the counter's digits take '_'.
    static std::optional<Str> fillCounter(const Str& tmpl, std::uint64_t counter, int maxBase)
    {
        const int d = counterDigits(counter);
        if (d > maxBase)
            return std::nullopt;
        int placeholders = 0;
        for (Char c : tmpl)
            placeholders += c == Char(kPlaceholder);
        if (placeholders < d)
            return std::nullopt;
        Str out = tmpl;
        int i = 0;
        std::uint64_t scale = 1;
        for (std::size_t k = out.size(); k-- > 0;) {
            if (out[k] != Char(kPlaceholder))
                continue;
            out[k] = i <= d ? Char('0' + (counter / scale) % 10) : Char('_');
            ++i;
            if (i <= d)
                scale *= 10;
        }
        return out;
    }

private:
    static std::size_t clip(std::size_t n, int limit) { return n < std::size_t(limit) ? n : std::size_t(limit); }

    // Walks from the last character to the first. A file's version suffix stays as it is,
    // and the rightmost '.' of a file or a label (the extension's) too; directory dots stay
    // only where the file system allows them.
    void mapCharacters(Str& tmpl, Mode mode)
    {
        if (tmpl.empty())
            return;
        const std::size_t last = tmpl.size() - 1;
        std::size_t end = tmpl.size();
        if (mode == Mode::File && limits_.versioned) {
            const std::size_t semicolon = tmpl.rfind(Char(';'));
            if (semicolon != Str::npos)
                end = semicolon;
        }
        bool extensionDotSeen = false;
        for (std::size_t k = end; k-- > 0;) {
            const Char c = tmpl[k];
            if (c == Char('.')) {
                if (mode == Mode::Directory) {
                    if (limits_.dotsInDirectories)
                        continue;
                } else if (!extensionDotSeen) {
                    extensionDotSeen = true;
                    continue;
                }
            }
            tmpl[k] = rules_.mapCharacter(c, k, last);
        }
    }

    std::optional<Str> tryCounter(const Str& tmpl, std::uint64_t& counter)
    {
        for (;;) {
            std::optional<Str> candidate = fillCounter(tmpl, counter, limits_.maxBase);
            if (!candidate)
                return std::nullopt;
            if (!used_.count(usedKey(*candidate, limits_)))
                return candidate;
            ++counter;
        }
    }

    // Turns one more base position into a placeholder: appended while the base is shorter
    // than the limit, else its last character that is not one yet.
    static void growPlaceholders(Str& part, int limit)
    {
        if (part.size() < std::size_t(limit))
            part.push_back(Char(kPlaceholder));
        else
            turnLastIntoPlaceholder(part);
    }

    // A file's base takes a placeholder within both the base limit and the whole limit, which
    // counts the extension and its dot (or the lone dot of a name without one) but not the
    // version suffix; at either limit one of its own characters gives way. A base with nothing
    // left to give takes its placeholder from the extension's last unit instead.
    void growFileBase(Str& base, Str& extension) const
    {
        const std::size_t tail = extension.empty() ? 1 : clip(extension.size(), limits_.maxExtension);
        const bool room =
            base.size() < std::size_t(limits_.maxBase) && base.size() + tail < std::size_t(limits_.maxWhole);
        if (!room && turnLastIntoPlaceholder(base))
            return;
        if (!room) {
            if (tail < 2 || base.size() >= std::size_t(limits_.maxBase))
                return;
            extension.resize(tail - 1);
        }
        base.push_back(Char(kPlaceholder));
    }

    static bool turnLastIntoPlaceholder(Str& part)
    {
        for (std::size_t k = part.size(); k-- > 0;)
            if (part[k] != Char(kPlaceholder)) {
                part[k] = Char(kPlaceholder);
                return true;
            }
        return false;
    }

    Str addFilePlaceholder(const Str& tmpl) const
    {
        const std::size_t dot = tmpl.rfind(Char('.'));
        Str base, extension, version;
        if (dot == Str::npos) {
            base = tmpl;
            if (limits_.versioned && base.size() >= 2 && base.compare(base.size() - 2, 2, suffix()) == 0)
                base.resize(base.size() - 2);
        } else {
            base = tmpl.substr(0, dot);
            extension = tmpl.substr(dot);
            if (limits_.versioned) {
                const std::size_t semicolon = extension.rfind(Char(';'));
                if (semicolon != Str::npos)
                    extension.resize(semicolon);
            }
        }
        growFileBase(base, extension);
        Str out(base, 0, clip(base.size(), limits_.maxBase));
        if (extension.empty())
            out.push_back(Char('.'));
        else
            out.append(extension, 0, clip(extension.size(), limits_.maxExtension));
        if (limits_.versioned)
            out += suffix();
        return out;
    }

    static Str addWholePlaceholder(const Str& tmpl, int limit)
    {
        Str out = tmpl;
        growPlaceholders(out, limit);
        if (out.size() > std::size_t(limit))
            out.resize(std::size_t(limit));
        return out;
    }

    static Str suffix() { return Str{Char(';'), Char('1')}; }

    const Limits& limits_;
    Rules& rules_;
    const Used& used_;
    ResumePoints* resume_;
};

// The ISO 9660 d-character folding of one byte of the narrow (Windows-1252) form: digits,
// capitals and '_' stay, small letters become capitals, accented Latin letters lose their
// accent, everything else becomes '_'.
inline char isoFoldCharacter(std::uint8_t c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_')
        return char(c);
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    switch (c) {
    case 0x83: return 'F';
    case 0x8A: case 0x9A: case 0xDF: return 'S';
    case 0x9F: case 0xDD: case 0xFD: case 0xFF: return 'Y';
    case 0xC7: case 0xE7: return 'C';
    case 0xD0: case 0xF0: return 'D';
    case 0xD1: case 0xF1: return 'N';
    case 0xD8: case 0xF8: return 'O';
    default: break;
    }
    if ((c >= 0xC0 && c <= 0xC6) || (c >= 0xE0 && c <= 0xE6)) return 'A';
    if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) return 'E';
    if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) return 'I';
    if ((c >= 0xD2 && c <= 0xD6) || (c >= 0xF2 && c <= 0xF6)) return 'O';
    if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) return 'U';
    return '_';
}

} // namespace orbx::names
