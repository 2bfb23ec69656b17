#pragma once
// The register of the window tests of the outside programs' texts: one
// marked parcel of a closed square, the working modules started and the
// list in key order; the scripted prompt and modal runner in place.
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QTemporaryDir>

struct OneMarkedParcel {
    Modules m{DbKind::SQLite};
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    int id = 0;
    OneMarkedParcel() {
        const RegisterBuilder build(m.conn());
        id = build.parcel({.IKN = QString::fromUtf8("4810136900:01:001:0001"),
                           .Address = QString::fromUtf8("вул. Садова 1"),
                           .ID_State = 0,
                           .ID_Type = 0,
                           .Area = 100,
                           .Area_Type = 0,
                           .Ok = QString::fromUtf8("ю")});
        build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}), SquareRing(100, 100, 10));
        m.startWorking();
        Dataset* q = DM1->QbObject;
        q->close();
        q->setSql(QStringLiteral("Select * From Object Order By ID_Object"));
        q->open();
    }
};
