#pragma once
// For the tests of the outside programs' texts: texts shown as text in
// failure messages, and the message of the VlmError a call throws.
#include "exchange/tests/ErrorText.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
