#pragma once
// Running a piece of work in a child process with little address space to spare, to show that a
// reader takes memory in proportion to its input instead of reserving its upper bound.

#include <QFile>

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Sanitizers reserve terabytes of address space for their shadow memory, so under them no limit
// can be set and such tests skip.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kAddressSpaceLimitable = false;
#else
constexpr bool kAddressSpaceLimitable = true;
#endif
#else
constexpr bool kAddressSpaceLimitable = true;
#endif

// Runs `work` in a forked child whose address space may grow by at most `headroomBytes` beyond
// what the process maps now. True when `work` answered true there; an allocation beyond the
// limit ends the child with an exception or an abort, which answers false.
inline bool RunsWithinAddressSpace(long long headroomBytes, const std::function<bool()> &work)
{
    const pid_t child = fork();
    if (child == 0) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            _exit(2);
        const long long mapped = statm.readLine().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
        const rlimit limit{rlim_t(mapped + headroomBytes), rlim_t(mapped + headroomBytes)};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        bool done = false;
        try {
            done = work();
        } catch (...) {
        }
        _exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
