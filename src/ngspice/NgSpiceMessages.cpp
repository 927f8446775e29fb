/*
 * Files ngspice's error and warning lines in two lists guarded by a shared mutex. fileConsoleText
 * finds each "stderr" marker in a console text, strips the marker and the level prefix, and passes
 * the rest to addError or addWarning. Those call the filed hook before taking the lock. Readers
 * get copies; the lists last until clear(), which each new circuit calls.
 */
#include "ngspice/NgSpiceMessages.h"

#include "utils/utils.h"

#include <cstring>
#include <mutex>

namespace {

// The cut of 12 for "fatal error" also takes the following character, so "Fatal error: x" files
// "x" once leading blanks are stripped.
struct FilingPrefix
{
    const char* prefix;
    std::size_t cut;  // characters removed from the start of the line
    bool error;
};

// Tried in this order; the first one the lower-cased line starts with wins.
constexpr FilingPrefix filing_prefixes[] = {
    {"fatal error", 12, true},
    {"error:", 6, true},
    {"warning:", 8, false},
    {"warning -", 9, false},
};

constexpr std::string_view stderr_marker = "stderr";

}  // namespace

void NgSpiceMessages::clear()
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    errors_.clear();
    warnings_.clear();
}

void NgSpiceMessages::addError(std::string text)
{
    if (filedHook_ != nullptr)
        filedHook_(true, text);
    std::unique_lock<std::shared_mutex> guard(lock_);
    errors_.push_back(std::move(text));
}

void NgSpiceMessages::addWarning(std::string text)
{
    if (filedHook_ != nullptr)
        filedHook_(false, text);
    std::unique_lock<std::shared_mutex> guard(lock_);
    warnings_.push_back(std::move(text));
}

std::vector<std::string> NgSpiceMessages::errors() const
{
    std::shared_lock<std::shared_mutex> guard(lock_);
    return errors_;
}

std::vector<std::string> NgSpiceMessages::warnings() const
{
    std::shared_lock<std::shared_mutex> guard(lock_);
    return warnings_;
}

int NgSpiceMessages::fileConsoleText(const char* rawText)
{
    if (rawText == nullptr || *rawText == '\0')
        return -1;
    // Text that arrives while filing is paused is dropped, never filed later.
    if (filingPaused_.load())
        return 0;

    const std::string text(rawText);
    const std::string lower = to_lower(text);

    // Markers are searched in the lower-cased copy, so "STDERR" counts too; the filed text is cut
    // from the original and keeps its case.
    std::size_t marker = lower.find(stderr_marker);
    while (marker != std::string::npos) {
        std::size_t i = marker + stderr_marker.size();
        if (i >= text.size())
            break;
        // Blanks, tabs and colons after the marker are skipped, so "stderr: Error: x" and "stderr
        // Error: x" both file the error "x".
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ':'))
            ++i;
        if (i >= text.size())
            break;

        std::size_t lineEnd = text.find('\n', i);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string line = text.substr(i, lineEnd - i);
        const std::string lowerLine = lower.substr(i, lineEnd - i);

        for (const FilingPrefix& filing : filing_prefixes) {
            if (lowerLine.compare(0, std::strlen(filing.prefix), filing.prefix) != 0)
                continue;
            std::string filed = line.size() > filing.cut ? line.substr(filing.cut) : std::string();
            const std::size_t first = filed.find_first_not_of(" \t");
            filed.erase(0, first == std::string::npos ? filed.size() : first);
            if (filing.error)
                addError(std::move(filed));
            else
                addWarning(std::move(filed));
            break;
        }

        // Stops when less text than a marker remains after this line; otherwise the search resumes
        // at the line's end.
        if (text.size() - lineEnd < stderr_marker.size())
            break;
        marker = lower.find(stderr_marker, lineEnd);
    }
    return 0;
}

NgSpiceMessages& ngspice_messages()
{
    static NgSpiceMessages* const messages = new NgSpiceMessages();
    return *messages;
}
