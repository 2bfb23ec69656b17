// Numbers of new rows of the working tables: per-parcel and running numbers,
// vertex positions (with the parent contour made for a first vertex), floors,
// boundary letters, document barcodes and register numbers.
//
// Every number that depends on rows already stored is read and written at
// post, inside the post's transaction and under a lock on its table, so two
// workstations saving at once never store the same number.
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/ModuleHost.h"
#include "data/RegisterNumberText.h"
#include "data/VectorLetters.h"
#include "data/VertexNumbers.h"

#include "common/VlmFunctions.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Runs fn after the handler already set on the event.
void chain(Dataset::Event& event, const Dataset::Event& fn) {
    Dataset::Event prev = event;
    event = [prev, fn](Dataset& ds) {
        if (prev)
            prev(ds);
        fn(ds);
    };
}

QVariant fieldValue(Dataset* ds, const char* name) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    return ds->fieldByName(QString::fromUtf8(name)).Value();
}

bool allDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Letters compare in Ukrainian alphabet order (Є after Е, І and Ї after И).
QCollator& letterOrder() {
    static QCollator collator = [] {
        QCollator c(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}
} // namespace

// On SQLite the post's transaction began with the database's write lock.
// A wait for another workstation shows on the command's face, which may end
// it: the post then fails with nothing written.
void TDM1::LockForNumbering(const QString& table) {
    LockWait::LockTable(connection(), table);
}

// The row's number: the largest of its parcel (or of the table) plus one,
// given once, when the row is first stored.
void TDM1::NumberInParcel(Dataset* ds, const QString& table, const QString& column, bool asFloat) {
    chain(ds->BeforePost, [this, table, column, asFloat](Dataset& d) {
        if (d.state() != Dataset::State::Insert)
            return;
        LockForNumbering(table);
        int next = 0;
        if (table.compare(QLatin1String("Order"), Qt::CaseInsensitive) == 0) {
            next = DM2->GetNextInteger(QStringLiteral("Select MAX( \"NUMBER\") From \"ORDER\""));
        } else {
            QVariant parcel = d.fieldByName(QStringLiteral("ID_Object")).Value();
            if (parcel.isNull())
                parcel = fieldValue(QbObject, "ID_Object");
            next = DM2->GetNextInteger(
                QStringLiteral("Select MAX( %1) From %2 Where (ID_Object = ?)").arg(column, table), {parcel});
        }
        if (asFloat)
            d.fieldByName(column).setValue(double(next));
        else
            d.fieldByName(column).setAsInteger(next);
    });
}

// A new vertex follows the current one: position and number one past the
// integer parts of the current vertex's.
void TDM1::NumberVertices(Dataset* ds, std::function<void()> makeParent) {
    if (makeParent)
        m_makeVertexParent.insert(ds, makeParent);
    chain(ds->BeforeInsert, [this, makeParent](Dataset& d) {
        if (makeParent)
            makeParent();
        m_keptSort = d.isEmpty() ? QVariant(0) : d.fieldByName(QStringLiteral("SortNumber")).Value();
        m_keptNumber = d.isEmpty() ? QVariant(0) : d.fieldByName(QStringLiteral("Number")).Value();
    });
    chain(ds->OnNewRecord, [this](Dataset& d) {
        d.fieldByName(QStringLiteral("SortNumber"))
            .setValue(double(VertexNumbers::integerPart(m_keptSort) + 1));
        d.fieldByName(QStringLiteral("Number"))
            .setValue(double(VertexNumbers::integerPart(m_keptNumber) + 1));
    });
}

namespace {
// The letter after the largest one that sql (one bound owner) lists, in the
// order of the letter directory; "А" for the first.
QString nextLetter(DbConnection& connection, const QString& sql, const QVariant& owner) {
    QSqlQuery q = SqlRun::exec(connection, sql, {owner});
    QString largest;
    bool any = false;
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        const QString l = q.value(0).toString();
        if (!any || letterOrder().compare(l, largest) > 0)
            largest = l;
        any = true;
    }
    QString letter = u"А"_s;
    if (any) {
        QStringList letters;
        QSqlQuery t = SqlRun::exec(connection, QStringLiteral("Select Litera From TypeLitera"));
        while (t.next())
            if (!t.value(0).isNull())
                letters << t.value(0).toString();
        VectorLetters::Sort(letters);
        for (qsizetype i = 0; i < letters.size(); ++i)
            if (letters[i].compare(largest, Qt::CaseInsensitive) == 0 ||
                letters[i].toUpper() == largest.toUpper()) {
                letter = letters[std::min(i + 1, letters.size() - 1)];
                break;
            }
    }
    return letter;
}

const char* const kParcelLetters =
    "Select Distinct L.Litera From Polygon O, Point P, Vector L Where O.ID_Object = ? "
    "And P.ID_Polygon = O.ID_Polygon And L.ID_Point = P.ID_Point";
} // namespace

