#pragma once
// The message of the VlmError a call throws, for the tests that compare it.
#include "platform/VlmError.h"

#include <QString>
#include <functional>

inline QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
