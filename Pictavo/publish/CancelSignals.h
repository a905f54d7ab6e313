#pragma once
// The signals that stop a run without windows: Ctrl+C, SIGTERM and SIGHUP. Each handler is reset
// as it runs, so a second signal of the same kind ends the program the usual way.

#include <csignal>

inline constexpr int CancelSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Makes each cancel signal call `handler` once.
inline void InstallCancelSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : CancelSignals)
        sigaction(signal, &action, nullptr);
}

// Gives the cancel signals back their default action.
inline void RestoreCancelSignals()
{
    for (int signal : CancelSignals)
        std::signal(signal, SIG_DFL);
}
