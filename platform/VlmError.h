#pragma once
#include <QString>
#include <stdexcept>

// The error that reaches a command's guard: its message is the text the user sees.
class VlmError : public std::runtime_error {
public:
    explicit VlmError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
