#pragma once
// The short text by which the library marks its own discs: "VOR-" followed by pairs of a
// three-character key and a value, each pair closed by '-', as in VOR-DIF1A2B-.
#include <string>
#include <utility>
#include <vector>

namespace orbx {

class MakerTag {
public:
    // length -1: the text's own length. False for a text without the prefix; a pair left
    // open at the end is dropped.
    bool Parse(const char* text, int length);
    // Replaces the key's value, else appends the pair.
    void Set(const char* key, const char* value);
    // Null when the key is absent.
    const char* Find(const char* key) const;
    const char* GetText() const { return text_.c_str(); }

private:
    void rebuild();
    void set(std::string key, std::string value);

    std::string text_ = "VOR-";
    std::vector<std::pair<std::string, std::string>> pairs_;
};

} // namespace orbx
