#pragma once
#include <functional>

// Runs one user command. An error that escapes it is shown through Prompt and
// the command ends there; the clean-ups registered for the command's duration
// (restore the current record, close the progress window) run first.
namespace CommandGuard {
bool run(const std::function<void()>& command);

// Runs onError when the scope it lives in is left by an exception.
class Cleanup {
public:
    explicit Cleanup(std::function<void()> onError);
    ~Cleanup();
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;

private:
    std::function<void()> m_onError;
    int m_uncaught;
};

// Clean-ups that apply to every failed command (the progress window registers here).
int addGlobalCleanup(std::function<void()> onError);
void removeGlobalCleanup(int id);
} // namespace CommandGuard
