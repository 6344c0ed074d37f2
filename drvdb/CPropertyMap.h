#pragma once
// A mapping's values by (disc type name, property id); the disc type name is empty for a value
// that holds for every disc type. Ordered byte-wise by disc type name, then id.
#include <map>
#include <string>
#include <utility>

namespace drvdb {

using PropertyKey = std::pair<std::string, std::string>;

class CPropertyMap {
public:
    using Map = std::map<PropertyKey, std::string>;

    // Replaces the value of a key already present.
    void set(const std::string& discType, const std::string& id, const std::string& value) { map_[{discType, id}] = value; }
    // Every value of other, replacing those of equal keys.
    void merge(const CPropertyMap& other)
    {
        for (const auto& [key, value] : other.map_)
            map_[key] = value;
    }
    const std::string* find(const std::string& discType, const std::string& id) const
    {
        auto it = map_.find({discType, id});
        return it == map_.end() ? nullptr : &it->second;
    }
    const Map& entries() const { return map_; }

private:
    Map map_;
};

} // namespace drvdb
