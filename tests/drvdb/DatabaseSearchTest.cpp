// The mapper's choice among the library folder's and the application-data folders'
// databases. These write the machine's default database files, so they run one at a time
// (their CTest tests share a lock) and only from their CTest tests: the suite is a *Pair.
#include "tests/drvdb/MapperTestSupport.h"

#include "drvdb/CDriverMapper.h"
#include "drvdb/DatabaseText.h"
#include "drvdb/DriverDatabase.h"
#include "tavu/utfConversion.h"

#include "tinyxml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace drvdbtest {
namespace {

struct DestroyMapper {
    void operator()(drvdb::CDriverMapper* m) const { m->destroy(); }
};
using Mapper = std::unique_ptr<drvdb::CDriverMapper, DestroyMapper>;

// The default database files (common, then local application data), removed afterwards.
class DefaultDatabases {
public:
    DefaultDatabases()
    {
        std::unique_ptr<drvdb::IStringEnum, void (*)(drvdb::IStringEnum*)> urls(
            drvdb::FindDriverDatabaseFiles(), [](drvdb::IStringEnum* e) { e->destroy(); });
        while (urls->next()) {
            std::string path;
            if (drvdb::fileUrlToPath(urls->current(), &path))
                paths_.push_back(path);
        }
    }
    ~DefaultDatabases()
    {
        for (const std::string& path : paths_) {
            DeleteFileW(tavu::utf8ToWstring(path).c_str());
            std::string folder = path.substr(0, path.find_last_of('\\'));  // ...\vortanix\drivers
            RemoveDirectoryW(tavu::utf8ToWstring(folder).c_str());
            RemoveDirectoryW(tavu::utf8ToWstring(folder.substr(0, folder.find_last_of('\\'))).c_str());
        }
    }
    std::size_t count() const { return paths_.size(); }
    void write(std::size_t index, const std::string& content)
    {
        const std::string& path = paths_.at(index);
        for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
            CreateDirectoryW(tavu::utf8ToWstring(path.substr(0, at)).c_str(), nullptr);
        ASSERT_TRUE(writeFile(path, content)) << path;
    }

private:
    std::vector<std::string> paths_;
};

std::string database(int revision, const std::string& date = "")
{
    std::string attributes = "min-read-version=\"1\" revision=\"" + std::to_string(revision) + "\"";
    if (!date.empty())
        attributes += " modified-date=\"" + date + "\"";
    return databaseText(attributes, "");
}

// The search report of one mapper over the present files.
struct Search {
    std::int32_t opened = 0;
    TiXmlElement report{"report"};
    std::vector<std::string> candidates;

    Search()
    {
        Mapper mapper(new drvdb::CDriverMapper(nullptr, nullptr));
        mapper->collectDatabaseCandidates();
        candidates = mapper->candidates();
        opened = mapper->openDatabase();
        report.SetAttribute("xmlns:orbx", "urn:orbx");
        mapper->appendSearchReport(&report);
    }
    const TiXmlElement* search() const { return report.FirstChildElement("orbx:driver-database-search"); }
    // The ref of the element with used="true"; empty when none.
    std::string used() const
    {
        std::string ref;
        for (const TiXmlElement* e = search()->FirstChildElement("orbx:driver-database"); e;
             e = e->NextSiblingElement("orbx:driver-database"))
            if (e->Attribute("used") && std::string(e->Attribute("used")) == "true")
                ref += e->Attribute("ref");
        return ref;
    }
};

TEST(DriverDatabaseSearchPair, TheLibraryFoldersOverrideBeatsAHigherRevision)
{
    LibraryFolder library;
    ASSERT_TRUE(library.loaded());
    DefaultDatabases defaults;
    ASSERT_EQ(defaults.count(), 2u);
    library.folder().write("overwritedriverdatabase.xml",
                           databaseText("min-read-version=\"1\" revision=\"1\" patch-id=\"override\"", ""));
    defaults.write(0, database(5, "2020-01-01 00:00"));

    Search s;
    EXPECT_EQ(s.opened, 2);
    EXPECT_EQ(s.used(), library.folder().url("overwritedriverdatabase.xml"));
    const TiXmlElement* first = s.search()->FirstChildElement("orbx:driver-database");
    EXPECT_STREQ(first->Attribute("primary"), "true");
    EXPECT_STREQ(first->Attribute("revision"), "1");
    EXPECT_STREQ(first->Attribute("patch-id"), "override");
    const TiXmlElement* second = first->NextSiblingElement();
    EXPECT_STREQ(second->Attribute("available"), "false");
    EXPECT_EQ(second->Attribute("revision"), nullptr);

    if (const char* out = std::getenv("ORBX_DRVDB_SEARCH_OUT")) {
        TiXmlDocument document;
        document.InsertEndChild(s.report);
        ASSERT_TRUE(document.SaveFile(out)) << out;
        ASSERT_TRUE(writeFile(std::string(out) + ".expected", library.folder().url("overwritedriverdatabase.xml")));
    }
}

TEST(DriverDatabaseSearchPair, OthersByRevisionThenModifiedDateThenOrder)
{
    struct Case {
        const char* name;
        std::string libraryCopy, common, local;
        int used;  // candidate index
    } cases[] = {
        {"the higher revision", database(3), database(4), database(2), 2},
        {"the later date", database(3, "2008-01-01 10:00"), database(3, "2009-01-01 10:00"),
         database(3, "2008-06-01 10:00"), 2},
        {"a date beats none", database(3), database(3), database(3, "1999-01-01 00:00"), 3},
        {"equal dates: the earlier", database(3, "2008-01-01 10:00"), database(3, "2008-01-01 10:00"),
         database(3, "2008-01-01 10:00"), 1},
        {"the only one available", "<broken", "", database(1), 3},
    };
    for (const Case& c : cases) {
        LibraryFolder library;
        DefaultDatabases defaults;
        ASSERT_EQ(defaults.count(), 2u);
        if (!c.libraryCopy.empty())
            library.folder().write("driverdatabase.xml", c.libraryCopy);
        if (!c.common.empty())
            defaults.write(0, c.common);
        defaults.write(1, c.local);
        Search s;
        ASSERT_EQ(s.candidates.size(), 4u);
        EXPECT_EQ(s.used(), s.candidates[std::size_t(c.used)]) << c.name;
    }
}

TEST(DriverDatabaseSearchPair, WithoutADatabaseEveryDrivePasses)
{
    LibraryFolder library;
    Search s;
    EXPECT_EQ(s.opened, 0);
    EXPECT_NE(s.search()->FirstChildElement("orbx:no-database-found"), nullptr);
    EXPECT_EQ(s.used(), "");

    Mapper mapper(new drvdb::CDriverMapper(nullptr, nullptr));
    mapper->collectDatabaseCandidates();
    EXPECT_EQ(mapper->openDatabase(), 0);
    char reason[16] = "untouched";
    EXPECT_TRUE(mapper->validateDrive("IDE\\CDROMEMUDRV_DVDR_WRITER_1.23\\5&VOR&0&0.0.0", reason, sizeof reason));
    EXPECT_STREQ(reason, "untouched");
}

} // namespace
} // namespace drvdbtest
