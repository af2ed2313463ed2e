// The metrics card: rows and units of each analysis, values read from the metrics model, unit
// picks kept per analysis and metric, absent values, and the raw output's two colours and its
// fit in a narrow card.
#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>

#include "cards_fixture.h"
#include "gui/screens/analysis/metrics_card.h"
#include "gui/screens/controls/drop_down_custom_widget.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Builds the leading spaces the card puts before a value; their count differs from value to value,
// as the expected texts below show.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Linear search by shown name; -1 when no row has it.
int rowOf(const MetricsCard& card, const QString& name) {
    for (int row = 0; row < card.rowCount(); ++row) {
        if (card.nameText(row) == name) return row;
    }
    return -1;
}

// A null drop-down gives an empty list, as the loop condition checks it first, so a missing
// drop-down fails a compare instead of crashing.
QStringList itemsOf(const DropDownCustomWidget* dropDown) {
    QStringList items;
    for (int i = 0; dropDown && i < dropDown->count(); ++i) items.append(dropDown->itemText(i));
    return items;
}

// A failed QVERIFY here returns from this helper only. Sets the index and then emits textActivated
// by hand, the signal the card reacts to as if a user had picked.
void pick(DropDownCustomWidget* dropDown, const QString& text) {
    QVERIFY(dropDown);
    const int target = dropDown->findText(text);
    QVERIFY(target >= 0);
    dropDown->setCurrentIndex(target);
    emit dropDown->textActivated(text);
}

// The controller's card is selected first, then the card is built over the world's model,
// controller, device, colors and home page.
std::unique_ptr<MetricsCard> cardOf(MetricsWorld& w, Analysis analysis) {
    w.controller.selectCard(analysis);
    return std::make_unique<MetricsCard>(analysis, w.model, w.controller, w.device, w.colors, w.homePage);
}

}  // namespace

