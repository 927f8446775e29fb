#pragma once

#include <atomic>
#include <shared_mutex>
#include <string>
#include <vector>

// ngspice's error and warning lines of the current run, as they reach the
// host. ngspice's console output arrives line by line ("stdout ..." or
// "stderr ..."); the error and warning lines on stderr are filed here.
class NgSpiceMessages
{
public:
    void clear();
    void addError(std::string text);
    void addWarning(std::string text);
    std::vector<std::string> errors() const;
    std::vector<std::string> warnings() const;

    // Files the error and warning lines of one console text, unless filing
    // is paused. Returns -1 for an empty (or null) text, else 0.
    int fileConsoleText(const char* text);

    // While paused, console output is still logged but nothing is filed: the
    // bridge's own housekeeping commands (clearing circuits, stopping an old
    // run) answer with lines such as "Warning: there is no circuit loaded."
    // that belong to no run.
    void pauseFiling(bool paused) { filingPaused_.store(paused); }

    // Called with every text as it is filed (true for an error), outside
    // the lock: the worker sends them on at once. Null: nothing is called.
    void setFiledHook(void (*hook)(bool error, const std::string& text)) { filedHook_ = hook; }

private:
    mutable std::shared_mutex lock_;  // guards both lists
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    std::atomic<bool> filingPaused_{false};
    void (*filedHook_)(bool error, const std::string& text) = nullptr;
};

// The program-wide lists; never destroyed.
NgSpiceMessages& ngspice_messages();
