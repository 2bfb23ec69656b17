#include "data/Data1.h"

TDM1* DM1 = nullptr;

TDM1::TDM1(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("DM1")); }
TDM1::~TDM1() {
    if (DM1 == this)
        DM1 = nullptr;
}

void TDM1::Create() {}
