#include <QtTest>
class ConnectionSimTest : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(ConnectionSimTest)
#include "connection_sim_test.moc"
