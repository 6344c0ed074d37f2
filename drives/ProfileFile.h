#pragma once
// An INI-style settings file of the drive classes ("MSG\SCSI.MSG", "MSG\CDROM"). A name
// without a drive lies in the folder of the host process's executable, not the library's.
// Reads never fail: a missing file, section or key reads as the empty text.
#include <cstdint>
#include <string>

class ProfileFile {
public:
    // defaultExtension (null or empty: ".INI") is used when the name has none; without a
    // name the file is the executable's own name with that extension.
    ProfileFile(const char* name, const char* defaultExtension);

    // The value (at most 511 characters) in a buffer of this object, valid until the next
    // read; empty, and nothing read, for a null section or key.
    const char* getString(const char* section, const char* key);
    // Line feeds in text are stored as "#"; nothing happens when any argument is null.
    void writeValue(const char* section, const char* key, const char* text);

    const char* path() const { return filePath_.c_str(); }

    // A section or key name made from outside text (a drive's INQUIRY text): "=", "[", "]"
    // and ";" would end or split the name in the file, so they become "_".
    static std::string safeName(const char* text);

private:
    char value_[512] = {};
    std::string filePath_;
};

// One section and key of a ProfileFile, built for each access.
class ProfileKey {
public:
    ProfileKey(ProfileFile* file, const char* section, const char* key);

    // Copies the value into out, which holds at least 512 bytes.
    void getString(char* out);
    void writeString(const char* text);
    void writeInt(std::int32_t value);

private:
    ProfileFile* file_;
    char section_[50] = {};
    char key_[50] = {};
};
