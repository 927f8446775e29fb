/*
 * Wraps the few Linux services the engine uses. An empty environment variable counts as unset;
 * documents_folder turns the variable into an absolute, normalised path and creates only its last
 * level; the rest are thin wrappers over /proc, getpid and the open-file limit.
 */
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

const char* non_empty_env(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

// Creates `dir` when it is missing (one level: its parent has to exist) and
// tells whether it is a usable folder afterwards.
bool ensure_folder(const fs::path& dir)
{
    std::error_code ec;
    // The error_code overloads throw nothing; a failed check reads as false.
    if (fs::is_directory(dir, ec))
        return true;
    if (!fs::is_directory(dir.parent_path(), ec))
        return false;
    fs::create_directory(dir, ec);
    // Checking is_directory again means a folder that already exists as a directory is still
    // accepted.
    return !ec && fs::is_directory(dir, ec);
}

}  // namespace

std::optional<fs::path> documents_folder()
{
    fs::path dir;
    if (const char* xdg = non_empty_env("XDG_DOCUMENTS_DIR")) {
        dir = xdg;
    } else if (const char* home = non_empty_env("HOME")) {
        dir = fs::path(home) / "Documents";
    } else {
        return std::nullopt;
    }
    // Absolute now: the working directory changes during start-up.
    std::error_code ec;
    dir = fs::absolute(dir, ec).lexically_normal();
    if (ec)
        return std::nullopt;
    // lexically_normal keeps a trailing separator, giving an empty filename; parent_path drops it.
    if (!dir.has_filename())
        dir = dir.parent_path();  // a trailing slash
    if (!ensure_folder(dir))
        return std::nullopt;
    return dir;
}

fs::path executable_path()
{
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

void hide_console_window() {}

unsigned long process_id()
{
    return static_cast<unsigned long>(::getpid());
}

bool raise_open_file_limit(std::string* error)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // Already at the hard limit: there is nothing to raise.
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    // Only the soft limit moves; an unprivileged process may raise it as far as the hard limit.
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
