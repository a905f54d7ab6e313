#pragma once
// The guard around every export's body, so that no exception crosses the C interface: whatever
// is thrown becomes the export's failure result and one log line.

#include "ImageLog.h"

#include <exception>

template <class Result, class Body>
Result Guarded(Result failed, Body &&body) noexcept
{
    try {
        return body();
    } catch (const std::exception &error) {
        ImageLog("%s", error.what());
    } catch (...) {
        ImageLog("unexpected failure");
    }
    return failed;
}

template <class Body>
void Guarded(Body &&body) noexcept
{
    Guarded(0, [&] {
        body();
        return 0;
    });
}
