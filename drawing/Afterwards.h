#pragma once
#include <functional>
#include <utility>

// Runs a step on the way out of a command, also after a failure; a failure
// of the step itself is not told, since the command's own is the one to tell.
class Afterwards {
public:
    explicit Afterwards(std::function<void()> step) : m_step(std::move(step)) {}
    ~Afterwards() {
        try {
            if (m_step)
                m_step();
        } catch (...) {
        }
    }
    Afterwards(const Afterwards&) = delete;
    Afterwards& operator=(const Afterwards&) = delete;

private:
    std::function<void()> m_step;
};
