#include "data/Data3.h"

TDM3* DM3 = nullptr;

TDM3::TDM3(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("DM3")); }
TDM3::~TDM3() {
    if (DM3 == this)
        DM3 = nullptr;
}

void TDM3::Create() {}