void VectorLetters::Sort(QStringList& letters) {
    std::sort(letters.begin(), letters.end(),
              [](const QString& a, const QString& b) { return letterOrder().compare(a, b) < 0; });
}

bool VectorLetters::NamesDescriptions(const QString& own, const QStringList& letters) {
    if (own.isEmpty())
        return false;
    // reach[i]: the first i characters are whole letters of the descriptions.
    std::vector<bool> reach(size_t(own.size()) + 1, false);
    reach[0] = true;
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (!reach[size_t(i)])
            continue;
        for (const QString& l : letters) {
            const QStringView rest = QStringView(own).mid(i);
            if (rest.startsWith(l))
                reach[size_t(i + l.size())] = true;
            // The column keeps five characters: a join cut there ends
            // within its last letter.
            else if (own.size() == kLetterWidth && l.startsWith(rest))
                reach[size_t(own.size())] = true;
        }
    }
    return reach.back();
}

std::optional<QVariant> VectorLetters::PointLetterAfterWrite(DbConnection& connection,
                                                             const QVariant& idPoint, const QString& written,
                                                             const QString& previous) {
    // The descriptions' letters in the order the recalculation joins them.
    QStringList letters;
    QSqlQuery v = SqlRun::exec(
        connection, QStringLiteral("Select Litera From Vector Where ID_Point = ? Order By ID_Vector"),
        {idPoint});
    while (v.next())
        if (const QString l = v.value(0).toString().trimmed(); !l.isEmpty())
            letters << l;
    QSqlQuery p =
        SqlRun::exec(connection, QStringLiteral("Select Litera From Point Where ID_Point = ?"), {idPoint});
    const QString own = p.next() ? p.value(0).toString().trimmed() : QString();
    if (NamesDescriptions(own, letters))
        return std::nullopt;
    // A description re-lettered on a corner whose own letter joined several
    // of them: the corner takes the letters joined again, as the next
    // recalculation joins them.
    const QString was = previous.trimmed(), now = written.trimmed();
    if (!was.isEmpty() && was != now && !own.isEmpty()) {
        QStringList before = letters;
        const qsizetype at = before.indexOf(now);
        if (at >= 0)
            before[at] = was;
        else
            before << was;
        if (!before.contains(own) && NamesDescriptions(own, before)) {
            const QString joined = letters.join(QString()).left(kLetterWidth);
            return joined.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(joined);
        }
    }
    QString letter = now.isEmpty() ? QString() : written;
    if (letter.isEmpty() && !letters.isEmpty()) {
        Sort(letters);
        letter = letters.first();
    }
    if (letter.isEmpty())
        return own.isEmpty() ? std::nullopt
                             : std::optional<QVariant>(QVariant(QMetaType::fromType<QString>()));
    return QVariant(letter.left(kLetterWidth));
}

QString VectorLetters::Next(DbConnection& connection, int idObject) {
    return nextLetter(connection, QString::fromLatin1(kParcelLetters), idObject);
}

