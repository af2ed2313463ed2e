// The analysis settings views against the real library and the simulator: the FFT window, a
// sample rate picked or typed, the leakages that follow a typed rate and the SPI clock all reach
// the board.
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "cards_fixture.h"
#include "gui/screens/analysis/settings/sample_rate_widget.h"
#include "gui/screens/analysis/settings/settings_codes_view.h"
#include "gui/screens/analysis/settings/settings_fft_view.h"
#include "gui/screens/controls/baud_rate_widget.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script

void pick(DropDownCustomWidget* dropDown, const QString& text) {
    const int target = dropDown->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    dropDown->setCurrentIndex(target);
    emit dropDown->textActivated(text);
}

void typeAndEnter(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace

class CardsSimTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<ViewsWorld> w_;

private slots:
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(
            std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                                     "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
                                     "id=3,part=TQD824R,serial=SNDS3,fw=25.05.001", "--board",
                                     "id=4,part=TQS7440D-05,serial=SNSAR4,fw=25.05.001"});
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        w_ = std::make_unique<ViewsWorld>(VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR));
        QVERIFY(w_->connection.comm->dllComm.isLibraryCompatible());
        QVERIFY(w_->connection.controller->onConnectHost(kHost));
    }

    void cleanupTestCase() {
        if (w_) w_->connection.comm->cleanupResources();
        w_.reset();
        sim_.reset();
    }

    void typedRateSetsTheLeakagesInGenericSpiMode() {
        // The delta-sigma part takes its rate in samples per second.
        const int id = w_->connection.controller->deviceIdBySerial.value(QStringLiteral("SNDS3"), -1);
        QVERIFY(w_->connection.controller->onConnectMCU(id));
        // Under load the part description may follow the board a poll later.
        QTRY_COMPARE_WITH_TIMEOUT(w_->connection.device.info.family.deviceType, DeviceType::mdt_DS_ADC, 3000);
        if (!w_->connection.device.info.family.isGenericSpi()) {
            QVERIFY(w_->connection.model->setOpMode(OperationMode::dop_gen_spi));
            w_->connection.controller->refreshSettings();
        }
        QVERIFY(w_->connection.device.info.family.isGenericSpi());
        SettingsCodesView view(w_->context);
        w_->shown.show(&view);
        QVERIFY(view.sampleRate()->fieldFormShown());
        QVERIFY(view.rowShown(2));  // the SPI clock row
        typeAndEnter(view.sampleRate()->rateField(), QStringLiteral("2000"));
        QCOMPARE(w_->connection.device.info.sampleRate, 2000);
        QCOMPARE(w_->connection.settings.dcLeakage, 0.02);
        QCOMPARE(w_->connection.settings.spectralLeakage, 0.02);
        view.refresh();
        QVERIFY(view.sampleRate()->actualRateLabel()->text().startsWith(QStringLiteral("Actual:2000 \nMax recom.:")));

        typeAndEnter(view.baudRate(), QStringLiteral("1000000"));
        QCOMPARE(w_->connection.settings.spiBaudRate.value_or(0), 1000000);
        QCOMPARE(w_->connection.comm->getSpiBaudrate().value_or(0), 1000000);

        // The SAR part outside generic-SPI mode: the drop-down again, no SPI clock row.
        QVERIFY(w_->connection.controller->onConnectMCU(
            w_->connection.controller->deviceIdBySerial.value(QStringLiteral("SNSAR1"), -1)));
        QTRY_COMPARE_WITH_TIMEOUT(w_->connection.device.info.family.opMode, OperationMode::dop_fw_acq_spi, 3000);
        view.refresh();
        QVERIFY(!view.sampleRate()->fieldFormShown());
        QVERIFY(!view.rowShown(2));
    }
    void fftWindowReachesTheLibrary() {
        SettingsFFTView view(w_->context);
        w_->shown.show(&view);
        pick(view.windowDropDown(), QStringLiteral("Kaiser"));
        QCOMPARE(w_->connection.settings.fftWindow, QStringLiteral("Kaiser"));
        QCOMPARE(view.windowDropDown()->value().value_or(""), QStringLiteral("Kaiser"));
        pick(view.windowDropDown(), QStringLiteral("Blackman"));
        QCOMPARE(w_->connection.settings.fftWindow, QStringLiteral("Blackman"));
    }

    void pickedSampleRateReachesTheBoard() {
        SettingsCodesView view(w_->context);
        w_->shown.show(&view);
        const DeviceInfo& info = w_->connection.device.info;
        QVERIFY(info.sampleRateOptions.size() > 1);
        const int other = *info.sampleRateOptions.begin() != info.sampleRate ? *info.sampleRateOptions.begin()
                                                                             : *info.sampleRateOptions.rbegin();
        w_->connection.peers.current = Analysis::codes;
        w_->zoomEveryKind();
        pick(view.sampleRate()->rateDropDown(), QString::number(other));
        QCOMPARE(w_->shown.lastNotice(),
                 QStringLiteral("Save sample rate succeded! Acquire new data for plot to be accurate!"));
        QVERIFY(!w_->shown.lastWasError());
        QCOMPARE(info.sampleRate, other);
        QVERIFY(!w_->zoomed(chartKindCodes));
        w_->connection.controller->refreshSettings();
        view.refresh();
        QCOMPARE(view.sampleRate()->rateDropDown()->value().value_or(""), QString::number(other));
    }

    // Leakages set on the SAR board, where they are harmless, cannot stay when a board whose
    // rate cannot take them is picked: the settings poll brings them to that rate's default.
    void leakagesTheNewBoardCannotTakeGoToItsDefault() {
        ConnectionController& controller = *w_->connection.controller;
        QVERIFY(controller.onConnectMCU(controller.deviceIdBySerial.value(QStringLiteral("SNSAR1"), -1)));
        QTRY_COMPARE_WITH_TIMEOUT(w_->connection.device.info.family.deviceType, DeviceType::mdt_SAR_ADC, 3000);
        controller.refreshSettings();
        QVERIFY(w_->connection.model->setDCLeakage(1.5));
        QVERIFY(w_->connection.model->setSpectralLeakage(1.5));
        QVERIFY(w_->connection.settings.leakagesFitRate());

        QVERIFY(controller.onConnectMCU(controller.deviceIdBySerial.value(QStringLiteral("SNDS3"), -1)));
        QTRY_COMPARE_WITH_TIMEOUT(w_->connection.device.info.family.deviceType, DeviceType::mdt_DS_ADC, 3000);
        if (!w_->connection.device.info.family.isGenericSpi()) {
            QVERIFY(w_->connection.model->setOpMode(OperationMode::dop_gen_spi));
        }
        controller.refreshSettings();
        const DeviceInfo& info = w_->connection.device.info;
        QVERIFY(info.family.isGenericSpi());
        QVERIFY2(info.sampleRate > 0 && info.sampleRate <= 3000, qPrintable(QString::number(info.sampleRate)));
        const double expected = info.sampleRate * 0.01 / 1000;  // 1 % of the rate, in kHz
        QCOMPARE(w_->connection.settings.dcLeakage, expected);
        QCOMPARE(w_->connection.settings.spectralLeakage, expected);
        QVERIFY(w_->connection.settings.leakagesFitRate());
    }

    // A part picked on a board that runs faster than the part's own rates (TQS7440D-05 tops at
    // 500 ksps on a board left at 1000): the rate drop-down still shows the rate in force, before
    // and after a round trip through generic-SPI mode, instead of a blank.
    void rateInForceShownWhenThePartDoesNotListIt() {
        ConnectionController& controller = *w_->connection.controller;
        QVERIFY(controller.onConnectMCU(controller.deviceIdBySerial.value(QStringLiteral("SNSAR1"), -1)));
        QTRY_COMPARE_WITH_TIMEOUT(w_->connection.device.info.family.deviceType, DeviceType::mdt_SAR_ADC, 3000);
        controller.refreshSettings();
        DeviceInfo& info = w_->connection.device.info;
        SettingsCodesView view(w_->context);
        w_->shown.show(&view);
        DropDownCustomWidget* rates = view.sampleRate()->rateDropDown();
        pick(rates, QStringLiteral("1000"));
        QCOMPARE(info.sampleRate, 1000);
        QVERIFY(w_->connection.model->createDeviceAndSettings(QStringLiteral("TQS7440D-05"), info.family.opMode));
        QCOMPARE(info.sampleRate, 1000);
        QVERIFY(info.sampleRateOptions.count(1000) == 0);
        view.refresh();
        QCOMPARE(rates->value().value_or("<blank>"), QStringLiteral("1000"));
        for (const OperationMode mode : {OperationMode::dop_gen_spi, OperationMode::dop_fw_acq_spi}) {
            info.family.opMode = mode;  // as the mode pick of the connection bar
            QVERIFY(w_->connection.model->setOpMode(mode));
            view.refresh();
            controller.refreshSettings();
            view.refresh();
        }
        QVERIFY(!view.sampleRate()->fieldFormShown());
        QCOMPARE(rates->value().value_or("<blank>"), QString::number(info.sampleRate));
        // The part's own rates stay offered and picked as before.
        QVERIFY(rates->findText(QStringLiteral("500")) >= 0);
        pick(rates, QStringLiteral("500"));
        QCOMPARE(info.sampleRate, 500);
        view.refresh();
        QCOMPARE(rates->value().value_or("<blank>"), QStringLiteral("500"));
        QVERIFY(w_->connection.model->createDeviceAndSettings(QStringLiteral("TQS7430D-10"), info.family.opMode));
    }
};

QTEST_MAIN(CardsSimTest)
#include "cards_sim_test.moc"
