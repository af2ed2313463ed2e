// The board list in the order in which the library lists the boards, against a simulator that
// lists them neither by id nor by serial.
#include "connection_fixture.h"
#include "gui/backend/connection/board_entry.h"
#include "tests/gui/support/sim_rig.h"

#include <QtTest>

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script

}  // namespace

class ConnectionOrderTest : public QObject {
    Q_OBJECT

private slots:
    void boardsKeepTheLibrarysOrder() {
        // Board 12 comes first; by id or by serial ("SNB12" after "SNA3") it would come last.
        SimRig sim({"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                    "id=12,part=TQS7430D-10,serial=SNB12,fw=25.05.001", "--board",
                    "id=3,part=TQS7430D-10,serial=SNA3,fw=25.05.001"});
        QVERIFY2(sim.ok(), sim.error().c_str());
        ConnectionFixture f(VRL_QVTR_DAL_PATH);
        QVERIFY(f.comm->dllComm.isLibraryCompatible());
        QVERIFY(f.controller->onConnectHost(kHost));
        QCOMPARE(f.controller->deviceList, (QStringList{kOfflineEntry, boardEntry(QStringLiteral("SNB12"), false),
                                                        boardEntry(QStringLiteral("SNA3"), false)}));
        QCOMPARE(f.controller->deviceIdBySerial.value(QStringLiteral("SNB12")), 12);
        QCOMPARE(f.controller->deviceIdBySerial.value(QStringLiteral("SNA3")), 3);
        f.comm->cleanupResources();
    }
};

QTEST_GUILESS_MAIN(ConnectionOrderTest)
#include "connection_order_test.moc"