// The letter after the largest one used in the parcel (or lease), in the
// order of the letter directory; "А" for the first.
void TDM1::LetterOnNew(Dataset* ds, const QString& sql, std::function<QVariant()> owner, bool integerGradus) {
    chain(ds->OnNewRecord, [this, sql, owner, integerGradus](Dataset& d) {
        d.fieldByName(QStringLiteral("Litera")).setAsString(nextLetter(connection(), sql, owner()));
        if (integerGradus)
            d.fieldByName(QStringLiteral("Gradus")).setAsInteger(180);
        else
            d.fieldByName(QStringLiteral("Gradus")).setValue(180.0);
    });
}

// The document's barcode: five characters of its parcel number, the kind,
// then a serial of nine digits, one past the largest barcode of the table
// under that prefix, written with all 16 digits. A barcode stored with the
// prefix's leading zeros dropped (15 digits for oblasts 01-09) is the same
// code and counts for the serial. Barcodes are compared as digit texts of
// one length; a stored barcode that is not all digits takes no part.
void TDM1::BarcodeOnInsert(Dataset* ds, const QString& table, const QString& numberColumn,
                           const QString& kind) {
    chain(ds->BeforePost, [this, table, numberColumn, kind](Dataset& d) {
        if (d.state() != Dataset::State::Insert)
            return;
        const QVariant number = d.fieldByName(numberColumn).Value();
        const QString prefix = (number.isNull() ? QString() : number.toString()).left(5) + kind;
        if (!allDigits(prefix))
            throw VlmError(QStringLiteral("'%1' не является целым числом").arg(prefix));
        const QString shortPrefix = QString::number(prefix.toLongLong());
        const auto low = [](const QString& p) { return p + QStringLiteral("000000000"); };
        const auto high = [](const QString& p) { return p + QStringLiteral("999999999"); };
        LockForNumbering(table);
        // Each form's range read from its top down: the first barcode of the
        // form (its length, all digits) holds the greatest serial, so a
        // district of many documents costs no more than one of few.
        const QString sql = QStringLiteral("Select BARCODE From %1 Where BARCODE > ? And BARCODE <= ? "
                                           "Order By BARCODE Desc")
                                .arg(table == QLatin1String("Order") ? QStringLiteral("\"Order\"") : table);
        qint64 serial = 0;
        QStringList forms{prefix};
        if (shortPrefix != prefix)
            forms << shortPrefix;
        for (const QString& p : std::as_const(forms)) {
            QSqlQuery q = SqlRun::exec(connection(), sql, {low(p), high(p)});
            while (q.next()) {
                const QString stored = q.value(0).toString();
                if (stored.size() == p.size() + 9 && stored.startsWith(p) && allDigits(stored)) {
                    serial = std::max(serial, stored.right(9).toLongLong());
                    break;
                }
            }
        }
        d.fieldByName(QStringLiteral("Barcode"))
            .setAsString(prefix + QStringLiteral("%1").arg(serial + 1, 9, 10, QLatin1Char('0')));
    });
}

