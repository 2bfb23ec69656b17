#pragma once
// What the tests of the previous-version import share: a register started
// with the rights the import needs, and query rows as text.
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <string>

namespace PrevVersionFixture {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

inline void startRegister(Modules& m, bool duplicates) {
    if (m.isPg())
        m.grant(m.login(), 1, {3, 22, 40, 41, 51});
    m.startWorking();
    DM1->SeeAllParcels = true;
    DM1->AllowDuplicateIkn = duplicates;
    DM1->QbObject->close();
    DM1->QbObject->open();
}

// One parcel's folder: its "SubVlm.DB" and "Poligon.db" rows, extra tables as JSON.
inline QByteArray parcelWith(const char* subvlm, const char* points, const char* extra = "") {
    return u(R"({"SubVlm.DB": [%1], "Poligon.db": [%2]%3})").arg(u(subvlm), u(points), u(extra)).toUtf8();
}

// Imports the folder: with overwrite every question is answered Yes,
// otherwise the final message is the one prompt expected.
inline PrevVersion::Result importFolder(const QString& folder, bool overwrite = false) {
    ScriptedPrompt prompt;
    if (overwrite)
        prompt.answerAll(MbYes);
    else
        prompt.expect(u("успешно"));
    GreedGauges gauges;
    return PrevVersion::ImportFolder(*DM1, *DM2, folder, gauges);
}

// Every row of the query, its cells joined by "|".
inline QStringList rows(Modules& m, const QString& sql, const QVariantList& binds = {}) {
    QStringList out;
    QSqlQuery q = m.run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(u("|"));
    }
    return out;
}

// The rows joined by "; ", for a readable comparison.
inline std::string joined(const QStringList& rows) {
    return rows.join(QStringLiteral("; ")).toStdString();
}

} // namespace PrevVersionFixture
