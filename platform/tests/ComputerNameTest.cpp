#include "platform/system/Registry.h"
#include "platform/system/SysInfo.h"
#include "testsupport/TestEnv.h"

#include <QSysInfo>
#include <gtest/gtest.h>

// One name for the workstation wherever the program writes it: the
// registry's when an office set one, else the host's.
TEST(ComputerName, TheRegistryNameWinsOverTheHostName) {
    TestEnv env;
    const QString host =
        QSysInfo::machineHostName().trimmed().isEmpty() ? QStringLiteral("?") : QSysInfo::machineHostName();
    struct Case {
        const char* registry; // null: no value
        QString expected;
    };
    const Case cases[] = {{nullptr, host}, {"WS-07", QStringLiteral("WS-07")}, {"", host}, {"   ", host}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry ? c.registry : "<none>");
        if (c.registry) {
            ASSERT_TRUE(Registry::writeValue(RegRoot::LocalMachine, RegKeys::ComputerName,
                                             QStringLiteral("ComputerName"), QString::fromUtf8(c.registry)));
        }
        EXPECT_EQ(SysInfo::computerName(), c.expected);
    }
}
