#include "ngspice/replyWriter.h"

#include "ngspice/analysisRequest.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>

namespace {

// The list keys of a probe object in the order the JSON library writes them
// (sorted), with the list each one shows.
struct ListKey
{
    const char* key;
    unsigned list;
};
constexpr ListKey sorted_list_keys_before_id[] = {
    {"\"currentData\":[", CURRENT_DATA}, {"],\"digitalData\":[", 4}, {"],\"gainData\":[", GAIN_DATA}};
constexpr ListKey sorted_list_keys_after_id[] = {{",\"phaseData\":[", PHASE_DATA}, {"],\"voltData\":[", VOLT_DATA}};

void append_string_array(std::string& out, const std::vector<std::string>& texts)
{
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        append_json_string(out, texts[i]);
    }
    out += ']';
}

// Writes the number at `out` (at most 25 characters) as the JSON library
// writes it and returns its end. Its digits come from the library's own
// routine: the shortest digits of std::to_chars differ from them for a few
// doubles in a thousand, and the reply must not change.
char* write_json_number(char* out, double value)
{
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    return nlohmann::detail::to_chars(out, out + 32, value);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text)
{
    // Few and short (probe names, messages): the library's own escaping.
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ReplyWriter::ReplyWriter(std::vector<std::string> probeNames) : names_(std::move(probeNames)), lists_(names_.size()) {}

void ReplyWriter::addPoints(std::size_t probe, unsigned list, const char* xy, std::size_t count)
{
    if (probe >= lists_.size() || list >= lists_[probe].size())
        return;
    List& target = lists_[probe][list];
    // "[x,y]": at most 2 x 24 characters and 4 more.
    target.text.reserve(target.text.size() + count * 52);
    for (std::size_t i = 0; i < count; ++i) {
        double point[2];
        std::memcpy(point, xy + i * sizeof point, sizeof point);
        char text[2 * 32 + 4];
        char* end = text;
        if (target.count > 0)
            *end++ = ',';
        *end++ = '[';
        end = write_json_number(end, point[0]);
        *end++ = ',';
        end = write_json_number(end, point[1]);
        *end++ = ']';
        target.text.append(text, static_cast<std::size_t>(end - text));
        ++target.count;
    }
}

bool ReplyWriter::exceedsPoints(std::size_t count) const
{
    for (const auto& probe : lists_)
        for (const List& list : probe)
            if (list.count > count)
                return true;
    return false;
}

std::string ReplyWriter::finish(std::vector<std::string> errors, const std::vector<std::string>& warnings,
                                bool circuitLoaded)
{
    if (!circuitLoaded && errors.empty())
        errors.push_back(load_failure_text);
    if (exceedsPoints(probe_point_limit))
        errors.push_back(point_limit_text);

    std::string head = "{";
    if (!errors.empty()) {
        head += "\"ngspiceErrorMes\":";
        append_string_array(head, errors);
        head += ',';
    }
    if (!warnings.empty()) {
        head += "\"ngspiceWarningMes\":";
        append_string_array(head, warnings);
        head += ',';
    }
    head += "\"ngspiceWaveVector\":[";

    std::vector<std::string> ids(names_.size());
    std::size_t size = head.size() + 2;
    for (std::size_t p = 0; p < names_.size(); ++p) {
        append_json_string(ids[p], names_[p]);
        size += 120 + ids[p].size();
        for (const List& list : lists_[p])
            size += list.text.size();
    }

    std::string out;
    out.reserve(size);
    out += head;
    for (std::size_t p = 0; p < names_.size(); ++p) {
        if (p > 0)
            out += ',';
        out += '{';
        for (const ListKey& key : sorted_list_keys_before_id) {
            out += key.key;
            out += lists_[p][key.list].text;
        }
        out += "],\"id\":";
        out += ids[p];
        for (const ListKey& key : sorted_list_keys_after_id) {
            out += key.key;
            out += lists_[p][key.list].text;
        }
        out += "]}";
        lists_[p] = {};
    }
    out += "]}";
    return out;
}

std::string error_reply_text(const std::vector<std::string>& errors)
{
    std::string out = "{\"ngspiceErrorMes\":";
    append_string_array(out, errors);
    out += '}';
    return out;
}
