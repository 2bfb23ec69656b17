#pragma once
// A parcel of the working module with the pieces document texts are made
// of, and a host that keeps the report variables and settings in memory.
#include "ModulesFixture.h"
#include "data/MergeBaseHost.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"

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
        id = RegisterBuilder(m.conn()).parcel({.IKN = ikn,
                                               .Address = address,
                                               .ID_State = 0,
                                               .ID_Type = QVariant(),
                                               .Area = area,
                                               .Area_Type = areaType});
    }
    // A contour with one point per entry, each lettered point with its
    // description row; contours are numbered across the register.
    void contour(const QList<BoundaryPoint>& points) const {
        const RegisterBuilder build(m.conn());
        const int polygon =
            build.contour({.ID_Object = id, .Number = m.value("Select Count(*) From Polygon").toInt() + 1});
        std::vector<BoundaryRow> rows;
        for (const BoundaryPoint& p : points)
            rows.push_back({p.number, QString::fromUtf8(p.letter), QString::fromUtf8(p.opis),
                            QString::fromUtf8(p.del), QString::fromUtf8(p.adr)});
        build.boundary(polygon, rows);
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
