#pragma once
// The exports of the data-disc family: the two settings objects (they take only the out
// pointer and need no manager) and the factory of the data-disc image creator.
namespace orbx {
class IDiscImageCreatorFactory;
class IISO9660Settings;
class IUDFSettings;
}

extern "C" {

// A new object (level 0, "ISO9660-Level 1") with one reference into *out; true. False for a
// null out pointer, or when memory runs out (*out is then null).
bool ORBX_Project_CreateISO9660Settings(orbx::IISO9660Settings** out);
// The same with a new UDF settings object of revision 0x102 ("UDF 1.02").
bool ORBX_Project_CreateUDFSettings(orbx::IUDFSettings** out);

// A new factory of the data-disc image creator with one reference; null without memory.
// Its creators need ORBX_Project_SetManager to have run.
orbx::IDiscImageCreatorFactory* ORBX_CreateMSISODiscImageCreatorFactory();

} // extern "C"