// Blank, card and certificate numbers: a new row proposes the number after
// the newest row's; every post writes the number in its normal form. A
// proposal left as it was that another workstation stored meanwhile moves on
// at post; a number the user typed is kept.
void TDM1::RegisterNumber(Dataset* ds, const QString& table, const QString& key, const QString& column,
                          bool needsSetting) {
    auto newest = [table, key, column]() -> QString {
        QVariant v;
        DM2->GetSqlValue(
            QStringLiteral("Select %1 From %2 Where %3 = (Select Max(%3) From %2)").arg(column, table, key),
            {}, v);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    chain(ds->BeforeInsert, [this](Dataset& d) { m_hadRows[&d] = !d.isEmpty(); });
    chain(ds->OnNewRecord, [this, newest, column, needsSetting](Dataset& d) {
        m_proposed.remove(&d);
        if (!m_hadRows.value(&d) || (needsSetting && !moduleHost().AutoNumberBlanks()))
            return;
        const QString last = newest();
        if (last.isEmpty() || last == QLatin1String("0"))
            return;
        const QString proposal = VlmFunctions::IncNumberSuffix(last);
        d.fieldByName(column).setAsString(proposal);
        m_proposed[&d] = proposal;
    });
    chain(ds->BeforePost, [this, newest, table, column](Dataset& d) {
        DatasetField& f = d.fieldByName(column);
        if (f.Value().isNull())
            return;
        QString value = VlmFunctions::IncRegistryNumber(f.Value().toString(), 0);
        if (d.state() == Dataset::State::Insert && m_proposed.contains(&d) &&
            f.Value().toString() == m_proposed.value(&d)) {
            LockForNumbering(table);
            auto stored = [&](const QString& n) {
                QVariant v;
                DM2->GetSqlValue(QStringLiteral("Select Count(*) From %1 Where %2 = ?").arg(table, column),
                                 {n}, v);
                return v.toInt() > 0;
            };
            if (stored(value)) {
                const QString last = newest();
                QString candidate =
                    last.isEmpty() ? value
                                   : VlmFunctions::IncRegistryNumber(VlmFunctions::IncNumberSuffix(last), 0);
                for (int i = 0; i < 10000 && stored(candidate); ++i)
                    candidate = VlmFunctions::IncRegistryNumber(VlmFunctions::IncNumberSuffix(candidate), 0);
                value = candidate;
            }
        }
        // The field would cut a longer text: refused before anything is written.
        if (f.size() > 0 && value.size() > f.size())
            throw VlmError(RegisterNumberText::TooLongMessage(value, f.size()));
        if (f.Value().toString() != value)
            f.setAsString(value);
    });
    chain(ds->AfterPost, [this](Dataset& d) { m_proposed.remove(&d); });
    chain(ds->AfterCancel, [this](Dataset& d) { m_proposed.remove(&d); });
}

void TDM1::ProposeNumber(Dataset* ds, const QString& column, const QString& number) {
    ds->fieldByName(column).setAsString(number);
    if (ds->state() == Dataset::State::Insert)
        m_proposed[ds] = ds->fieldByName(column).AsString();
}

void TDM1::AttachNumbering() {
    // A parcel's insert, change or delete waits for another workstation's
    // import of parcels (which holds the parcel table to its end) here,
    // where the wait can be shown and ended, not inside its statement.
    chain(QbObject->BeforePost, [this](Dataset& d) {
        LockWait::LockTable(connection(), QStringLiteral("Object"),
                            d.state() == Dataset::State::Insert ? LockWait::LockMode::Numbering
                                                                : LockWait::LockMode::Writing);
    });
    chain(QbObject->BeforeDelete, [this](Dataset&) {
        LockWait::LockTable(connection(), QStringLiteral("Object"), LockWait::LockMode::Writing);
    });
    NumberInParcel(TbPolygon, QStringLiteral("Polygon"), QStringLiteral("Number"), false);
    NumberInParcel(TbPlan, QStringLiteral("Land"), QStringLiteral("Number"), false);
    NumberInParcel(TbAgro, QStringLiteral("Ground"), QStringLiteral("Number"), false);
    NumberInParcel(TbNote, QStringLiteral("Note"), QStringLiteral("SortNumber"), true);
    NumberInParcel(QbOrder, QStringLiteral("Order"), QStringLiteral("Number"), false);

    // The parent a first vertex belongs to, appended with its own defaults and number.
    auto parent = [](Dataset* parents, std::function<void(Dataset&)> fill) {
        return [parents, fill] {
            if (!parents->isEmpty())
                return;
            parents->append();
            fill(*parents);
            parents->post();
        };
    };
    NumberVertices(TbPoint, parent(TbPolygon, [](Dataset& p) {
                       p.fieldByName(QStringLiteral("Area")).setValue(0.0);
                       // The layer a new contour starts in.
                       DatasetField& layer = p.fieldByName(QStringLiteral("ID_Layer"));
                       if (layer.Value().isNull())
                           layer.setAsInteger(1);
                   }));
    NumberVertices(TbPlanPoint, parent(TbPlan, [](Dataset& p) {
                       p.fieldByName(QStringLiteral("Name")).setAsString(u"план"_s);
                   }));
    NumberVertices(TbAgroPoint, parent(TbAgro, [](Dataset& p) {
                       p.fieldByName(QStringLiteral("Name")).setAsString(u"агрогруппа"_s);
                   }));
    NumberVertices(TbNotePoint,
                   parent(TbNote, [](Dataset& p) { p.fieldByName(QStringLiteral("Area")).setValue(0.0); }));
    NumberVertices(TbLeasePoint, parent(TbLeasePoly, [this](Dataset& p) {
                       p.fieldByName(QStringLiteral("ID_Object")).setValue(fieldValue(QbObject, "ID_Object"));
                       p.fieldByName(QStringLiteral("Area")).setValue(0.0);
                   }));
    NumberVertices(TbServPoint, {});
    NumberVertices(TbLimPoint, {});

    // A new floor: the one after the current floor's number.
    chain(TbFloor->BeforeInsert, [this](Dataset& d) {
        const QVariant v = d.isEmpty() ? QVariant() : d.fieldByName(QStringLiteral("Floor")).Value();
        long double n = 0;
        try {
            n = VlmFunctions::StrToFloatLenient(v.isNull() ? QString() : v.toString(), 0);
        } catch (const VlmError&) {
            n = 0;
        }
        m_keptNumber = double(n);
    });
    chain(TbFloor->OnNewRecord, [this](Dataset& d) {
        const long double next = static_cast<long double>(m_keptNumber.toDouble()) + 1;
        d.fieldByName(QStringLiteral("Floor"))
            .setAsString(QString::number(VlmFunctions::RoundHalfEven(next)));
    });

    LetterOnNew(
        TbVector, QString::fromLatin1(kParcelLetters), [this] { return fieldValue(QbObject, "ID_Object"); },
        false);
    LetterOnNew(
        TbLeaseVector,
        QStringLiteral("Select Distinct L.Litera From LeasePoly O, LeasePoint P, LeaseVector L Where "
                       "O.ID_Lease = ? And P.ID_LeasePoly = O.ID_LeasePoly And "
                       "L.ID_LeasePoint = P.ID_LeasePoint"),
        [this] { return fieldValue(QbLease, "ID_Lease"); }, true);

    BarcodeOnInsert(QbRegCard, QStringLiteral("RegCard"), QStringLiteral("IKN"), QStringLiteral("01"));
    BarcodeOnInsert(QbGosAkt, QStringLiteral("GosAkt"), QStringLiteral("ID_Kuatu"), QStringLiteral("02"));
    BarcodeOnInsert(QbOrder, QStringLiteral("Order"), QStringLiteral("ID_IKN"), QStringLiteral("03"));
    BarcodeOnInsert(QbTechDoc, QStringLiteral("TechDoc"), QStringLiteral("ID_Kuatu"), QStringLiteral("06"));
    BarcodeOnInsert(QbBookReg, QStringLiteral("BookReg"), QStringLiteral("ID_Kuatu"), QStringLiteral("12"));
    BarcodeOnInsert(QbLease, QStringLiteral("Lease"), QStringLiteral("ID_Kuatu"), QStringLiteral("15"));

    RegisterNumber(QbGosAkt, QStringLiteral("GosAkt"), QStringLiteral("ID_GosAkt"),
                   QStringLiteral("Blank_Num"), true);
    RegisterNumber(QbRegCard, QStringLiteral("RegCard"), QStringLiteral("ID_RegCard"),
                   QStringLiteral("C_Number"), true);
    RegisterNumber(QbCertificat, QStringLiteral("Certificat"), QStringLiteral("ID_Certificat"),
                   QStringLiteral("Cert_Num"), false);
}
