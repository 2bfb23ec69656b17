#pragma once
#include <QString>

// Register numbers of documents (state-act blanks, registration cards,
// certificates) are stored whole in their normal form: a number longer than
// its column holds is refused, never cut.
namespace RegisterNumberText {

inline QString TooLongMessage(const QString& number, int width) {
    return QStringLiteral("Номер ") + number + QStringLiteral(" длиннее ") + QString::number(width) +
           QStringLiteral(" символов и не может быть сохранён !");
}

} // namespace RegisterNumberText
