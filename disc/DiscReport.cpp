/*
 * Turns the data of disc objects into TinyXML elements under a root that the caller owns, and
 * prints that root at the end. InsertEndChild stores a copy, so an element is filled before it is
 * inserted, or else changed through the node that the insertion returns, as AppendFilesystems
 * does. Texts pass through textOf, which releases the string object and gives UTF-8; coded values
 * pass through nameOr. PrintDiscReport works on its own copy of the root, so it has to be called
 * after the last part was added.
 */
#include "disc/DiscReport.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IWriteSpeedDescriptor.h"
#include "orbx/ICDText.h"
#include "orbx/IMediaManufacturerInfo.h"
#include "orbx/IQuickFilesystemInfo.h"
#include "orbx/IElToritoBootImage.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "tavu/CStringFormat.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"
#include "tavu/XmlText.h"
#include "tinyxml.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

namespace orbx {

namespace {

// Pack types in the order in which the report lists them, with their element names; the
// performer's element is spelt as the format has it.
struct PackElement {
    std::int32_t packType;
    const char* name;
};
constexpr PackElement kPackElements[] = {
    {cd_text_pack::Title, "title"},       {cd_text_pack::Performer, "perfomer"},
    {cd_text_pack::Songwriter, "songwriter"}, {cd_text_pack::Composer, "composer"},
    {cd_text_pack::Arranger, "arranger"}, {cd_text_pack::Message, "message"},
};

// The boot image's location and size say "none" with all bits set.
constexpr std::uint64_t kNoValue = ~std::uint64_t(0);
// With this value AppendFilesystems writes no "version" and creates no UDF element for it.
constexpr std::uint32_t kNoUdfRevision = ~std::uint32_t(0);

// A value outside a table has no name in the format: it is written as its decimal number,
// which no named value looks like, so that a reader loses nothing and mistakes nothing.
std::string nameOr(const char* name, std::int64_t value)
{
    // Platform 0xEF gives "efi"; platform 3 is in no table and gives "3".
    return name ? std::string(name) : std::to_string(value);
}

// Null for a state outside the list, which makes nameOr write the number.
const char* stateName(std::int32_t state)
{
    switch (state) {
    case quick_fs_state::Error: return "error";
    case quick_fs_state::Missing: return "missing";
    case quick_fs_state::Present: return "present";
    case quick_fs_state::Unknown: return "unknown";
    default: return nullptr;
    }
}

const char* platformName(std::uint32_t platform)
{
    switch (platform) {
    case 0: return "x86";
    case 1: return "ppc";
    case 2: return "mac";
    case 0xEF: return "efi";
    default: return nullptr;
    }
}

// The El Torito boot media types; 1 to 3 are the 1.2, 1.44 and 2.88 MB diskettes.
const char* emulationName(std::uint32_t emulation)
{
    switch (emulation) {
    case 0: return "noemulation";
    case 1: return "120disk";
    case 2: return "144disk";
    case 3: return "288disk";
    case 4: return "harddisk";
    default: return nullptr;
    }
}

// Null makes AppendFilesystems skip the entry. There is no fallback to the number here, because an
// XML element name cannot start with a digit.
const char* quickElementName(std::int32_t kind)
{
    switch (kind) {
    case quick_fs_kind::Iso9660: return "orbx:iso9660";
    case quick_fs_kind::Udf: return "orbx:udf";
    case quick_fs_kind::Joliet: return "orbx:joliet";
    default: return nullptr;
    }
}

std::string utf8Of(const tavu::String& text)
{
    const tavu::String u = tavu::toUTF8(text);
    // The bytes belong to the local u, so they are copied out by length before it goes.
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

// The object's text taken over (the reference released); nothing for a null string.
std::optional<std::string> textOf(IString* string)
{
    const Ref<IString> owned = Ref<IString>::adopt(string);
    if (!owned)
        return std::nullopt;
    // A string object without wide text counts as an empty text, not as a missing one, so its
    // element or attribute is still written.
    const wchar_t* wide = owned->GetW();
    return utf8Of(tavu::String(wide ? wide : L""));
}

std::string speedText(double factor)
{
    // One decimal is always written: 16 gives "16.0" and 2.4 gives "2.4".
    tavu::CStringFormat format(tavu::String("%.1f"));
    format.doDouble(factor);
    return utf8Of(format.str());
}

// Appends an element of each pack type that has a text for the track (0: the disc);
// true when one was appended.
bool appendTexts(TiXmlElement& parent, ICDText* cdText, std::int32_t track)
{
    bool written = false;
    for (const PackElement& p : kPackElements) {
        // A null result means that this pack type has no text here, and its element is left out.
        const auto text = textOf(track == 0 ? cdText->GetDiscText(p.packType) : cdText->GetTrackText(track, p.packType));
        if (!text)
            continue;
        TiXmlElement element(p.name);
        // The text goes in unescaped; TinyXML writes characters such as & and < as entities when
        // it prints.
        element.InsertEndChild(TiXmlText(text->c_str()));
        parent.InsertEndChild(element);
        written = true;
    }
    return written;
}

void appendBootImage(TiXmlElement& filesystem, IFilesystemDiscInfo* filesystems)
{
    const Ref<IElToritoBootImage> image = Ref<IElToritoBootImage>::adopt(filesystems->GetBootImage());
    if (!image)
        return;
    TiXmlElement eltorito("orbx:eltorito");
    if (const auto id = textOf(image->GetIdString()))
        eltorito.SetAttribute("id", id->c_str());
    // The test is made on the full 64 bits, before the value is narrowed; "none" leaves the
    // attribute out.
    if (const std::uint64_t at = filesystems->GetBootImageSector(); at != kNoValue)
        eltorito.SetAttribute("location", static_cast<int>(static_cast<std::int32_t>(at)));
    if (const std::uint64_t size = filesystems->GetBootImageSize(); size != kNoValue)
        eltorito.SetAttribute("size", static_cast<int>(static_cast<std::int32_t>(size)));
    const std::uint32_t platform = image->GetPlatform(), emulation = image->GetEmulation();
    eltorito.SetAttribute("platform", nameOr(platformName(platform), platform).c_str());
    eltorito.SetAttribute("type", nameOr(emulationName(emulation), emulation).c_str());
    eltorito.SetAttribute("load-sector-count", static_cast<int>(image->GetSectorCount()));
    eltorito.SetAttribute("load-segment", static_cast<int>(image->GetLoadSegment()));
    filesystem.InsertEndChild(eltorito);
}

} // namespace

void AppendDeviceAddress(TiXmlElement& root, std::int32_t hostAdapter, std::int32_t target)
{
    TiXmlElement address("orbx:device-address");
    address.SetAttribute("host", hostAdapter);
    address.SetAttribute("target", target);
    root.InsertEndChild(address);
}

void AppendDriveSpeeds(TiXmlElement& root, IEnum* writeSpeeds)
{
    std::string speeds;
    if (writeSpeeds) {
        // Each descriptor comes with a reference that the loop adopts and releases; null ends the
        // loop. The interface number and the cast below name the same interface and must change
        // together.
        while (IInterface* next = writeSpeeds->Next(iid::WriteSpeedDescriptor)) {
            const auto descriptor = Ref<IWriteSpeedDescriptor>::adopt(static_cast<IWriteSpeedDescriptor*>(next));
            // The comma goes in front of each factor but the first: 4, 8 and 16 give
            // "4.0,8.0,16.0".
            if (!speeds.empty())
                speeds += ',';
            speeds += speedText(descriptor->GetSpeedFactor());
        }
    }
    TiXmlElement element("orbx:drivespeeds");
    element.SetAttribute("speeds", speeds.c_str());
    root.InsertEndChild(element);
}

void SetHeuristicBlank(TiXmlElement& root, bool blank, std::int32_t mode)
{
    root.SetAttribute("heuristically-blank", blank ? "true" : "false");
    // Modes other than 1 and 2 are written as "detect". The mode is not compared with blank.
    root.SetAttribute("heuristically-blank-mode", mode == 1 ? "set-not-blank" : mode == 2 ? "set-blank" : "detect");
}

void AppendCDText(TiXmlElement& root, ICDText* cdText, std::int32_t trackCount)
{
    if (!cdText)
        return;
    TiXmlElement cdtext("orbx:cdtext");
    TiXmlElement disc("orbx:cdtext-disc");
    bool written = appendTexts(disc, cdText, 0);
    cdtext.InsertEndChild(disc);
    for (std::int32_t t = 1; t <= trackCount; ++t) {
        TiXmlElement track("orbx:cdtext-track");
        // appendTexts must stay on the left of the ||: on the right it would be skipped once a
        // text was found, and later tracks would lose theirs.
        written = appendTexts(track, cdText, t) || written;
        // A track without texts still gets its empty element. The elements carry no number, so a
        // reader can tell the track only by position: the third one is track 3.
        cdtext.InsertEndChild(track);
    }
    if (written)
        root.InsertEndChild(cdtext);
}

void AppendFilesystems(TiXmlElement& root, IEnum* quickInfos, IFilesystemDiscInfo* filesystems)
{
    // The returned node is the copy inside the root; the entries have to go into it to appear in
    // the report.
    TiXmlNode* filesystem = root.InsertEndChild(TiXmlElement("orbx:filesystem"));
    TiXmlElement* udf = nullptr;
    if (quickInfos) {
        while (IInterface* next = quickInfos->Next(iid::QuickFilesystemInfo)) {
            const auto info = Ref<IQuickFilesystemInfo>::adopt(static_cast<IQuickFilesystemInfo*>(next));
            const std::int32_t kind = info->GetKind();
            const char* name = quickElementName(kind);
            if (!name)
                continue;
            TiXmlElement entry(name);
            const std::int32_t state = info->GetState();
            entry.SetAttribute("state", nameOr(stateName(state), state).c_str());
            // The inserted copy of the UDF entry is remembered, since the revision is known only
            // after the list has been read.
            TiXmlNode* added = filesystem->InsertEndChild(entry);
            if (kind == quick_fs_kind::Udf)
                udf = added->ToElement();
        }
    }
    if (!filesystems)
        return;
    appendBootImage(*filesystem->ToElement(), filesystems);
    if (const std::uint32_t revision = filesystems->GetUdfRevision(); revision != kNoUdfRevision) {
        // A revision without a UDF entry in the quick list gets an element of its own, which then
        // has no "state".
        if (!udf)
            udf = filesystem->InsertEndChild(TiXmlElement("orbx:udf"))->ToElement();
        char text[16];
        // The revision is written in hexadecimal without prefix or leading zeros: 0x0250 becomes
        // "250". Eight digits and the terminator fit the buffer.
        std::snprintf(text, sizeof text, "%" PRIx32, revision);
        udf->SetAttribute("version", text);
    }
}

void AppendManufacturer(TiXmlElement& root, IMediaManufacturerInfo* manufacturer)
{
    if (!manufacturer)
        return;
    // A null text leaves out just its attribute; the element is added even when it has none.
    TiXmlElement element("orbx:manufacturer");
    if (const auto id = textOf(manufacturer->GetManufacturerId()))
        element.SetAttribute("id", id->c_str());
    if (const auto name = textOf(manufacturer->GetManufacturerName()))
        element.SetAttribute("name", name->c_str());
    if (const auto media = textOf(manufacturer->GetMediaId()))
        element.SetAttribute("media-id", media->c_str());
    root.InsertEndChild(element);
}

std::string PrintDiscReport(const TiXmlElement& root)
{
    TiXmlDocument document;
    // The document receives a copy, so makeXmlAllowed below can change it while the caller's root
    // stays as it was.
    document.InsertEndChild(root);
    tavu::makeXmlAllowed(document);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    // The printer owns its buffer; the returned string copies it before the printer is destroyed.
    return printer.CStr();
}

} // namespace orbx
