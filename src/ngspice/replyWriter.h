#pragma once

#include "ngspice/WaveProbe.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Writes the analysis reply as text straight from the points, without a
// JSON tree: the same bytes as reply_text(analysis_reply(...)) (compact,
// keys sorted, numbers in the JSON library's own shortest form, a number
// that is not finite written as null, invalid UTF-8 replaced by U+FFFD).
// Points are formatted as they arrive, so the text is mostly written while
// the analysis still runs.

// A quoted, escaped JSON string.
void append_json_string(std::string& out, std::string_view text);

class ReplyWriter
{
public:
    // One entry per probe of the table, in table order.
    explicit ReplyWriter(std::vector<std::string> probeNames);

    std::size_t probeCount() const { return names_.size(); }

    // Appends points to one list of one probe (`list` numbered as in Points
    // frames: the DATATYPE numbers, then digitalData). `xy` holds `count`
    // pairs of doubles, in any alignment.
    void addPoints(std::size_t probe, unsigned list, const char* xy, std::size_t count);

    // Whether any list of any probe holds more than `count` points.
    bool exceedsPoints(std::size_t count) const;

    // The reply of a completed run (see analysis_reply()). Leaves the writer
    // empty.
    std::string finish(std::vector<std::string> errors, const std::vector<std::string>& warnings, bool circuitLoaded);

private:
    struct List
    {
        std::string text;  // "[x,y],[x,y]"
        std::size_t count = 0;
    };

    std::vector<std::string> names_;
    std::vector<std::array<List, 5>> lists_;
};

// {"ngspiceErrorMes":[texts...]}: the reply of a run that gave no result.
std::string error_reply_text(const std::vector<std::string>& errors);
