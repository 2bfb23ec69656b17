#pragma once
#include "exchange/in4/In4Record.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

class DbConnection;
class QSqlDatabase;
class SqlDialect;

// Reads the parcel record of the exchange file from the register with bound
// statements: the directories once when made, then a few statements per
// parcel and holder whatever the register's size. It moves no dataset.
namespace In4 {

// The territorial directories in memory: the same answers as the connection
// module's KOATUU look-up and the register's territory text, without moving
// the cascade of directory datasets.
class TerritoryIndex {
public:
    void Load(const QSqlDatabase& db, const SqlDialect& dialect);
    // The oblast, raion, council and settlement of a code, each level only
    // when the code is long enough and the level above was found.
    Territory Locate(const QString& code) const;
    // The territory text of a code, escaped: the settlement, else the
    // council with its kind, else the raion ("м. " before a name that holds
    // neither "район" nor "м."), else the oblast; empty when no oblast.
    QString AddressText(const QString& code) const;

    // The directories' own names (the first row of each key), none where the
    // row is missing: the oblast, the raion (or city of oblast rank) within
    // it and the council within that raion.
    std::optional<QString> AreaName(int area) const;
    std::optional<QString> RegionName(int area, int region) const;
    std::optional<QString> AdviceName(int area, int region, int advice) const;
    // The same for the characters of a territorial code: 1-2 the oblast,
    // 3-5 the raion, 6-8 followed by "00" the council, each read as a whole
    // number (digits only; a short code gives 0 for what it lacks).
    struct Names {
        std::optional<QString> Area, Region, Advice;
    };
    Names NamesOf(const QString& code) const;

private:
    struct Council {
        int Code = 0;
        QString Name, TypePlace;
    };
    struct Settlement {
        QString Name, TypePlace;
    };
    const Council* council(const QString& digits) const;
    const Settlement* settlement(const QString& digits, const Council& c) const;
    QString typeShort(const QString& typePlace, QString* name) const;

    QHash<int, QString> m_areas;
    QHash<std::pair<int, int>, QString> m_regions;
    QHash<qint64, Council> m_councils;                        // by oblast, raion and council number
    QHash<std::pair<int, int>, Settlement> m_settlements;     // by council key and place
    QHash<QString, std::pair<QString, QString>> m_placeTypes; // NameSmall in lower case -> NameSmall, Name
    QSet<QString> m_exactPlaceTypes;
};

class ParcelReader {
public:
    // Reads the directories.
    explicit ParcelReader(DbConnection& connection);
    ~ParcelReader();

    // The record of the parcel; startUser is the holder current when the file
    // is begun (0: the parcel's first holder).
    ParcelRecord Read(int idObject, int startUser);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace In4
