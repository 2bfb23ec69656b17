/*
 * Builds a small SQLite register and leaves the working modules open on it, so a test need only
 * declare the struct. The constructor stores the parcels with their contours, then starts the
 * modules, and last reopens the parcel list in key order. The scripted prompt and modal runner are
 * members, so they are in place before the modules start.
 */
#pragma once
// The register the export windows' tests start from.
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QTemporaryDir>

// Three parcels, the first and the last marked, the list filtered by address.
struct MarkedRegister {
    Modules m{DbKind::SQLite};
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    MarkedRegister() {
        const RegisterBuilder build(m.conn());
        int n = 0;
        for (const char* address : {"вул. Садова, 1", "вул. Садова, 2", "пров. Тихий, 3"}) {
            // n runs 1, 2, 3, so the second parcel alone gets a null Ok and stays unmarked.
            const int id = build.parcel({.IKN = QString::number(++n),
                                         .Address = QString::fromUtf8(address),
                                         .ID_State = 0,
                                         .ID_Type = 0,
                                         .Area = 100,
                                         .Area_Type = 0,
                                         .Ok = n != 2 ? QStringLiteral("ю") : QVariant()});
            // The squares start at 100, 200 and 300 on both axes, so with a side of 10 they never
            // touch.
            build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}),
                         SquareRing(n * 100, n * 100, 10));
        }
        m.startWorking();
        Dataset* q = DM1->QbObject;
        q->close();
        q->setSql(QStringLiteral("Select * From Object Order By ID_Object"));
        q->open();
    }
};
