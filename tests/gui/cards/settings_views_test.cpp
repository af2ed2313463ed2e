// The analysis settings views over a binding without a library: their rows in both modes, the
// stored settings shown, commits and their refusals (reference voltage, leakages, sample count,
// window, samples per code, sample rate), edits that survive a refresh, and the busy gate.
#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

#include "cards_fixture.h"
#include "gui/backend/app/app_context.h"
#include "gui/screens/analysis/metrics_card.h"
#include "gui/screens/analysis/settings/decimal_field.h"
#include "gui/screens/analysis/settings/sample_no_widget.h"
#include "gui/screens/analysis/settings/sample_rate_widget.h"
#include "gui/screens/analysis/settings/setting_commits.h"
#include "gui/screens/analysis/settings/settings_byte_view.h"
#include "gui/screens/analysis/settings/settings_codes_view.h"
#include "gui/screens/analysis/settings/settings_fft_view.h"
#include "gui/screens/analysis/settings/settings_histogram_view.h"
#include "gui/screens/analysis/settings/settings_inl_view.h"
#include "gui/screens/controls/baud_rate_widget.h"
#include "gui/screens/controls/drop_down_custom_widget.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Builds the view for a row's kind over the world's shared context; "codes", "fft", "inl" and
// "histogram" pick their views, and any other string, "byte" included, yields the byte view. The
// caller owns the returned view.
std::unique_ptr<SettingsTable> makeView(const QString& kind, ViewsWorld& w) {
    if (kind == "codes") return std::make_unique<SettingsCodesView>(w.context);
    if (kind == "fft") return std::make_unique<SettingsFFTView>(w.context);
    if (kind == "inl") return std::make_unique<SettingsINLView>(w.context);
    if (kind == "histogram") return std::make_unique<SettingsHistogramView>(w.context);
    return std::make_unique<SettingsByteView>(w.context);
}

// Collects the entry texts in index order, so a comparison also checks their order; a drop-down
// with no entries gives an empty list.
QStringList itemsOf(const DropDownCustomWidget* dropDown) {
    QStringList items;
    for (int i = 0; i < dropDown->count(); ++i) items.append(dropDown->itemText(i));
    return items;
}

// Selects the entry whose text matches and then emits textActivated by hand, because
// setCurrentIndex alone does not emit it and handlers tied to a user's choice would not run. A
// text with no entry fails the test and leaves the drop-down as it was.
void pick(DropDownCustomWidget* dropDown, const QString& text) {
    const int target = dropDown->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    dropDown->setCurrentIndex(target);
    emit dropDown->textActivated(text);
}

