#pragma once
#include <QString>
#include <QVariant>

// A dataset of a data module as the main frame reads it. The data modules
// link theirs under "DM1.QbObject", "DM4.QbBuilding" and so on.
class RecordLink {
public:
    virtual ~RecordLink() = default;
    virtual bool IsOpen() const = 0;
    // No records (a closed dataset has none).
    virtual bool IsEmpty() const = 0;
    // The current record's value; a null variant when closed or empty.
    virtual QVariant FieldValue(const QString& field) const = 0;
    // Moves to the first record whose field equals value, texts compared
    // case-insensitively; false (and no move) when there is none.
    virtual bool Locate(const QString& field, const QVariant& value) = 0;
    // The query's SQL text (the parcel query's is kept at shut-down).
    virtual QString SqlText() const { return QString(); }
};

// The names the data modules link their datasets under.
namespace LinkedDatasets {
inline const QString QbObject = QStringLiteral("DM1.QbObject");
inline const QString TbUser = QStringLiteral("DM1.TbUser");
inline const QString QbOrder = QStringLiteral("DM1.QbOrder");
inline const QString TbOrderLnk = QStringLiteral("DM1.TbOrderLnk");
inline const QString TbCertUser = QStringLiteral("DM1.TbCertUser");
inline const QString QbTechDoc = QStringLiteral("DM1.QbTechDoc");
inline const QString TbTechDocLnk = QStringLiteral("DM1.TbTechDocLnk");
inline const QString QbGosAkt = QStringLiteral("DM1.QbGosAkt");
inline const QString TbGosAktLnk = QStringLiteral("DM1.TbGosAktLnk");
inline const QString QbLease = QStringLiteral("DM1.QbLease");
inline const QString TbLeasePoly = QStringLiteral("DM1.TbLeasePoly");
inline const QString TbBookRec = QStringLiteral("DM1.TbBookRec");
inline const QString TbBookLnk = QStringLiteral("DM1.TbBookLnk");
inline const QString QbRegCard = QStringLiteral("DM1.QbRegCard");
inline const QString TbRegCardLnk = QStringLiteral("DM1.TbRegCardLnk");
inline const QString QbBuilding = QStringLiteral("DM4.QbBuilding");
inline const QString TbOwner = QStringLiteral("DM4.TbOwner");
} // namespace LinkedDatasets

// What the data modules ask of the program around them: the splash's steps,
// the main frame's view of their datasets, the program folder and the user
// settings. The shell implements it and the program installs it at start-up.
// This base is the host without a program (tools, tests): steps and links go
// nowhere, the program folder is the working folder, settings keep their
// defaults.
class ModuleHost {
public:
    virtual ~ModuleHost() = default;

    // One start-up step, shown on the splash and written to the start-up log
    // (a table name alone reads "Открытие таблицы <name>").
    virtual void ShowLoadStep(const QString& text);
    // The last data module has opened its tables.
    virtual void LoadFinished();

    // The main frame reads the dataset under name from now on.
    virtual void LinkDataset(const QString& name, RecordLink* link);
    // The link goes (only when name still leads to link).
    virtual void UnlinkDataset(const QString& name, RecordLink* link);
    // The parcel query moved to another record.
    virtual void ParcelMoved();

    // The program folder: "Object.Sql" and "VLM.INI".
    virtual QString ProgramFolder() const;
    // The decimals setting of a precision class 1..8 as typed (coordinates,
    // parcel area m², other areas, ...).
    virtual QString DecimalsText(int precisionClass) const;
    // "Автосоздание серии и номера госакта и карточки": a new state act or
    // card proposes the number after the newest one's.
    virtual bool AutoNumberBlanks() const;
    // "Проверять на совпадение кадастрового номера": a saved parcel whose
    // number is part of another parcel's asks whether to mark it.
    virtual bool CheckDuplicateIkn() const;
    // "Изменение кадастрового номера в базах связанных с участком": a
    // parcel's changed number is carried into its documents.
    virtual bool PropagateIknChanges() const;
};

// The installed host; the base above while none is.
ModuleHost& moduleHost();
// Null goes back to the base.
void SetModuleHost(ModuleHost* host);

// Shorthand for moduleHost().ShowLoadStep(text).
void ShowLoadStep(const QString& text);
