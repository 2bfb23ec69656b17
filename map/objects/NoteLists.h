#pragma once
#include <QString>
#include <QVariantList>

class Dataset;
class DbConnection;

// The window-free parts of the lists of annotations and of land used by
// others and of the card of land used by others.
namespace NoteLists {
// The angle typed for the selected annotations, read leniently and rounded
// half to even: written as Rotate into each row (by ID_Note, in the order
// given), all in one transaction. Nothing is kept when a row is refused;
// the annotations are read again then.
void RotateSelected(Dataset& notes, const QVariantList& keys, const QString& answer,
                    DbConnection& connection);
QString DeleteNoteQuestion(const QString& note);
QString DeleteOtherQuestion(const QString& note);
// The save check of land used by others: a user's name and a point type;
// the message when either is missing, else empty.
QString OtherRefusal(const Dataset& other);
} // namespace NoteLists
