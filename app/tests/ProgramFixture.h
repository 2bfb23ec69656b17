#pragma once
// What the program's window tests start from: the program run on a new
// register of the test's back end and freed when the test ends, however it
// ends; the drawing editor opened on a square parcel; a mouse click.
#include "app/Program.h"
#include "app/tests/EditorFromRegister.h"
#include "app/tests/ProgramDatabase.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "shell/FStart.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/RichParcel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The program started on the test's own database; freed when this goes.
class RunningProgram {
public:
    explicit RunningProgram(bool postgres) : database(postgres), m_code(RunProgram(false)) {}
    ~RunningProgram() {
        if (m_code == 0)
            FreeProgram();
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Whether it came up connected to its register.
    testing::AssertionResult up() const {
        if (m_code != 0)
            return testing::AssertionFailure() << "RunProgram returned " << m_code;
        if (!DM2 || !DM2->DatabaseConnected())
            return testing::AssertionFailure() << "no database connection";
        return testing::AssertionSuccess();
    }

    ProgramDatabase database;

private:
    int m_code;
};

// A parcel with one contour, a square of `side` m with its corner at
// (5000, 1000): the keys of the parcel, its contour and its vertices.
struct SquareParcel {
    int parcel = 0;
    int contour = 0;
    std::vector<int> points;
};

// The drawing editor opened by F6 on a new square parcel at `address`;
// `more` adds to the register before the parcel list is read again.
inline TDrawVlm*
EditorOnSquareParcel(const QString& address, double side, SquareParcel& made,
                     const std::function<void(RegisterBuilder&, const SquareParcel&)>& more = {}) {
    RegisterBuilder b(DbConnection::current());
    made.parcel = b.parcel({.Address = address, .ID_State = 0});
    made.contour = b.contour({.ID_Object = made.parcel, .Number = 1});
    made.points = b.points(VertexTable::Parcel(), made.contour, SquareRing(5000, 1000, side));
    if (more)
        more(b, made);
    DM1->QbObject->refresh();
    return EditorFromRegister();
}

// The first value a statement reads on the running program's connection.
inline QVariant ProgramValue(const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(DbConnection::current().database());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// The rich parcel written to the program's register, given a plan contour
// and a soil group, squares of 10 m inside its contour stored without an
// area; the parcel list read again.
inline RichParcel RichParcelInRegister() {
    DbConnection& conn = DbConnection::current();
    const RichParcel rich = RichParcel::Seed(conn);
    RegisterBuilder b(conn);
    b.plan(rich.Parcel, QStringLiteral("а"), SquareRing(5400005, 1300005, 10));
    b.soil(rich.Parcel, QStringLiteral("Р"), SquareRing(5400005, 1300005, 10));
    Dataset* parcels = DM1->QbObject;
    if (parcels->isActive())
        parcels->refresh();
    else
        parcels->open();
    // The neighbours stored through the working module as the adjacency card
    // stores them: the module gives each its letter and its corner the same.
    if (parcels->locate(QStringLiteral("ID_Object"), rich.Parcel)) {
        for (Dataset* ds : {DM1->TbPolygon, DM1->TbPoint, DM1->TbVector})
            if (!ds->isActive())
                ds->open();
        if (DM1->TbPolygon->locate(QStringLiteral("ID_Polygon"), rich.Contour))
            rich.EnterNeighbours([](int point, const QString& description) {
                if (!DM1->TbPoint->locate(QStringLiteral("ID_Point"), point))
                    return;
                DM1->TbVector->append();
                DM1->TbVector->fieldByName(QStringLiteral("Opismej")).setAsString(description);
                DM1->TbVector->post();
            });
    }
    return rich;
}

// A press and release of the button at p.
inline void Click(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), button, button, {});
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), button,
                        Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
}

// A drag with the left button held from `from` to `to`, by way of the middle.
inline void Drag(QWidget* w, QPoint from, QPoint to) {
    const auto send = [w](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, {});
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The document registers and the map window, each with the frame's command
// that opens it.
struct RegisterWindowOpener {
    void (TStart::*open)();
    RegisterWindowKind kind;
};
inline const std::vector<RegisterWindowOpener>& DocumentRegisterWindows() {
    static const std::vector<RegisterWindowOpener> windows = {
        {&TStart::wOrderClick, RegisterWindowKind::Order},
        {&TStart::wCertificateClick, RegisterWindowKind::Certificat},
        {&TStart::wBuildingClick, RegisterWindowKind::Building},
        {&TStart::wTechDocClick, RegisterWindowKind::TechDoc},
        {&TStart::wGosAktClick, RegisterWindowKind::Gosakt},
        {&TStart::wLeaseClick, RegisterWindowKind::Lease},
        {&TStart::wBookRegClick, RegisterWindowKind::BookReg},
        {&TStart::wRegCardClick, RegisterWindowKind::RegCard},
        {&TStart::wMapClick, RegisterWindowKind::Plotvue},
    };
    return windows;
}
