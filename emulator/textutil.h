// Number and word helpers shared by the emulator's file and option parsers.
#ifndef ORBSIM_TEXTUTIL_H
#define ORBSIM_TEXTUTIL_H

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace orbsim {

// A whole number written in decimal or with a 0x prefix, optionally signed.
inline bool parseNumber(const std::string &s, long *out)
{
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int base = 10;
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    unsigned char first = static_cast<unsigned char>(s[i]);
    if (base == 16 ? !std::isxdigit(first) : !std::isdigit(first)) return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str() + i, &end, base);
    if (errno != 0 || *end != '\0') return false;
    *out = neg ? -v : v;
    return true;
}

inline bool parseNumberIn(const std::string &s, long lo, long hi, long *out)
{
    long v = 0;
    if (!parseNumber(s, &v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

inline std::vector<std::string> splitOn(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Walks the lines of a text file: a "#" starts a comment, and a line with no
// fields left is passed over. onLine(fields, line, &why) takes each other
// line (line without its comment); when it gives false the walk stops and
// *error reads "file:lineNo: why".
template <class OnLine>
bool forEachFieldLine(const std::string &text, const std::string &fileName, std::string *error, OnLine onLine)
{
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;) fields.push_back(w);
        if (fields.empty()) continue;
        std::string why;
        if (!onLine(fields, line, &why)) {
            if (error) *error = fileName + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace orbsim

#endif
