// The connection bar's status row: the error report texts, the press that clears the errors,
// the connection state and the status line.
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "gui/backend/app/app_context.h"
#include "gui/backend/analysis/errors.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/screens/connection/connection_status_row.h"
#include "gui/screens/connection/error_report_text.h"

using namespace vrlgui;

class ConnectionStatusTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the error fields and the exact report text expected.
    void reportTexts_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fwLost");
        QTest::addColumn<int>("serviceBytes");
        QTest::addColumn<int>("backendBytes");
        QTest::addColumn<QString>("report");
        const QString tail = QStringLiteral(
            " bytes \n Metrics/plots at that time might have been inaccurate.\n Try to offload CPU for the PC "
            "hosting the service and GUI.\n Click this to reset the errors.\n");
        // No message and no lost data give just "No errors", and a message alone comes back
        // unchanged.
        QTest::newRow("nothing") << "" << false << 0 << 0 << "No errors";
        QTest::newRow("message") << "Noise floor too low\n" << false << 0 << 0 << "Noise floor too low\n";
        // The lost-data block names each level: FW false, 12 service bytes, 0 backend bytes.
        QTest::newRow("only lost data")
            << "" << false << 12 << 0
            << QStringLiteral(
                   "Some data was lost 65 seconds ago: \n    at FW level:false. \n    at Service level:12 "
                   "bytes \n    at Backend level:0") +
                   tail;
        // The message comes first, then a blank line, then the lost-data block.
        QTest::newRow("message and lost data")
            << "m\n"
            << true << 0 << 7
            << QStringLiteral(
                   "m\n\nSome data was lost 65 seconds ago: \n    at FW level:true. \n    at Service "
                   "level:0 bytes \n    at Backend level:7") +
                   tail;
    }
    void reportTexts() {
        QFETCH(QString, message);
        QFETCH(bool, fwLost);
        QFETCH(int, serviceBytes);
        QFETCH(int, backendBytes);
        QFETCH(QString, report);
        Errors errors(1000);
        // The message is appended only when non-empty, and the fields are then set directly so
        // each row fixes them exactly.
        if (!message.isEmpty()) errors.append(message);
        errors.message = message;
        errors.fwDataLost = fwLost;
        errors.serviceLostBytes = serviceBytes;
        errors.backendLostBytes = backendBytes;
        errors.timestampMs = 1000;
        // 65999 ms have passed since the 1000 ms timestamp; the report says 65 seconds, so partial
        // seconds are dropped.
        QCOMPARE(errorReportText(errors, 1000 + 65999), report);
    }

    void buttonClearsErrorsAndRowShowsTheState() {
        AppContext context(AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, {}}});
        Errors& errors = context.errors;
        HomePageController& homePage = context.homePageController;
        errors.append(QStringLiteral("Something failed\n"));
        context.analysisModel.statusText = "App started";
        // The clock lambda always returns 0, so the row sees a fixed time.
        ConnectionStatusRow row(errors, context.analysisModel, homePage, context.appColors, [] { return qint64{0}; });
        row.show();
        // The appended message makes the row show errors, with the message as the button tool tip,
        // and the state reads "Disconnected" before any connection.
        QVERIFY(row.showsErrors());
        QCOMPARE(row.errorButton()->toolTip(), errors.message);
        QCOMPARE(row.stateLabel()->text(), QStringLiteral("Disconnected"));
        QCOMPARE(row.statusLabel()->text(), QStringLiteral("App started"));
        // A click on the error button clears both the flag and the message, and the tool tip falls
        // back to "No errors".
        QTest::mouseClick(row.errorButton(), Qt::LeftButton);
        QVERIFY(!errors.hasMessage);
        QVERIFY(errors.message.isEmpty());
        QVERIFY(!row.showsErrors());
        QCOMPARE(row.errorButton()->toolTip(), QStringLiteral("No errors"));
        // Labels are read only after refresh. A host connection reads "Connected to service", and
        // a later MCU connection replaces it in both text and accessible name.
        homePage.setConnectedHost(true);
        row.refresh();
        QCOMPARE(row.stateLabel()->text(), QStringLiteral("Connected to service"));
        homePage.setConnectedMCU(true);
        row.refresh();
        QCOMPARE(row.stateLabel()->text(), QStringLiteral("Connected to MCU"));
        QCOMPARE(row.stateLabel()->accessibleName(), QStringLiteral("Connected to MCU"));
    }

    void statusLineTakesTheRoomOfTheRow() {
        AppContext context(AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, {}}});
        // A long saved-file message tests how the status label claims space at a wide and a narrow
        // width.
        context.analysisModel.statusText =
            "Successfully saved data in Downloads: Linearity_2026-12-17T21_03_11.csv 21:3:11";
        ConnectionStatusRow row(context.errors, context.analysisModel, context.homePageController, context.appColors,
                                [] { return qint64{0}; });
        for (const int width : {1230, 700}) {
            row.resize(width, row.sizeHint().height());
            row.show();
            // Processing events lets the resize and show finish layout before any size is read.
            QCoreApplication::processEvents();
            const QLabel* status = row.statusLabel();
            const QFontMetrics metrics = status->fontMetrics();
            // At both widths the label keeps at least 350 pixels.
            QVERIFY(status->width() >= 350);
            // Two lines are in view whole, and where the row has room the status takes one.
            QVERIFY(status->height() >= 2 * metrics.lineSpacing());
            // A heightForWidth no larger than the real height means the wrapped text is never cut.
            QVERIFY(status->heightForWidth(status->width()) <= status->height());
            if (width > 1000) {
                // The failure message reports the label width.
                QVERIFY2(metrics.horizontalAdvance(status->text()) <= status->contentsRect().width(),
                         qPrintable(QString::number(status->width())));
            }
        }
    }
};

// QTEST_MAIN creates a full QApplication, since this test shows widgets.
QTEST_MAIN(ConnectionStatusTest)
#include "connection_status_test.moc"
