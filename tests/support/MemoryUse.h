#pragma once
// Measuring memory use: the resident size of the process, and a piece of work run in a child
// process with little address space to spare, to show that a reader takes memory in proportion to
// its input instead of reserving its upper bound.

#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Sanitizers reserve terabytes of address space for their shadow memory and add their own
// bookkeeping to every allocation, so under them memory use is not measured and such tests skip.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The process's size in memory, or its mapped size (`resident` false), in bytes.
inline long long ProcessBytes(bool resident)
{
    std::ifstream statm("/proc/self/statm");
    long long mapped = -1, inMemory = -1;
    statm >> mapped >> inMemory;
    return (resident ? inMemory : mapped) * sysconf(_SC_PAGESIZE);
}

// Runs `work` in a forked child whose address space may grow by at most `headroomBytes` beyond
// what the process maps now. True when `work` answered true there; an allocation beyond the
// limit ends the child with an exception or an abort, which answers false.
inline bool RunsWithinAddressSpace(long long headroomBytes, const std::function<bool()> &work)
{
    const pid_t child = fork();
    if (child == 0) {
        const long long mapped = ProcessBytes(false);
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
