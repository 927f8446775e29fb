#include "ngspice/netlistText.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 18> analysis_keywords{"ac",   "tran", "dc",   "noise", "disto", "pz",
                                                             "sens", "hb",   "fft",  "four",  "mc",    "op",
                                                             "tf",   "sp",   "step", "meas",  "plot",  "print"};

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// End of the keyword that follows the dot at `dot`, or npos. The keyword
// must end at a word boundary. No keyword is a prefix of another, so at most
// one can match.
std::size_t keyword_end(const std::string& text, std::size_t dot)
{
    const std::size_t start = dot + 1;
    for (std::string_view keyword : analysis_keywords) {
        if (text.compare(start, keyword.size(), keyword) != 0)
            continue;
        const std::size_t end = start + keyword.size();
        if (end == text.size() || !is_word_char(text[end]))
            return end;
        return std::string::npos;
    }
    return std::string::npos;
}

// The first "M" in [from, lineEnd) that ends a number (a digit right before
// it, at or after `from`) and is followed by a word boundary.
std::size_t mega_suffix(const std::string& text, std::size_t from, std::size_t lineEnd)
{
    for (std::size_t m = from + 1; m < lineEnd; ++m) {
        if (text[m] != 'M' || !is_digit(text[m - 1]))
            continue;
        if (m + 1 == text.size() || !is_word_char(text[m + 1]))
            return m;
    }
    return std::string::npos;
}

// ngspice skips all of these before a line's first word.
constexpr std::string_view line_white_space = " \t\v\f\r";

std::string_view without_leading_blanks(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(line_white_space);
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

bool starts_with_word(std::string_view line, std::string_view lowerWord)
{
    const std::string_view body = without_leading_blanks(line);
    if (body.size() < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        char c = body[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

}  // namespace

std::string rewrite_mega_suffix(const std::string& text)
{
    std::string out;
    std::size_t copied = 0;  // text before this index is in `out`
    // A keyword line with no suffix to rewrite after position `bareFrom` has
    // none after any later keyword on the same line either.
    std::size_t bareFrom = std::string::npos;
    std::size_t bareLineEnd = std::string::npos;

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t dot = text.find('.', pos);
        if (dot == std::string::npos)
            break;
        const std::size_t kwEnd = keyword_end(text, dot);
        if (kwEnd == std::string::npos) {
            pos = dot + 1;
            continue;
        }
        std::size_t lineEnd = text.find('\n', kwEnd);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        if (lineEnd == bareLineEnd && kwEnd >= bareFrom) {
            pos = dot + 1;
            continue;
        }
        const std::size_t m = mega_suffix(text, kwEnd, lineEnd);
        if (m == std::string::npos) {
            bareFrom = kwEnd;
            bareLineEnd = lineEnd;
            pos = dot + 1;
            continue;
        }
        out.append(text, copied, m - copied);
        out += "E6";
        copied = m + 1;
        pos = lineEnd;  // the rest of the line belongs to this rewrite
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

std::string remove_control_sections(const std::string& netlist, bool& removed)
{
    removed = false;
    std::string out;
    bool inControl = false;
    std::size_t start = 0;
    while (start < netlist.size()) {
        std::size_t end = netlist.find('\n', start);
        const std::size_t next = end == std::string::npos ? netlist.size() : end + 1;
        if (end == std::string::npos)
            end = netlist.size();
        const std::string_view line(netlist.data() + start, end - start);

        if (inControl) {
            if (starts_with_word(line, ".endc"))
                inControl = false;
        } else if (starts_with_word(line, ".control")) {
            inControl = true;
            removed = true;
        } else if (starts_with_word(line, "*#")) {
            removed = true;  // a comment that ngspice runs as a command
        } else {
            out.append(netlist, start, next - start);
        }
        start = next;
    }
    return removed ? out : netlist;
}