// Every test builds its own MetricsWorld, so unit picks kept in one controller do not carry
// between tests.
class MetricsCardTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAndUnitsPerAnalysis_data() {
        QTest::addColumn<int>("analysis");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("codes") << int(Analysis::codes) << QStringList{"Offset",       "Data Range",     "Maximum Code",
                                                                      "Minimum Code", "Calculated LSB", "Measurement"}
                               << QStringList{"LSB", "Codes", "", "", "uV", "V"};
        // HD2 to HD7 are six rows, one per value of hdn in fillTypicalResults.
        QTest::newRow("fft") << int(Analysis::fft)
                             << QStringList{"Offset",
                                            "Noise Floor",
                                            "Fundamental frequency",
                                            "Fundamental power",
                                            "SNR",
                                            "SINAD",
                                            "SFDR",
                                            "ENOB",
                                            "THD",
                                            "HD2",
                                            "HD3",
                                            "HD4",
                                            "HD5",
                                            "HD6",
                                            "HD7"}
                             << QStringList{"LSB", "dBFS/bin", "kHz", "dBFS", "dB",  "dB",  "dBc", "",
                                            "dBc", "dBc",      "dBc", "dBc",  "dBc", "dBc", "dBc"};
        QTest::newRow("inl") << int(Analysis::inl) << QStringList{"Offset",       "Data Range",  "Maximum Code",
                                                                  "Minimum Code", "Maximum INL", "Maximum DNL"}
                             << QStringList{"LSB", "Codes", "", "", "LSB", "LSB"};
        QTest::newRow("histogram") << int(Analysis::histogram)
                                   << QStringList{"Offset", "Data Range", "Maximum Code", "Minimum Code"}
                                   << QStringList{"LSB", "Codes", "", ""};
        QTest::newRow("byte") << int(Analysis::byte)
                              << QStringList{"Digital Output(raw)", "Code", "Calculated LSB",
                                             "Calculated Input Voltage"}
                              << QStringList{"", "", "uV", "V"};
    }
    // The count is compared first, so the loop never indexes past either list.
    void rowsAndUnitsPerAnalysis() {
        QFETCH(int, analysis);
        QFETCH(QStringList, names);
        QFETCH(QStringList, units);
        MetricsWorld w;
        auto card = cardOf(w, static_cast<Analysis>(analysis));
        QCOMPARE(card->rowCount(), names.size());
        for (int row = 0; row < card->rowCount(); ++row) {
            QCOMPARE(card->nameText(row), names[row]);
            QCOMPARE(card->unitText(row), units[row]);
        }
    }

    // One unit shows as text, several as a drop-down, none as nothing.
    void unitColumnForms() {
        MetricsWorld w;
        auto fft = cardOf(w, Analysis::fft);
        const int noise = rowOf(*fft, "Noise Floor");
        QCOMPARE(itemsOf(fft->unitDropDown(noise)), (QStringList{"dBFS/bin", "dBFS/Hz", "uVrms"}));
        // Unit drop-downs have a fixed size of 100 by 20.
        QCOMPARE(fft->unitDropDown(noise)->size(), QSize(100, 20));
        QCOMPARE(itemsOf(fft->unitDropDown(rowOf(*fft, "SNR"))), (QStringList{"dB", "dBFS"}));
        // THD has one unit, shown as text; ENOB has none, so neither gets a drop-down.
        QVERIFY(!fft->unitDropDown(rowOf(*fft, "THD")));
        QVERIFY(!fft->unitDropDown(rowOf(*fft, "ENOB")));
        auto inl = cardOf(w, Analysis::inl);
        QVERIFY(!inl->unitDropDown(rowOf(*inl, "Maximum INL")));
        QCOMPARE(inl->unitText(rowOf(*inl, "Maximum INL")), QStringLiteral("LSB"));
        QVERIFY(!inl->unitDropDown(rowOf(*inl, "Maximum Code")));
        QCOMPARE(inl->unitText(rowOf(*inl, "Maximum Code")), QString());
        // Data Range reads as Codes yet offers more than one unit, so it has a drop-down.
        QVERIFY(inl->unitDropDown(rowOf(*inl, "Data Range")));
    }

    void absentValuesShowNaN() {
        MetricsWorld w;
        auto card = cardOf(w, Analysis::codes);
        // codes is empty until set, so the code figures have nothing to show.
        QCOMPARE(card->valueText(rowOf(*card, "Maximum Code")), QStringLiteral("NaN"));
        QCOMPARE(card->valueText(rowOf(*card, "Minimum Code")), QStringLiteral("NaN"));
        QCOMPARE(card->valueText(rowOf(*card, "Data Range")), QStringLiteral("NaN"));
        // Offset is not NaN with no codes: it shows zero with seven decimals.
        QCOMPARE(card->valueText(rowOf(*card, "Offset")), blanks(2) + "0.0000000");
        // The codes arrive: the next refresh shows them.
        w.codes = {1000, 2234, 1500, 1502};
        // The card keeps no copy; refresh reads the new codes through the model.
        card->refresh();
        QCOMPARE(card->valueText(rowOf(*card, "Maximum Code")), blanks(12) + "2234");
        QCOMPARE(card->valueText(rowOf(*card, "Data Range")), blanks(12) + "1234");
    }

    void unitPickConvertsAndIsKeptPerAnalysis() {
        MetricsWorld w;
        w.fillTypicalResults();
        auto fft = cardOf(w, Analysis::fft);
        const int snr = rowOf(*fft, "SNR");
        QCOMPARE(fft->valueText(snr), blanks(10) + "70.12");
        // mainPanelCounter is the home page's repaint count; one pick must add exactly one.
        const int repaints = w.homePage.mainPanelCounter;
        pick(fft->unitDropDown(snr), "dBFS");
        QCOMPARE(w.homePage.mainPanelCounter, repaints + 1);
        fft->refresh();
        // In dBFS the value drops the fundamental power: 70.1234 − (−1.5) = 71.6234, shown as
        // 71.62.
        QCOMPARE(fft->valueText(snr), blanks(10) + "71.62");
        QCOMPARE(fft->unitText(snr), QStringLiteral("dBFS"));
        pick(fft->unitDropDown(rowOf(*fft, "HD2")), "dBFS");
        fft->refresh();
        // HD2 goes the other way: −90 dBc + (−1.5) = −91.5 dBFS.
        QCOMPARE(fft->valueText(rowOf(*fft, "HD2")), blanks(8) + "-91.50");

        // "uV" for the offset of the codes card leaves the spectral card's offset in LSB.
        auto codes = cardOf(w, Analysis::codes);
        pick(codes->unitDropDown(rowOf(*codes, "Offset")), "uV");
        codes->refresh();
        QCOMPARE(codes->unitText(rowOf(*codes, "Offset")), QStringLiteral("uV"));
        // The FFT card is selected again before its refresh, since the codes card took the
        // selection.
        w.controller.selectCard(Analysis::fft);
        fft->refresh();
        QCOMPARE(fft->unitText(rowOf(*fft, "Offset")), QStringLiteral("LSB"));
        // The spectral offset stays -0.25 in LSB with seven decimals and no leading spaces.
        QCOMPARE(fft->valueText(rowOf(*fft, "Offset")), blanks(0) + "-0.2500000");
        // A card made afresh shows the picks kept so far.
        auto again = cardOf(w, Analysis::fft);
        QCOMPARE(again->unitText(snr), QStringLiteral("dBFS"));
        // A pick without a value selects no unit; a name without a metric changes nothing shown.
        fft->changeUnit(QStringLiteral("SNR"), std::nullopt);
        QCOMPARE(w.controller.unitOf(Analysis::fft, Model::snr), std::string());
        // An unknown name maps to Model::unknown, where the unit is stored without changing any
        // row.
        fft->changeUnit(QStringLiteral("No such metric"), QStringLiteral("dB"));
        QCOMPARE(w.controller.unitOf(Analysis::fft, Model::unknown), std::string("dB"));
        fft->refresh();
        // With the stored unit empty, the SNR drop-down shows no value after a refresh.
        QVERIFY(!fft->unitDropDown(snr)->value().has_value());
    }

    void rawOutputShowsTheBitsBeyondTheResolutionApart_data() {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("within");
        QTest::addColumn<QString>("beyond");
        // Bytes 0xFF 0xFE give 16 bits; a 12-bit part shows the first 12 and sets the last four,
        // 1110, apart.
        QTest::newRow("12-bit in two bytes") << 12 << "111111111111"
                                             << "1110";
        QTest::newRow("16-bit") << 16 << "1111111111111110"
                                << "";
        // An 18-bit part has only 16 bits of text, so all of it is within and nothing is beyond.
        QTest::newRow("longer than the text") << 18 << "1111111111111110"
                                              << "";
    }
    void rawOutputShowsTheBitsBeyondTheResolutionApart() {
        QFETCH(int, resolution);
        QFETCH(QString, within);
        QFETCH(QString, beyond);
        MetricsWorld w;
        w.device.info.resolution = resolution;
        w.bytes = {0xFF, 0xFE};
        auto card = cardOf(w, Analysis::byte);
        // Shown, since isVisible is false for every widget of a window that is not shown.
        w.shown.show(card.get());
        const int raw = rowOf(*card, "Digital Output(raw)");
        QCOMPARE(card->valueLabel(raw)->text(), within);
        QCOMPARE(card->extraBitsLabel(raw)->text(), beyond);
        // The beyond label stays visible even when its text is empty.
        QVERIFY(card->extraBitsLabel(raw)->isVisible());
        QCOMPARE(card->valueLabel(raw)->palette().color(QPalette::WindowText), QColor::fromRgba(w.colors.textColor));
        QCOMPARE(card->extraBitsLabel(raw)->palette().color(QPalette::WindowText), QColor::fromRgba(argb::blueGrey));
        // Other rows have no second part.
        QVERIFY(!card->extraBitsLabel(rowOf(*card, "Code"))->isVisible());
    }

    // A 24-bit sample's raw output stays inside the card: in the card's own font where there is
    // the room, in a smaller one on a narrow card, never behind a horizontal scroll bar; a card
    // that grows again takes its own font back.
    void rawOutputOfAWidePartFitsTheCard_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("the left column's width") << 450 << false;
        QTest::newRow("a narrow card") << 340 << true;
    }
    void rawOutputOfAWidePartFitsTheCard() {
        QFETCH(int, width);
        QFETCH(bool, smaller);
        MetricsWorld w;
        w.device.info.resolution = 24;
        // Three bytes, 24 bits: a 1, 22 zeros and a 1.
        w.bytes = {0x80, 0x00, 0x01};
        auto card = cardOf(w, Analysis::byte);
        QVERIFY(w.shown.show(card.get(), QSize(width, 400)));
        QTest::qWait(50);  // the scroll bars follow the layout from the event loop
        const int raw = rowOf(*card, "Digital Output(raw)");
        QCOMPARE(card->valueText(raw), QStringLiteral("100000000000000000000001"));
        QLabel* value = card->valueLabel(raw);
        QVERIFY(!card->horizontalScrollBar()->isVisible());
        // Maps the label's origin into the viewport and checks that its whole rectangle lies
        // inside.
        const QRect inViewport(value->mapTo(card->viewport(), QPoint(0, 0)), value->size());
        QVERIFY(card->viewport()->rect().contains(inViewport));
        // A width under the size hint would mean the text is cut.
        QVERIFY(value->width() >= value->sizeHint().width());
        QCOMPARE(value->font().pointSizeF() < card->font().pointSizeF(), smaller);
        QCOMPARE(card->extraBitsLabel(raw)->font(), value->font());

        // Growing the window to 600 must give the label the card's font back, with still no scroll
        // bar.
        w.shown.window.resize(600, 400);
        QTest::qWait(50);
        QCOMPARE(value->font().pointSizeF(), card->font().pointSizeF());
        QVERIFY(!card->horizontalScrollBar()->isVisible());
    }

    // A screen reader reads the value itself, labelled by the metric's name, with the unit.
    void valuesAreReadWithTheirNameAndUnit() {
        MetricsWorld w;
        w.fillTypicalResults();
        auto fft = cardOf(w, Analysis::fft);
        w.shown.show(fft.get());
        const int snr = rowOf(*fft, "SNR");
        // The accessible interface of the value label itself, not the row.
        QAccessibleInterface* value = QAccessible::queryAccessibleInterface(fft->valueLabel(snr));
        QVERIFY(value);
        QCOMPARE(value->text(QAccessible::Name), fft->valueText(snr));
        QCOMPARE(value->text(QAccessible::Description), QStringLiteral("SNR in dB"));
        const auto labels = value->relations(QAccessible::Label);
        // Exactly one label relation, that of the name label.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("SNR"));
        // The description follows the unit picked; a metric without a unit is read by its name.
        pick(fft->unitDropDown(snr), "dBFS");
        fft->refresh();
        QCOMPARE(value->text(QAccessible::Name), fft->valueText(snr));
        QCOMPARE(value->text(QAccessible::Description), QStringLiteral("SNR in dBFS"));
        // ENOB has no unit, so its description is the name alone.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(fft->valueLabel(rowOf(*fft, "ENOB")))->text(QAccessible::Description),
            QStringLiteral("ENOB"));
        // The unit drop-down is named by its unit on Linux: the description says whose it is.
        QAccessibleInterface* unit = QAccessible::queryAccessibleInterface(fft->unitDropDown(snr));
        QCOMPARE(unit->text(QAccessible::Description), QStringLiteral("Unit of SNR"));
        QCOMPARE(unit->text(QAccessible::Value), QStringLiteral("dBFS"));
    }

    // The first QLabel among the card's children, or null when there is none, which the QVERIFY
    // catches.
    void rowsAreThirtyTwoPixelsHigh() {
        MetricsWorld w;
        auto card = cardOf(w, Analysis::inl);
        w.shown.show(card.get());
        auto* first = card->findChildren<QLabel*>().value(0);
        QVERIFY(first);
        QCOMPARE(first->height(), MetricsCard::kRowHeight);
        // The INL card's Offset drop-down also carries an accessible name of the metric's name and
        // the word unit.
        QCOMPARE(card->unitDropDown(rowOf(*card, "Offset"))->accessibleName(), QStringLiteral("Offset unit"));
    }
};

// Creates the QApplication the cards and the accessibility queries need.
QTEST_MAIN(MetricsCardTest)
#include "metrics_card_test.moc"
