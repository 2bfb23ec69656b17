#include "data/Data4.h"

#include "shell/StartupLog.h"

TDM4* DM4 = nullptr;

TDM4::TDM4(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("DM4")); }
TDM4::~TDM4() {
    if (DM4 == this)
        DM4 = nullptr;
}

void TDM4::Create() {
    ShowLoadStep(QStringLiteral("Запуск программы успешно выполнен"));
    ShowLoadStep(QString());
    if (StartupLog* log = StartupLog::current())
        log->CloseLog();
}
