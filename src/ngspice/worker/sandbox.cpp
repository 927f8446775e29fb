#include "ngspice/worker/sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Address space: ngspice with a large circuit stays far below it.
constexpr rlim_t address_space_limit = rlim_t{4} << 30;
// Processor seconds: beyond the engine's 10 s wait for a run, in case the
// engine could not kill the worker.
constexpr rlim_t processor_seconds = 20;

struct Limit
{
    int resource;
    rlim_t soft;
    rlim_t hard;
};

constexpr Limit limits[] = {
    {RLIMIT_AS, address_space_limit, address_space_limit},
    {RLIMIT_CPU, processor_seconds, processor_seconds + 1},
    {RLIMIT_CORE, 0, 0},   // a crash writes no core file
    {RLIMIT_FSIZE, 0, 0},  // no file grows
};

// Calls refused outright.
constexpr int refused_calls[] = {
    SCMP_SYS(execve),     SCMP_SYS(execveat),  SCMP_SYS(fork),    SCMP_SYS(vfork),     SCMP_SYS(socket),
    SCMP_SYS(socketpair), SCMP_SYS(creat),     SCMP_SYS(unlink),  SCMP_SYS(unlinkat),  SCMP_SYS(rename),
    SCMP_SYS(renameat),   SCMP_SYS(renameat2), SCMP_SYS(mkdir),   SCMP_SYS(mkdirat),   SCMP_SYS(rmdir),
    SCMP_SYS(link),       SCMP_SYS(linkat),    SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(truncate),
    SCMP_SYS(mknod),      SCMP_SYS(mknodat),   SCMP_SYS(chmod),   SCMP_SYS(fchmodat),  SCMP_SYS(chown),
    SCMP_SYS(lchown),     SCMP_SYS(fchownat),
};

// Open flags that write, create or truncate.
constexpr int writing_open_flags[] = {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC};

struct FilterDeleter
{
    void operator()(void* filter) const { seccomp_release(filter); }
};

bool fail(std::string& error, const std::string& what, int code)
{
    error = what + ": " + std::strerror(code < 0 ? -code : code);
    return false;
}

}  // namespace

bool enter_sandbox(std::string& error)
{
    for (const Limit& limit : limits) {
        const rlimit value{limit.soft, limit.hard};
        if (::setrlimit(limit.resource, &value) != 0)
            return fail(error, "setrlimit", errno);
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return fail(error, "no_new_privs", errno);

    std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_ALLOW));
    if (!filter)
        return fail(error, "seccomp_init", ENOMEM);
    void* const f = filter.get();
    const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    int rc = 0;
    for (int call : refused_calls)
        if ((rc = seccomp_rule_add(f, refuse, call, 0)) != 0)
            return fail(error, "seccomp rule", rc);
    // New processes, not threads: clone without CLONE_THREAD. clone3 passes
    // its flags in memory the filter cannot read; answered as unknown, it
    // makes the C library fall back to clone for its threads.
    if ((rc = seccomp_rule_add(f, refuse, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0))) != 0)
        return fail(error, "seccomp clone rule", rc);
    if ((rc = seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0)) != 0)
        return fail(error, "seccomp clone3 rule", rc);
    // openat2 passes its flags in memory too: unknown, the C library's open
    // uses openat.
    if ((rc = seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0)) != 0)
        return fail(error, "seccomp openat2 rule", rc);
    for (int flag : writing_open_flags) {
        const auto mask = static_cast<scmp_datum_t>(flag);
        if ((rc = seccomp_rule_add(f, refuse, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, mask, mask))) != 0
            || (rc = seccomp_rule_add(f, refuse, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, mask, mask))) != 0)
            return fail(error, "seccomp open rule", rc);
    }
    if ((rc = seccomp_load(f)) != 0)
        return fail(error, "seccomp_load", rc);
    return true;
}
