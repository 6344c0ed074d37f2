#include "drvdb/DatabaseText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace drvdb {

namespace {

bool onlyOf(const std::string& text, const char* allowed)
{
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

bool parseDatabaseDouble(const std::string& text, double* out)
{
    if (!onlyOf(text, "0123456789.-"))
        return false;
    double value = 0;
    if (std::sscanf(text.c_str(), "%lf", &value) != 1)
        return false;
    *out = value;
    return true;
}

bool parseDatabaseInt(const std::string& text, std::int32_t* out)
{
    if (!onlyOf(text, "0123456789-"))
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return false;
    *out = static_cast<std::int32_t>(value);
    return true;
}

bool parseModifiedDate(const std::string& text, std::int64_t* seconds)
{
    int year, month, day, hour, minute;
    char rest;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &rest) != 5)
        return false;
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    if (day > kMonthDays[month - 1] + (month == 2 && leapYear(year)))
        return false;
    *seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60;
    return true;
}

const char* const kRegistryDiscTypeNames[17] = {
    "CD-ROM", "CD-R", "CD-RW", "DVD-ROM", "DVD-RAM", "DVD-R", "DVD-RW", "DVD-RW (RO)", "DVD-R DL",
    "DVD-R DL (LJ)", "DVD+R", "DVD+RW", "DVD+R DL", "BD-ROM", "BD-R", "BD-R (RR)", "BD-RE",
};

std::vector<std::pair<std::string, std::string>> splitDiscTypePrefix(const std::string& name)
{
    std::vector<std::pair<std::string, std::string>> keys;
    for (const char* type : kRegistryDiscTypeNames)
        if (name.compare(0, std::strlen(type), type) == 0)
            keys.emplace_back(type, name.substr(std::strlen(type)));
    if (keys.empty())
        keys.emplace_back(std::string(), name);
    return keys;
}

bool fileUrlToPath(const std::string& url, std::string* path)
{
    std::string p;
    if (url.rfind("file:///", 0) == 0)
        p = url.substr(8);
    else if (url.rfind("file://", 0) == 0 && url.size() > 7)
        p = url.substr(5);  // a UNC path keeps its two leading slashes
    else
        return false;
    if (p.empty())
        return false;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    *path = std::move(p);
    return true;
}

std::string pathToFileUrl(const std::string& path)
{
    std::string url = path.rfind("\\\\", 0) == 0 ? "file:" + path : "file:///" + path;
    for (char& c : url)
        if (c == '\\')
            c = '/';
    return url;
}

std::string asciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace drvdb
