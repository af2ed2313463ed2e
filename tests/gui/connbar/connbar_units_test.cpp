// The connection bar's readings of what the user chose (the serial of a board entry, the slot of
// a slot item, the firmware folder).
#include <QtTest>

#include "gui/screens/connection/connection_bar_texts.h"

using namespace vrlgui;

// Each row pair below feeds one check: a `_data` slot fills a table and its twin compares the
// reader's answer with each row's expected value.
class ConnBarUnitsTest : public QObject {
    Q_OBJECT

private slots:
    // The serial is read from after the first colon up to the next blank or the end. "Board SN:77"
    // gives "77", and an entry without a colon gives an empty serial.
    void serialOfAnEntry_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("serial");
        QTest::newRow("attached") << "Zemkor Tarvik Data Capture Board SN:SNSAR1 "
                                  << "SNSAR1";
        QTest::newRow("bootloader") << "Zemkor Tarvik Data Capture Board SN:1234 Bootloader Mode"
                                    << "1234";
        QTest::newRow("no blank after") << "Board SN:77"
                                        << "77";
        // Only the first colon splits the entry, so "A:b:c d" keeps "b:c" and stops at the blank.
        QTest::newRow("second colon kept") << "A:b:c d"
                                           << "b:c";
        QTest::newRow("no colon") << "Offline"
                                  << "";
    }
    void serialOfAnEntry() {
        QFETCH(QString, entry);
        QFETCH(QString, serial);
        QCOMPARE(serialOfBoardEntry(entry), serial);
    }

    // A slot needs "Slot", a blank and a number that fits an int. A missing blank, a non-digit or
    // an overflowing number like 99999999999 all give 0.
    void slotOfAnItem_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("slot");
        QTest::newRow("slot 1") << "Slot 1" << 1;
        QTest::newRow("slot 2") << "Slot 2" << 2;
        QTest::newRow("no number") << "Slot x" << 0;
        QTest::newRow("no blank") << "Slot2" << 0;
        QTest::newRow("too long") << "Slot 99999999999" << 0;
    }
    void slotOfAnItem() {
        QFETCH(QString, item);
        QFETCH(int, slot);
        QCOMPARE(slotOfItem(item), slot);
    }

    void firmwareFolderUnderThePrefix() {
        QCOMPARE(firmwareFolder(QStringLiteral("/opt/varnello")), QStringLiteral("/opt/varnello/firmware/"));
        // A prefix that already ends in a slash is not doubled: "/opt/varnello/" still gives a
        // single "/" before "firmware".
        QCOMPARE(defaultFirmwarePath(QStringLiteral("/opt/varnello/")),
                 QStringLiteral("/opt/varnello/firmware/tb58k11c_zemkor_hslinkr4_25.05.001.zip"));
    }
};

QTEST_MAIN(ConnBarUnitsTest)
#include "connbar_units_test.moc"
