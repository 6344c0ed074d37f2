// The drive database's file form: the text parsed, then every mapping the seeds name looked
// up with its includes, the fallback rules and the blocked drives read.
#include "Drivers.h"

#include "drvdb/CError.h"
#include "drvdb/CXMLQuery.h"
#include "drvdb/DriverDatabase.h"
#include "drvdb/IBlockedDrivesList.h"
#include "drvdb/IFallbacks.h"

#include "tinyxml.h"

#include <memory>
#include <string>

namespace fuzz {

namespace {

// The bytes of a literal without its terminating zero.
Bytes text(const char* t) { return Bytes(t, t + std::char_traits<char>::length(t)); }

std::vector<Bytes> databaseSeeds()
{
    // The includes form loops on purpose of the resolver: A includes B and C, C includes A again,
    // and B includes itself. The ids A, B, C and V, the property ModeSense and its value 7 are
    // repeated in feedDatabase, so change both together.
    return {text("<?xml version=\"1.0\"?>\n<driver-database min-read-version=\"1\" revision=\"4\" patch-id=\"x\" "
                 "modified-date=\"2008-02-29 13:05\">\n"
                 "<ignorelist><ignore type=\"PNP/REGEX\" pnpid=\"IDE.*\" descr=\"old\"/></ignorelist>\n"
                 "<mappings type=\"device\"><mapping id=\"A\"><p id=\"ModeSense\" value=\"7\"/>"
                 "<p id=\"Read\" dt=\"CD-RW\" value=\"1\"/><include-mapping srcid=\"B\"/><include-mapping srcid=\"C\"/>"
                 "</mapping><mapping id=\"C\"><include-mapping srcid=\"A\"/></mapping></mappings>\n"
                 "<mappings type=\"deviceclass\"><mapping id=\"B\"><p id=\"ModeSense\" value=\"2\"/>"
                 "<include-mapping srcid=\"B\"/></mapping></mappings>\n"
                 "<mappings type=\"devicevendor\"><mapping id=\"V\"><p id=\"Caps_x\" value=\"1.5\"/></mapping></mappings>\n"
                 "<fallbacks><fallback p-id=\"ModeSense\" p-value=\"7\" fallback=\"1\"/>"
                 "<fallback p-dt=\"CD-R\" p-id=\"Read\" p-value=\"-1\" fallback=\"0\"/></fallbacks>\n"
                 "</driver-database>\n")};
}

Outcome feedDatabase(const Bytes& input)
{
    // Declared before the try, so that the query outlives the parse. The deleter calls release and
    // does not run while the pointer is null.
    std::unique_ptr<drvdb::IQuery, void (*)(drvdb::IQuery*)> query(nullptr, [](drvdb::IQuery* q) { q->release(); });
    try {
        // Built from a range, so zero bytes inside a mutated input stay in the string instead of
        // ending it.
        query.reset(drvdb::CXMLQuery::fromText(std::string(input.begin(), input.end())));
    } catch (const drvdb::CError&) {
        return Outcome::Clean;
    }
    TiXmlElement report("report");
    for (const char* id : {"A", "B", "C", "V"}) {
        // Each id is asked for under all three kinds, twelve lookups in all. In the unmutated seed
        // A is found as a device but not as a device class, so misses are covered as well.
        for (auto kind : {drvdb::MappingKind::Device, drvdb::MappingKind::DeviceClass, drvdb::MappingKind::DeviceVendor}) {
            // The try is inside the loops: a missing mapping or a failed include ends this pair
            // only, and the outcome stays Success because the text was accepted.
            try {
                std::unique_ptr<drvdb::IMapping, void (*)(drvdb::IMapping*)> m(
                    query->queryMapping(id, kind, &report), [](drvdb::IMapping* p) { p->release(); });
                // Declared after m, so the resolved mapping is released before the one it came
                // from.
                std::unique_ptr<drvdb::IMapping, void (*)(drvdb::IMapping*)> resolved(
                    drvdb::ResolveMappingIncludes(*query, *m, &report), [](drvdb::IMapping* p) { p->release(); });
                std::int32_t n;
                resolved->getPropertyInt(nullptr, "ModeSense", &n);
            } catch (const drvdb::CError&) {
            }
        }
    }
    std::unique_ptr<drvdb::IFallbacks, void (*)(drvdb::IFallbacks*)> rules(query->getFallbacks(),
                                                                           [](drvdb::IFallbacks* r) { r->release(); });
    double fallback;
    // Matches the seed's first rule, ModeSense with value 7. The calls after the loops have no try
    // around them, so an exception from them leaves the feed instead of counting as Clean.
    rules->lookup(nullptr, "ModeSense", 7, &fallback);
    drvdb::IBlockedDrivesList* blocked = query->getBlockedDrives();
    for (std::int32_t i = 0; i < blocked->getCount(); ++i)
        blocked->getEntry(i);
    return Outcome::Success;
}

} // namespace

const Driver kDriveDatabaseDriver{"drive-database", databaseSeeds, feedDatabase};

} // namespace fuzz
