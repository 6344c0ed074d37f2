#pragma once
// A host of orbx.dll with one virtual recorder whose scenario fails as a test says, and the
// error messages the host is told of: the fixture of the tables of drive faults and answers.
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/LoadedImageCreator.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IDiscImage.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/IURLSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace recordtest {

using orbx::Ref;
using orbxtest::LoadedImageCreator;

inline constexpr std::uint32_t kBlock = 2048;
inline constexpr std::uint32_t kImageBlocks = 600;
inline constexpr std::uint8_t kWrite10 = 0x2A, kWrite12 = 0xAA;

// The error messages the host is told of, with the sense they carry as properties or, in the
// drive's own plain message, as text. The block-write thread and the read-ahead filler post
// beside the caller, so the record is locked.
class ErrorMessages final : public orbxtest::UncountedFeedback {
public:
    struct Seen {
        std::int32_t id = 0;
        std::int32_t key = -1, asc = -1, ascq = -1, lba = -1, opcode = -1;
        std::string text;
        std::string shown;  // the host's text of the message, as the manager formats it
    };
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* props) override
    {
        Seen m;
        m.id = id;
        if (props) {
            for (std::int32_t i = 0, n = props->GetPropertyCount(); i < n; ++i) {
                auto name = Ref<orbx::IString>::adopt(props->GetPropertyName(i));
                const std::string key = name ? name->GetA() : "";
                const auto value = std::int32_t(props->GetPropertyValue(i));
                if (key == "SENSEKEY")
                    m.key = value;
                else if (key == "ASC")
                    m.asc = value;
                else if (key == "ASCQ")
                    m.ascq = value;
                else if (key == "LBA")
                    m.lba = value;
                else if (key == "OPCODE")
                    m.opcode = value;
            }
            orbx::IInterface* message = nullptr;
            if (props->GetInterfaceA("MESSAGE", &message) && message) {
                m.text = static_cast<orbx::IString*>(message)->GetA();
                message->Release();
            }
        }
        if (formatter)
            if (auto shown = Ref<orbx::IString>::adopt(formatter->FormatMessage(id, props)))
                m.shown = shown->GetA() ? shown->GetA() : "";
        if (id < 0 || !m.text.empty()) {
            const std::lock_guard<std::mutex> hold(lock_);
            seen.push_back(m);
        }
        return true;
    }
    // Whether a message names the sense key/ASC/ASCQ.
    bool namesSense(int key, int asc, int ascq) const
    {
        char code[16];
        std::snprintf(code, sizeof code, "(%1X:%02X/%02X)", key, asc, ascq);
        for (const Seen& m : seen)
            if ((m.key == key && m.asc == asc && m.ascq == ascq) || m.text.find(code) != std::string::npos)
                return true;
        return false;
    }
    // The messages whose text, formatted as a host shows it, still holds a placeholder
    // ("%x_SENSEKEY%"): a parameter it names was not given.
    std::string unfilled() const
    {
        static const std::regex placeholder("%[-+ #0-9]*[dxXs]?_[A-Z_]+%");
        std::string s;
        for (const Seen& m : seen)
            if (std::regex_search(m.shown, placeholder))
                s += std::to_string(m.id) + ": " + m.shown + "\n";
        return s;
    }
    std::string list() const
    {
        std::string s;
        for (const Seen& m : seen)
            s += std::to_string(m.id) + " [" + std::to_string(m.key) + "/" + std::to_string(m.asc) + "/" +
                 std::to_string(m.ascq) + "] " + m.text.substr(0, m.text.find('\n')) + "\n";
        return s;
    }

    std::vector<Seen> seen;
    // The library's manager, once there is one: every message is formatted with it.
    orbx::IManager* formatter = nullptr;

private:
    std::mutex lock_;
};