// Replaces the field's text by typing, as a user would.
void type(QLineEdit* field, const QString& text) {
    // Focus comes first so that the key events reach the field. Clearing with select-all and
    // Delete, and then typing one character at a time, sends every keystroke through the field's
    // filter, so refused characters are dropped just as they would be for a user.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Commits the field's text as a user does: "enter", "tab", or by leaving it ("focus").
void commit(ViewsWorld& w, QLineEdit* field, const QString& how) {
    // Each way ends the edit differently. Return and Tab are keys sent to the field, and "focus"
    // moves the focus to the fixture's other widget so that the field gets a focus-out.
    if (how == "enter") {
        QTest::keyClick(field, Qt::Key_Return);
    } else if (how == "tab") {
        QTest::keyClick(field, Qt::Key_Tab);
    } else {
        w.shown.other->setFocus();
    }
}

// The last notice is the expected one (none for ""); a refused value does not stay in the field,
// which shows the value in force at once.
void expectRefusal(ViewsWorld& w, const QLineEdit* field, const QString& notice, double inForce) {
    // With an empty notice the compare requires that no notice was shown at all. Otherwise the
    // notice must be the error form, and the field must show the formatted value in force; for
    // example, 4.096 must read "4.096".
    QCOMPARE(w.shown.lastNotice(), notice);
    if (notice.isEmpty()) return;
    QVERIFY(w.shown.lastWasError());
    QCOMPARE(field->text(), DecimalField::valueText(inForce));
}

const QString kSaved = QStringLiteral("Save sample rate succeded! Acquire new data for plot to be accurate!");
// The notice expected when a sample rate cannot be saved, as happens in every world here, since
// none has a board.
const QString kFailed = QStringLiteral("Save sample rate failed!");

}  // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name, which runs once per row. Every test builds its own ViewsWorld, so each starts from the
// same store, which the busy-gate test shows: vref 4.096, both leakages 2.0, sample count 16384,
// 64 samples per bin and a requested rate of 1000.
class SettingsViewsTest : public QObject {
    Q_OBJECT

private slots:
    // Labels are compared exactly, trailing spaces included, and their order matters. In
    // generic-SPI mode the rate row becomes "Sample rate (Sample/sec)", and the codes view also
    // shows a baud rate row; inl and byte are tested in one mode only.
    void rowsOfEachView_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("genericSpi");
        QTest::addColumn<QStringList>("shownLabels");
        const QString gen = QStringLiteral("Sample rate (Sample/sec)");
        QTest::newRow("codes") << "codes" << false
                               << QStringList{"Sample no.", "Sample Rate (kSample/sec)   ", "Vref (V) "};
        QTest::newRow("codes, generic SPI")
            << "codes" << true << QStringList{"Sample no.", gen, "Baud rate", "Vref (V) "};
        QTest::newRow("fft") << "fft" << false
                             << QStringList{"Sample no.", "Sample Rate (kSample/sec)             ", "FFT Window",
                                            "DC Leakage (kHz)", "Spectral Leakage (kHz)"};
        QTest::newRow("fft, generic SPI")
            << "fft" << true
            << QStringList{"Sample no.", gen, "FFT Window", "DC Leakage (kHz)", "Spectral Leakage (kHz)"};
        QTest::newRow("inl") << "inl" << false << QStringList{"Sample no. per bin", "Sample Rate (kSample/sec)     "};
        QTest::newRow("histogram") << "histogram" << false
                                   << QStringList{"Sample no.", "Sample Rate (kSample/sec)             "};
        QTest::newRow("histogram, generic SPI") << "histogram" << true << QStringList{"Sample no.", gen};
        QTest::newRow("byte") << "byte" << false << QStringList{"Vref (V)                       "};
    }
    void rowsOfEachView() {
        QFETCH(QString, kind);
        QFETCH(bool, genericSpi);
        QFETCH(QStringList, shownLabels);
        ViewsWorld w;
        auto view = makeView(kind, w);
        w.shown.show(view.get());
        // The mode is read at every refresh, so a view follows it.
        w.setGenericSpi(genericSpi);
        view->refresh();
        QStringList shown;
        QList<int> centres;
        // Activating the layout computes the geometry now instead of on a later event, so the row
        // centres read below are current.
        view->widget()->layout()->activate();
        // Every row, shown or hidden, must carry an accessible name; only the shown rows add to
        // the labels and centres.
        for (int row = 0; row < view->rowCount(); ++row) {
            if (view->rowShown(row)) {
                shown.append(view->rowLabel(row));
                centres.append(view->rowControl(row)->geometry().center().y());
            }
            QVERIFY(!view->rowControl(row)->accessibleName().isEmpty());
        }
        QCOMPARE(shown, shownLabels);
        // A hidden row takes no space: the shown rows follow each other one row height apart.
        for (qsizetype i = 1; i < centres.size(); ++i) {
            // A step must be positive and less than two row heights. A hidden row that still kept
            // its slot would put two neighbours two row heights or more apart and fail here.
            const int step = centres[i] - centres[i - 1];
            QVERIFY2(step > 0 && step < 2 * SettingsTable::kRowHeight,
                     qPrintable(QStringLiteral("%1 to %2: %3 px").arg(shown[i - 1], shown[i]).arg(step)));
        }
        // The byte view has no rate widget, so findChild returns null and the check is skipped;
        // otherwise the typed field form must be shown in generic-SPI mode only.
        if (auto* rate = view->findChild<SampleRateWidget*>()) QCOMPARE(rate->fieldFormShown(), genericSpi);
    }

    void storedSettingsAreShown() {
        ViewsWorld w;
        // The device's rate options and current rate are set before any view is built, because the
        // rate drop-down must list exactly these three values and select 500.
        w.connection.device.info.sampleRateOptions = {50, 500, 1000};
        w.connection.device.info.sampleRate = 500;
        SettingsFFTView fft(w.context);
        QCOMPARE(itemsOf(fft.windowDropDown()), (QStringList{"Blackman", "Rectangular", "Hamming", "Hann", "Kaiser"}));
        QCOMPARE(fft.windowDropDown()->value().value_or(""), QStringLiteral("Blackman"));
        QCOMPARE(fft.windowDropDown()->size(), QSize(100, 20));
        QCOMPARE(itemsOf(fft.sampleNo()), (QStringList{"2048", "4096", "8192", "16384", "32768", "65536"}));
        QCOMPARE(fft.sampleNo()->value().value_or(""), QStringLiteral("16384"));
        QCOMPARE(itemsOf(fft.sampleRate()->rateDropDown()), (QStringList{"50", "500", "1000"}));
        QCOMPARE(fft.sampleRate()->rateDropDown()->value().value_or(""), QStringLiteral("500"));
        // A leakage of 2 is shown as "2.0": valueText gives a whole number one decimal place.
        QCOMPARE(fft.dcLeakageField()->text(), QStringLiteral("2.0"));
        QCOMPARE(fft.dcLeakageField()->size(), QSize(120, 30));
        SettingsINLView inl(w.context);
        QCOMPARE(itemsOf(inl.samplesPerBinDropDown()), (QStringList{"16", "32", "64", "128", "256", "512"}));
        QCOMPARE(inl.samplesPerBinDropDown()->value().value_or(""), QStringLiteral("64"));
        SettingsByteView byte(w.context);
        QCOMPARE(byte.vrefField()->text(), QStringLiteral("4.096"));
        // A refresh shows what is stored now.
        w.connection.settings.vref = 2.5;
        w.connection.settings.spectralLeakage = 0.01;
        byte.refresh();
        fft.refresh();
        // No trailing zeros are added, so 2.5 reads "2.5" and 0.01 reads "0.01".
        QCOMPARE(byte.vrefField()->text(), QStringLiteral("2.5"));
        QCOMPARE(fft.spectralLeakageField()->text(), QStringLiteral("0.01"));
    }

    // Each row names a view and the label of a row whose control must present itself as a combo
    // box.
    void dropDownsSayWhatTheySet_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("time domain sample count") << "codes"
                                                  << "Sample no.";
        QTest::newRow("spectral sample count") << "fft"
                                               << "Sample no.";
        QTest::newRow("spectral window") << "fft"
                                         << "FFT Window";
        QTest::newRow("histogram sample count") << "histogram"
                                                << "Sample no.";
        QTest::newRow("linearity samples per code") << "inl"
                                                    << "Sample no. per bin";
    }
    void dropDownsSayWhatTheySet() {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        ViewsWorld w;
        auto view = makeView(kind, w);
        w.shown.show(view.get());
        QWidget* control = nullptr;
        for (int row = 0; row < view->rowCount(); ++row) {
            // Every row is scanned, so if two rows shared a label the last one would be tested.
            if (view->rowLabel(row) == label) control = view->rowControl(row);
        }
        QVERIFY(control != nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        // On this platform a drop-down's accessible name is its value; what it sets has to be
        // in its description.
        QCOMPARE(iface->text(QAccessible::Value), static_cast<QComboBox*>(control)->currentText());
        // The description only has to start with the label; more text may follow it.
        QVERIFY2(iface->text(QAccessible::Description).startsWith(label),
                 qPrintable(iface->text(QAccessible::Description)));
    }

    void decimalFieldFilterAndParse() {
        ViewsWorld w;
        SettingsCodesView view(w.context);
        w.shown.show(&view);
        DecimalField* field = view.vrefField();
        // The letter is dropped and the decimals are cut at four: "4a.12345" becomes "4.1234".
        type(field, QStringLiteral("4a.12345"));
        QCOMPARE(field->text(), QStringLiteral("4.1234"));
        // The repaint counter is taken before the commit, so the check below proves that an
        // accepted vref asks the main panel to repaint.
        const int repaints = w.homePage.mainPanelCounter;
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(w.connection.settings.vref, 4.1234);
        QVERIFY(w.homePage.mainPanelCounter > repaints);
        // Both the second point and the 'e' are dropped: 1, ., 2, (.), 3, (e), 5 gives "1.235".
        type(field, QStringLiteral("1.2.3e5"));
        QCOMPARE(field->text(), QStringLiteral("1.235"));
        // A sign stays only in front, so that the owner's check sees a negative.
        type(field, QStringLiteral("1-2"));
        QCOMPARE(field->text(), QStringLiteral("12"));
        // parse accepts a leading minus, as well as a point with no digits on one side of it. A
        // lone "-", "-.", "." or an empty text gives no value, and a commit with no value is
        // ignored.
        QCOMPARE(DecimalField::parse("-1.5").value_or(0), -1.5);
        QVERIFY(!DecimalField::parse("-").has_value());
        QVERIFY(!DecimalField::parse("-.").has_value());
        QCOMPARE(DecimalField::parse(".5").value_or(-1), 0.5);
        QCOMPARE(DecimalField::parse("5.").value_or(-1), 5.0);
        QVERIFY(!DecimalField::parse(".").has_value());
        QVERIFY(!DecimalField::parse("").has_value());
        QCOMPARE(DecimalField::valueText(2), QStringLiteral("2.0"));
        QCOMPARE(DecimalField::valueText(4.096), QStringLiteral("4.096"));
    }

    // "stored" is vref after the commit, and 4.096 means the value was left as it was. Zero and
    // negatives, "-0" included, get the refusal text. Above 100 gets the too-high text, while 100
    // itself is accepted, so the bound is inclusive. Texts that do not parse commit nothing and
    // show no notice. 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, which is in range
    // and would be stored, so the row shows that no wrap happens.
    void referenceVoltageCommits_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("notice");
        const QString refused = QString::fromLatin1(kVrefRefusalText);
        QTest::newRow("codes, enter") << "codes"
                                      << "3.3"
                                      << "enter" << 3.3 << "";
        QTest::newRow("codes, tab") << "codes"
                                    << "1.8"
                                    << "tab" << 1.8 << "";
        QTest::newRow("byte, focus loss") << "byte"
                                          << "5"
                                          << "focus" << 5.0 << "";
        // 0.0001 is the smallest positive value the four-decimal filter lets through.
        QTest::newRow("smallest") << "byte"
                                  << "0.0001"
                                  << "enter" << 0.0001 << "";
        QTest::newRow("zero") << "codes"
                              << "0"
                              << "enter" << 4.096 << refused;
        QTest::newRow("zero with decimals") << "byte"
                                            << "0.0000"
                                            << "focus" << 4.096 << refused;
        const QString tooHigh = QString::fromLatin1(kVrefTooHighText);
        QTest::newRow("huge") << "codes"
                              << "99999999999999999999"
                              << "enter" << 4.096 << tooHigh;
        QTest::newRow("past 32 bits") << "byte"
                                      << "4294967297"
                                      << "focus" << 4.096 << tooHigh;
        QTest::newRow("just above the bound") << "codes"
                                              << "100.0001"
                                              << "tab" << 4.096 << tooHigh;
        QTest::newRow("the bound") << "codes"
                                   << "100"
                                   << "enter" << 100.0 << "";
        QTest::newRow("negative") << "codes"
                                  << "-1"
                                  << "enter" << 4.096 << refused;
        QTest::newRow("negative, bit view") << "byte"
                                            << "-0.5"
                                            << "focus" << 4.096 << refused;
        QTest::newRow("negative zero") << "codes"
                                       << "-0"
                                       << "tab" << 4.096 << refused;
        QTest::newRow("lone minus") << "byte"
                                    << "-"
                                    << "enter" << 4.096 << "";
        QTest::newRow("empty") << "codes"
                               << ""
                               << "enter" << 4.096 << "";
        QTest::newRow("lone point") << "byte"
                                    << "."
                                    << "enter" << 4.096 << "";
    }
    void referenceVoltageCommits() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(double, stored);
        QFETCH(QString, notice);
        ViewsWorld w;
        auto view = makeView(kind, w);
        w.shown.show(view.get());
        // This relies on the vref field being the first DecimalField child of both the codes view
        // and the byte view.
        DecimalField* field = view->findChild<DecimalField*>();
        type(field, typed);
        commit(w, field, how);
        QCOMPARE(w.connection.settings.vref, stored);
        expectRefusal(w, field, notice, stored);
        // After the refresh the field must show the value in force in either case; for example, a
        // committed "5" reads "5.0".
        view->refresh();
        QCOMPARE(field->text(), DecimalField::valueText(stored));
    }

    // Enter commits the DC leakage and Tab the spectral one. A lone "." then commits nothing. The
    // notice count stays zero through the whole test, so accepted leakages show no notice either.
    void leakagesCommit() {
        ViewsWorld w;
        SettingsFFTView view(w.context);
        w.shown.show(&view);
        type(view.dcLeakageField(), QStringLiteral("1.5"));
        QTest::keyClick(view.dcLeakageField(), Qt::Key_Return);
        type(view.spectralLeakageField(), QStringLiteral("3.25"));
        QTest::keyClick(view.spectralLeakageField(), Qt::Key_Tab);
        QCOMPARE(w.connection.settings.dcLeakage, 1.5);
        QCOMPARE(w.connection.settings.spectralLeakage, 3.25);
        type(view.dcLeakageField(), QStringLiteral("."));
        QTest::keyClick(view.dcLeakageField(), Qt::Key_Return);
        QCOMPARE(w.connection.settings.dcLeakage, 1.5);
        QCOMPARE(w.shown.noticeCount(), 0);
    }

    // A typed negative keeps its sign and meets the check that refuses it; a text that is no
    // number commits nothing and says nothing.
    void leakageCommits_data() {
        // "leakage" picks the field, and "stored" is that leakage after the commit; 2.0 is the
        // default, left as it was.
        QTest::addColumn<QString>("leakage");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("notice");
        const QString dcRefused = QStringLiteral("DC Leakage should be greater than 0!");
        const QString spectralRefused = QStringLiteral("Spectral Leakage should be greater than 0!");
        QTest::newRow("spectral, focus loss") << "spectral"
                                              << "0.25"
                                              << "focus" << 0.25 << "";
        QTest::newRow("dc, negative") << "dc"
                                      << "-2"
                                      << "enter" << 2.0 << dcRefused;
        QTest::newRow("spectral, negative") << "spectral"
                                            << "-0.5"
                                            << "focus" << 2.0 << spectralRefused;
        QTest::newRow("dc, negative zero") << "dc"
                                           << "-0"
                                           << "tab" << 2.0 << dcRefused;
        QTest::newRow("spectral, lone minus") << "spectral"
                                              << "-"
                                              << "enter" << 2.0 << "";
        QTest::newRow("dc, minus and point") << "dc"
                                             << "-."
                                             << "tab" << 2.0 << "";
    }
    void leakageCommits() {
        QFETCH(QString, leakage);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(double, stored);
        QFETCH(QString, notice);
        ViewsWorld w;
        SettingsFFTView view(w.context);
        w.shown.show(&view);
        const bool dc = leakage == "dc";
        DecimalField* field = dc ? view.dcLeakageField() : view.spectralLeakageField();
        type(field, typed);
        // The typed text must survive the filter unchanged, minus included, so a refusal comes
        // from the owner's check and not from the filter.
        QCOMPARE(field->text(), typed);
        commit(w, field, how);
        QCOMPARE(dc ? w.connection.settings.dcLeakage : w.connection.settings.spectralLeakage, stored);
        // A commit on one field must never touch the other leakage, which stays at its default of
        // 2.0.
        QCOMPARE(dc ? w.connection.settings.spectralLeakage : w.connection.settings.dcLeakage, 2.0);
        expectRefusal(w, field, notice, stored);
    }

    // A leakage of half the rate or more leaves the FFT no bins: refused where it is typed, with
    // the field's notice, and the field shows the value in force again.
    void leakagesThatTheRateCannotTakeAreRefused() {
        ViewsWorld w;
        DeviceInfo& info = w.connection.device.info;
        // Generic-SPI mode takes the rate in samples per second, so half of 1000 is 500 Hz, which
        // is 0.5 kHz.
        info.family.opMode = OperationMode::dop_gen_spi;
        info.sampleRate = 1000;  // samples per second: the limit is 0.5 kHz
        w.connection.settings.dcLeakage = 0.01;
        w.connection.settings.spectralLeakage = 0.01;
        SettingsFFTView view(w.context);
        w.shown.show(&view);
        const QString spectral = QStringLiteral("Spectral Leakage should be below half the sample rate (0.5 kHz)!");
        // "0.5" equals the limit and is still refused, so the limit is exclusive; "2" is above it.
        // "0" fails the greater-than-zero check first and gets that notice instead. After each try
        // the store and the field both hold 0.01.
        for (const QString& typed : {QStringLiteral("0.5"), QStringLiteral("2"), QStringLiteral("0")}) {
            type(view.spectralLeakageField(), typed);
            QTest::keyClick(view.spectralLeakageField(), Qt::Key_Return);
            QCOMPARE(w.connection.settings.spectralLeakage, 0.01);
            QCOMPARE(w.shown.lastNotice(),
                     typed == "0" ? QStringLiteral("Spectral Leakage should be greater than 0!") : spectral);
            QVERIFY(w.shown.lastWasError());
            QCOMPARE(view.spectralLeakageField()->text(), QStringLiteral("0.01"));
        }
        // A DC leakage committed by a focus-out meets the same limit and gets its own notice.
        type(view.dcLeakageField(), QStringLiteral("0.6"));
        w.shown.other->setFocus();
        QCOMPARE(w.connection.settings.dcLeakage, 0.01);
        QCOMPARE(w.shown.lastNotice(), QStringLiteral("DC Leakage should be below half the sample rate (0.5 kHz)!"));
        QCOMPARE(view.dcLeakageField()->text(), QStringLiteral("0.01"));
        // 0.4999 lies just under 0.5 kHz, so it is stored, and the unchanged count shows that no
        // notice was added.
        const int notices = w.shown.noticeCount();
        type(view.spectralLeakageField(), QStringLiteral("0.4999"));
        QTest::keyClick(view.spectralLeakageField(), Qt::Key_Return);
        QCOMPARE(w.connection.settings.spectralLeakage, 0.4999);
        QCOMPARE(w.shown.noticeCount(), notices);
        // Outside generic-SPI mode the rate is in ksps: 2 kHz is well within 1000 ksps.
        info.family.opMode = OperationMode::dop_fw_acq_spi;
        type(view.spectralLeakageField(), QStringLiteral("2"));
        QTest::keyClick(view.spectralLeakageField(), Qt::Key_Return);
        QCOMPARE(w.connection.settings.spectralLeakage, 2.0);
    }

    // A refresh leaves a focused, edited field alone; once committed or left it shows the store.
    void refreshKeepsAnEditInProgress() {
        ViewsWorld w;
        SettingsFFTView view(w.context);
        w.shown.show(&view);
        // The text is typed but not committed, and the field keeps the focus.
        type(view.spectralLeakageField(), QStringLiteral("7.5"));
        w.connection.settings.spectralLeakage = 0.5;  // a settings poll stores another value
        view.refresh();
        QCOMPARE(view.spectralLeakageField()->text(), QStringLiteral("7.5"));
        // Focus alone, without an edit, does not hold the text.
        view.dcLeakageField()->setFocus();
        w.connection.settings.dcLeakage = 0.25;
        view.refresh();
        QCOMPARE(view.dcLeakageField()->text(), QStringLiteral("0.25"));
        QCOMPARE(w.connection.settings.spectralLeakage, 7.5);  // committed when it lost the focus
    }

    void sampleCountPick() {
        ViewsWorld w;
        SettingsHistogramView view(w.context);
        // The current analysis is fft and every chart is zoomed, so the checks below can show
        // which zoom the pick clears.
        w.connection.peers.current = Analysis::fft;
        w.zoomEveryKind();
        const int repaints = w.homePage.mainPanelCounter;
        pick(view.sampleNo(), QStringLiteral("32768"));
        QCOMPARE(w.connection.settings.sampleCount, 32768);
        QCOMPARE(w.connection.settings.inlLength, 0);
        // Only the zoom of the current analysis's chart is cleared; the codes chart keeps its own
        // zoom, even though the pick came from the histogram view.
        QVERIFY(!w.zoomed(chartKindFft));
        QVERIFY(w.zoomed(chartKindCodes));
        QVERIFY(w.homePage.mainPanelCounter > repaints);
        // Choosing no value stores the default sample count, 16384.
        view.sampleNo()->choose(std::nullopt);
        QCOMPARE(w.connection.settings.sampleCount, 16384);
    }

    void fftWindowWithoutBoardKeepsThePrevious() {
        ViewsWorld w;
        SettingsFFTView view(w.context);
        // With no board the window is not saved: the store keeps Blackman, and the drop-down goes
        // back to it.
        pick(view.windowDropDown(), QStringLiteral("Kaiser"));
        QCOMPARE(w.connection.settings.fftWindow, QStringLiteral("Blackman"));
        QCOMPARE(view.windowDropDown()->value().value_or(""), QStringLiteral("Blackman"));
    }

    void samplesPerCode_data() {
        // inlLength is samplesPerBin × 2^resolution. At 16 bits with 128 per bin: 128 × 65536 =
        // 8388608. At 24 bits with 64 per bin: 64 × 16777216 = 2^30 = 1073741824. At 24 bits with
        // 128 per bin the length would be 2^31, one more than the largest int, so the pick is
        // refused, the count stays at 64 and inlLength reads 0; 512 is refused the same way.
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("perBin");
        QTest::addColumn<int>("inlLength");
        QTest::addColumn<QString>("notice");
        const QString refused = QString::fromLatin1(kInlLengthRefusalText);
        QTest::newRow("16-bit, 128") << 16 << "128" << 128 << 8388608 << "";
        QTest::newRow("24-bit, 64") << 24 << "64" << 64 << 1073741824 << "";
        QTest::newRow("24-bit, 128 is 2^31") << 24 << "128" << 64 << 0 << refused;
        QTest::newRow("24-bit, 512") << 24 << "512" << 64 << 0 << refused;
    }
    void samplesPerCode() {
        QFETCH(int, resolution);
        QFETCH(QString, picked);
        QFETCH(int, perBin);
        QFETCH(int, inlLength);
        QFETCH(QString, notice);
        ViewsWorld w;
        w.connection.device.info.resolution = resolution;
        SettingsINLView view(w.context);
        w.shown.show(&view);
        const int repaints = w.homePage.mainPanelCounter;
        pick(view.samplesPerBinDropDown(), picked);
        QCOMPARE(w.connection.settings.samplesPerBin, perBin);
        QCOMPARE(w.connection.settings.inlLength, inlLength);
        QCOMPARE(w.shown.lastNotice(), notice);
        // The drop-down shows the value in force, so a refused pick snaps back to "64".
        QCOMPARE(view.samplesPerBinDropDown()->value().value_or(""), QString::number(perBin));
        QCOMPARE(w.homePage.mainPanelCounter, repaints);  // no repaint is asked for
    }

    void samplesPerCodeDefault() {
        ViewsWorld w;
        SettingsINLView view(w.context);
        // Choosing no value stores 16 per bin. By the formula above, 16 << 16 = 1048576 means this
        // world's resolution is 16 bits.
        view.chooseSamplesPerBin(std::nullopt);
        QCOMPARE(w.connection.settings.samplesPerBin, 16);
        QCOMPARE(w.connection.settings.inlLength, 16 << 16);
    }

    void sampleRateDropDownWithoutBoard() {
        ViewsWorld w;
        SettingsCodesView view(w.context);
        w.shown.show(&view);
        // Codes is made the current analysis, so a failed rate save still clears the codes chart's
        // zoom and leaves the fft chart zoomed.
        w.connection.peers.current = Analysis::codes;
        w.zoomEveryKind();
        pick(view.sampleRate()->rateDropDown(), QStringLiteral("1000"));
        QCOMPARE(w.shown.lastNotice(), kFailed);
        QVERIFY(w.shown.lastWasError());
        QVERIFY(!w.zoomed(chartKindCodes));
        QVERIFY(w.zoomed(chartKindFft));
    }

    void sampleRateFieldForm_data() {
        // "requested" is the device's requested rate after the commit. A parsed 2500 is recorded
        // even though the save fails. 99999999999 does not fit in 32 bits, so the request stays
        // 1000 while the save still reports failure. An empty text does nothing and shows no
        // notice.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused without a board") << "2500" << 2500 << kFailed;
        QTest::newRow("beyond 32 bits") << "99999999999" << 1000 << kFailed;
        QTest::newRow("empty") << "" << 1000 << "";
    }
    void sampleRateFieldForm() {
        QFETCH(QString, typed);
        QFETCH(int, requested);
        QFETCH(QString, notice);
        ViewsWorld w;
        w.setGenericSpi(true);
        // DC leakage starts at 3 so that a reset to one per cent of the rate is visible.
        w.connection.settings.dcLeakage = 3;
        SettingsFFTView view(w.context);
        w.shown.show(&view);
        SampleRateWidget* rate = view.sampleRate();
        QVERIFY(rate->fieldFormShown());
        // The field form opens on the current rate of 1000 samples per second, and the label shows
        // it together with the recommended maximum.
        QCOMPARE(rate->rateField()->text(), QStringLiteral("1000"));
        QCOMPARE(rate->actualRateLabel()->text(), QStringLiteral("Actual:1000 \nMax recom.:4000-4000"));
        QCOMPARE(rate->actualRateLabel()->size(), QSize(150, 50));
        QVERIFY(rate->actualRateLabel()->toolTip().startsWith("Maximum recommended sample rate for the Generic SPI"));
        w.zoomEveryKind();
        w.connection.peers.current = Analysis::fft;
        type(rate->rateField(), typed);
        QTest::keyClick(rate->rateField(), Qt::Key_Return);
        QCOMPARE(w.connection.device.info.requestedSampleRate, requested);
        QCOMPARE(w.shown.lastNotice(), notice);
        QVERIFY(!w.shown.lastWasError());  // the plain form
        if (notice.isEmpty()) {
            QCOMPARE(w.connection.settings.dcLeakage, 3.0);  // nothing committed
            QVERIFY(w.zoomed(chartKindFft));
        } else {
            // One per cent of the rate in force, which stayed 1000 samples per second.
            QCOMPARE(w.connection.settings.dcLeakage, 0.01);
            QCOMPARE(w.connection.settings.spectralLeakage, 0.01);
            QVERIFY(!w.zoomed(chartKindFft));
        }
        // The field keeps what was typed across refreshes.
        type(rate->rateField(), QStringLiteral("77"));
        // The focus-out commits "77", yet after the refresh the field still holds the text that
        // was typed.
        w.shown.other->setFocus();
        view.refresh();
        QCOMPARE(rate->rateField()->text(), QStringLiteral("77"));
    }

    // The analysis panel builds the views and cards over the program's context.
    void leakagesAreOnePerCentOfTheRateInForce_data() {
        // "kHz" is samplesPerSecond / 100 / 1000. For example, 4000 gives 0.04, 1 gives 0.00001
        // and 1000000 gives 10.0.
        QTest::addColumn<int>("samplesPerSecond");
        QTest::addColumn<double>("kHz");
        QTest::newRow("4000 sps") << 4000 << 0.04;
        QTest::newRow("1000 sps") << 1000 << 0.01;
        QTest::newRow("250 sps") << 250 << 0.0025;
        QTest::newRow("1 sps") << 1 << 0.00001;
        QTest::newRow("1 Msps") << 1000000 << 10.0;
    }
    void leakagesAreOnePerCentOfTheRateInForce() {
        QFETCH(int, samplesPerSecond);
        QFETCH(double, kHz);
        ViewsWorld w;
        w.setGenericSpi(true);
        w.connection.device.info.sampleRate = samplesPerSecond;
        SettingsFFTView view(w.context);
        w.shown.show(&view);
        // Refused without a board, so the rate in force stays; the leakages follow it anyway.
        type(view.sampleRate()->rateField(), QStringLiteral("2500"));
        QTest::keyClick(view.sampleRate()->rateField(), Qt::Key_Return);
        QCOMPARE(w.shown.lastNotice(), kFailed);
        QCOMPARE(w.connection.settings.dcLeakage, kHz);
        QCOMPARE(w.connection.settings.spectralLeakage, kHz);
    }

    void viewsAndCardsOverTheProgramsContext() {
        // A real application context, built over the binding at the configured path, replaces the
        // test world.
        AppContext app{AppContextSetup{nullptr, BindingPaths{VRL_QVTR_DAL_PATH, {}}}};
        const AnalysisSettingsContext context = analysisSettingsContextOf(app);
        // The context must refer to the application's own settings model and peers by address, so
        // a view's changes reach the objects the rest of the program reads.
        QCOMPARE(&context.settings, &app.settingsModel);
        QCOMPARE(&context.peers, static_cast<ConnectionPeers*>(&app.connectionPeers));
        SettingsFFTView fft(context);
        MetricsCard card(Analysis::fft, app.metricsModel, app.metricsController, app.device, app.appColors,
                         app.homePageController);
        app.analysisController.analysis = Analysis::fft;
        // A saved zoom is put on the fft chart's first series, so the check after the pick can
        // show that a sample count change clears it.
        app.chartController.set(chartKindFft, 0, 1.0, 0.0, 1.0, 0.0);
        pick(fft.sampleNo(), QStringLiteral("8192"));
        QCOMPARE(app.settingsModel.sampleCount, 8192);
        QVERIFY(!app.chartController.savedMaxY[chartKindFft][0].has_value());
        card.refresh();
        // After a refresh the metrics card's first name reads "Offset".
        QCOMPARE(card.nameText(0), QStringLiteral("Offset"));
    }

    void busyGateRefusesChanges() {
        ViewsWorld w;
        // The three views are created with the container as their parent, so the container owns
        // them and lays them out in one column.
        auto* views = new QWidget;
        auto* column = new QVBoxLayout(views);
        auto& codes = *new SettingsCodesView(w.context, views);
        auto& fft = *new SettingsFFTView(w.context, views);
        auto& inl = *new SettingsINLView(w.context, views);
        column->addWidget(&codes);
        column->addWidget(&fft);
        column->addWidget(&inl);
        // The show must succeed at 450 × 900 so that all three views fit.
        QVERIFY(w.shown.show(views, QSize(450, 900)));
        // An edit in progress when the exchange starts.
        type(codes.vrefField(), QStringLiteral("1.5"));
        // The busy flag is raised while the vref edit is still pending. The refreshes then disable
        // every control, and the pending 1.5 is refused: vref stays 4.096, the field shows it, and
        // the busy refusal is the last notice, in the error form.
        w.connection.peers.busyFlag = true;
        codes.refresh();
        fft.refresh();
        inl.refresh();
        QVERIFY(!codes.vrefField()->isEnabled());
        QVERIFY(!codes.sampleNo()->isEnabled());
        QVERIFY(!fft.windowDropDown()->isEnabled());
        QVERIFY(!fft.dcLeakageField()->isEnabled());
        QVERIFY(!fft.sampleRate()->rateDropDown()->isEnabled());
        QVERIFY(!inl.samplesPerBinDropDown()->isEnabled());
        QCOMPARE(w.connection.settings.vref, 4.096);
        QCOMPARE(codes.vrefField()->text(), QStringLiteral("4.096"));
        QCOMPARE(w.shown.lastNotice(), QString::fromLatin1(kBusyRefusalText));
        QVERIFY(w.shown.lastWasError());

        // Handlers that are still reached test again.
        const QList<std::function<void()>> attempts{
            [&] { codes.sampleNo()->choose(QStringLiteral("32768")); },
            [&] { fft.chooseWindow(QStringLiteral("Hann")); },
            [&] { inl.chooseSamplesPerBin(QStringLiteral("128")); },
            [&] { fft.sampleRate()->chooseRate(QStringLiteral("1000")); },
            [&] { emit fft.dcLeakageField()->committed(QStringLiteral("9")); },
            [&] { emit codes.vrefField()->committed(QStringLiteral("2")); },
        };
        // Each call must add exactly one notice, the busy refusal, whatever control it goes
        // through.
        for (const auto& attempt : attempts) {
            const int before = w.shown.noticeCount();
            attempt();
            QCOMPARE(w.shown.noticeCount(), before + 1);
            QCOMPARE(w.shown.lastNotice(), QString::fromLatin1(kBusyRefusalText));
        }
        // None of the refused calls changed the store: every value is still its default, and the
        // requested rate stays 1000.
        QCOMPARE(w.connection.settings.sampleCount, 16384);
        QCOMPARE(w.connection.settings.samplesPerBin, 64);
        QCOMPARE(w.connection.settings.dcLeakage, 2.0);
        QCOMPARE(w.connection.settings.vref, 4.096);
        QCOMPARE(w.connection.device.info.requestedSampleRate, 1000);
        // The same value again, as a focus loss commits it, passes without a notice.
        const int before = w.shown.noticeCount();
        emit codes.vrefField()->committed(QStringLiteral("4.096"));
        QCOMPARE(w.shown.noticeCount(), before);

        // Generic-SPI mode: the rate field and the SPI clock are gated too.
        w.setGenericSpi(true);
        codes.refresh();
        QVERIFY(!codes.sampleRate()->rateField()->isEnabled());
        QVERIFY(!codes.baudRate()->isEnabled());
        // Calling the rate widget's handler directly meets the gate as well, and the request stays
        // 1000.
        codes.sampleRate()->modifySampleRate(QStringLiteral("2000"));
        QCOMPARE(w.shown.lastNotice(), QString::fromLatin1(kBusyRefusalText));
        QCOMPARE(w.connection.device.info.requestedSampleRate, 1000);
        // A committed baud rate reports a failed save rather than the busy refusal, and the stored
        // SPI clock keeps its value of 20000000.
        emit codes.baudRate()->committed(QStringLiteral("1000"));
        QCOMPARE(w.shown.lastNotice(), QStringLiteral("Save baud rate failed!"));
        QCOMPARE(w.connection.settings.spiBaudRate.value_or(0), 20000000);

        // The exchange is over: the controls take input again.
        w.connection.peers.busyFlag = false;
        codes.refresh();
        QVERIFY(codes.vrefField()->isEnabled());
        QVERIFY(codes.sampleNo()->isEnabled());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SettingsViewsTest)
#include "settings_views_test.moc"
