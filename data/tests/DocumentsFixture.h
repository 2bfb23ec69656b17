#pragma once
// A parcel of the working module with the pieces document texts are made
// of, and a host that keeps the report variables and settings in memory.
#include "ModulesFixture.h"
#include "data/MergeBaseHost.h"
#include "platform/dataset/Dataset.h"

#include <QHash>
#include <QTemporaryDir>

struct MemoryMergeBaseHost : MergeBaseHost {
    QTemporaryDir dir;
    QHash<QString, QString> settings; // by key
    QString scale;
    QHash<QString, QVariant> variables;

    MemoryMergeBaseHost() { SetMergeBaseHost(this); }
    ~MemoryMergeBaseHost() override { SetMergeBaseHost(nullptr); }
    QString ReportPath() override { return dir.path() + QStringLiteral("/"); }
    QString SettingText(const QString&, const QString& key) const override { return settings.value(key); }
    QString CurrentScale() const override { return scale; }
    void SetReportVariable(const QString& name, const QVariant& value) override { variables[name] = value; }
};

// A boundary point of a contour: its number, letter and neighbour's texts.
struct BoundaryPoint {
    double number;
    const char* letter;
    const char* opis;
    const char* del = "";
    const char* adr = "";
};

struct DocumentParcel {
    Modules& m;
    int id = 0;

    DocumentParcel(Modules& modules, const QString& ikn, const QString& address, double area = 0,
                   int areaType = 0)
        : m(modules) {
        m.run("Insert Into Object (IKN, Address, Area, Area_Type, ID_State) Values (?, ?, ?, ?, 0)",
              {ikn, address, area, areaType});
        id = m.value("Select Max(ID_Object) From Object").toInt();
    }
    // A contour with one point per entry, each lettered point with its description row.
    void contour(const QList<BoundaryPoint>& points) const {
        const int number = m.value("Select Count(*) From Polygon").toInt() + 1;
        m.run("Insert Into Polygon (ID_Object, ID_Layer, Number) Values (?, 1, ?)", {id, number});
        const int polygon = m.value("Select Max(ID_Polygon) From Polygon").toInt();
        int sort = 0;
        for (const BoundaryPoint& p : points) {
            m.run("Insert Into Point (ID_Polygon, SortNumber, Number, Litera) Values (?, ?, ?, ?)",
                  {polygon, ++sort, p.number, QString::fromUtf8(p.letter)});
            const int point = m.value("Select Max(ID_Point) From Point").toInt();
            m.run("Insert Into Vector (ID_Point, Litera, Opismej, OpisDel, OpisAdr) Values (?, ?, ?, ?, ?)",
                  {point, QString::fromUtf8(p.letter), QString::fromUtf8(p.opis), QString::fromUtf8(p.del),
                   QString::fromUtf8(p.adr)});
        }
    }
    // Makes the parcel current in the working module.
    void select() const {
        m.dm1->QbObject->refresh();
        ASSERT_TRUE(m.dm1->QbObject->locate("ID_Object", id));
        TDM1& dm = *m.dm1;
        for (Dataset* ds : {dm.TbUser, dm.TbPolygon, dm.TbPoint, dm.TbPlan, dm.TbAgro, dm.TbServitut})
            ds->refresh();
    }
};