// A host of orbx.dll with one virtual recorder, target 0, whose disc the test changes between
// writes: the scenario is loaded again with a fresh image file and the row's faults.
class OneFaultyRecorder : public orbxtest::HostOnVirtualDrives {
protected:
    // The medium's lines and whether the medium is written in place, before SetUp.
    void useMedium(const std::string& lines, bool overwrite)
    {
        medium = lines;
        inPlace = overwrite;
    }
    void SetUp() override
    {
        source.resize(std::size_t(kImageBlocks) * kBlock);
        std::uint32_t x = 12345;
        for (char& c : source) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        sourcePath = scenario.file("source.iso");
        std::ofstream(sourcePath, std::ios::binary).write(source.data(), std::streamsize(source.size()));
        image = "first.img";
        useTargets({target(image, "")});
        ASSERT_NO_FATAL_FAILURE(createManager(&messages));
        messages.formatter = manager;
        ASSERT_NO_FATAL_FAILURE(enumerate(1));

        ASSERT_NO_FATAL_FAILURE(globalSerializer(serializer));
        creator = orbxtest::loadedImageCreator(serializer.get(), url(sourcePath).get(), text("fileformat.discimage.iso").get(), dll);
        ASSERT_TRUE(creator) << "the source through the ISO reader";
    }
    void TearDown() override
    {
        creator.reset();
        serializer.reset();
        if (manager)
            manager->SetFeedback(nullptr, nullptr);
        messages.formatter = nullptr;
        HostOnVirtualDrives::TearDown();
    }

    // Target 0's lines: the road's medium on the image file, then the fault sections.
    std::string target(const std::string& image, const std::string& faults) const
    {
        std::string lines = orbxtest::kVirtualWriter + medium + "ImmediatePolls=2\nImage=" + scenario.file(image) + "\n";
        if (inPlace) {
            // An overwrite medium holds a mark where the image is to go.
            std::ofstream(scenario.file(image), std::ios::binary) << std::string(kCapacity * kBlock, '\xA5');
            lines += "Formatted=1\nStatus=complete\nCapacity=" + std::to_string(kCapacity) + "\n";
        }
        return lines + faults;
    }
    // A fresh disc in the drive, with these fault sections.
    void insert(const std::string& name, const std::string& faults)
    {
        image = name + ".img";
        const std::string path = scenario.write(name + ".ini", enumtest::scenario({target(image, faults)}));
        ASSERT_TRUE(module.load(path)) << name;
    }
    // The host's write of the image onto the drive's disc; the writer stays for a verification.
    bool write()
    {
        messages.seen.clear();
        auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                          {orbx::OptionKey::EjectAfterWrite, 0}});
        if (writeMode >= 0)
            o->SetValue(orbx::keyNumber(orbx::OptionKey::WriteMode), writeMode);
        auto disc = this->disc(0);
        if (!disc)
            return false;
        last = HostOnVirtualDrives::writer(creator.get(), o.get(), disc.get());
        return last && last->WriteDisc();
    }
    // The host's erase of the drive's disc, quick or full; *blank tells whether it reads blank
    // after a good one.
    bool erase(bool quick, bool* blank)
    {
        messages.seen.clear();
        auto o = options({{orbx::OptionKey::EraseMode, quick ? 1 : 2}, {orbx::OptionKey::EjectAfterWrite, 0}});
        auto disc = this->disc(0);
        if (!disc)
            return false;
        last = HostOnVirtualDrives::writer(creator.get(), o.get(), disc.get());
        bool notBlank = true;
        const bool ok = last && last->Erase(&notBlank);
        *blank = !notBlank;
        last.reset();
        return ok;
    }
    std::int32_t lastError() const { return dll.call<std::int32_t>("ORBX_GetLastError"); }
    void expectImageOnMedium()
    {
        const std::vector<char> stored = orbxtest::readFile(scenario.file(image));
        ASSERT_GE(stored.size(), source.size());
        EXPECT_TRUE(std::equal(source.begin(), source.end(), stored.begin())) << "the medium holds the image";
    }
    // The blocks at which the road's WRITE commands start, in order, and their operation code
    // (WRITE (10), or WRITE (12) on the CD roads).
    std::vector<std::int32_t> writeStarts(std::uint8_t* opcode) const
    {
        std::vector<std::int32_t> starts;
        *opcode = commands(0, kWrite12).empty() ? kWrite10 : kWrite12;
        for (const Logged& c : commands(0, *opcode)) {
            const std::uint8_t* b = c.entry.cdb + 2;
            starts.push_back(std::int32_t(std::uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]));
        }
        return starts;
    }

    // Whole clusters of 32 blocks, as a formatted BD-RE has them.
    static constexpr std::uint32_t kCapacity = 1024;

    std::string medium;
    bool inPlace = false;
    std::int32_t writeMode = -1;  // the writer's default
    ErrorMessages messages;
    Ref<orbx::IURLSerializer> serializer;
    Ref<LoadedImageCreator> creator;
    Ref<orbx::IDiscImageWriter> last;
    std::string sourcePath, image;
    std::vector<char> source;
};

} // namespace recordtest
