/*
 * Checks the catalogue's device models. It covers how a 74x0 model stores operation modes,
 * metadata blocks and a register shadow, and how the catalogue's active model derives sample rates
 * from a rate code and the selected part. It also covers how the 82xx model turns clock,
 * oversampling ratio and auto-zero into a sample period rounded to 25 µs. Block builds the raw
 * metadata the models parse, and LogCapture checks which roundings log a warning. The last test
 * checks what MigrateFrom carries from one model to another, and each test builds its own model or
 * calls Reset first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "dal/core/catalog/dev_model_74x0.h"
#include "dal/core/catalog/dev_model_ds.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/catalog/period_quantum.h"
#include "dal/core/status/api_error_code.h"
#include "tests/support/log_capture.h"

namespace {

using qvtr::test::LogCapture;

using qvtr::DevModel_74x0;
using qvtr::DevModel_82xx;

// Builds a metadata block with the module byte at offset 10 and the rate little-endian in bytes 12
// to 15; for 1000000 (0x000F4240) those bytes are 0x40, 0x42, 0x0F, 0x00, and every other byte
// stays zero.
qvtr::MetadataBlock Block(uint8_t module, uint32_t rate) {
    qvtr::MetadataBlock block{};
    block[10] = module;
    for (int i = 0; i < 4; ++i) block[12 + i] = static_cast<uint8_t>(rate >> (8 * i));
    return block;
}

TEST(DeviceModel, RawOperationModeAndItsMeaning) {
    DevModel_74x0 model;
    // Pairs of raw code and the mode GetOpMode reports: 1, 5 and 3 map to 1, 2 and 3, while 2, 0
    // and 0x61 all read as 0.
    const std::pair<uint32_t, int32_t> cases[] = {{1, 1}, {5, 2}, {3, 3}, {2, 0}, {0, 0}, {0x61, 0}};
    for (auto [raw, mode] : cases) {
        model.SetRawOpMode(raw);
        EXPECT_EQ(model.GetOpMode(), mode) << raw;
    }
    model.SetRawOpMode(5);
    model.SetRawOpMode(0x61);  // the switching mode leaves the last real one
    EXPECT_EQ(model.GetRawOpMode(), 5u);
    EXPECT_EQ(model.GetOpMode(), 2);
}

// What a board reports: a board left in the temporary mode, the generic SPI bridges' resting
// state between shots, reads as generic SPI while no mode is known and keeps a known one.
TEST(DeviceModel, ReportedOperationMode) {
    // Each row holds the raw mode set first, the mode the board then reports, and the raw mode
    // expected afterwards.
    struct Row {
        uint32_t known;
        uint32_t reported;
        uint32_t stored;
    };
    // Only a reported 0x61 depends on what was known: with nothing known (0) it stores 3, and with
    // 3, 5 or 1 known it keeps that; any other report, such as 5, 1 or 0, replaces the stored
    // mode.
    const Row rows[] = {{0, 0x61, 3}, {3, 0x61, 3}, {5, 0x61, 5}, {1, 0x61, 1}, {0, 5, 5}, {3, 1, 1}, {5, 0, 0}};
    for (const Row& row : rows) {
        // A fresh model per row, so one row's stored mode cannot leak into the next.
        DevModel_74x0 model;
        model.SetRawOpMode(row.known);
        model.SetReportedOpMode(row.reported);
        EXPECT_EQ(model.GetRawOpMode(), row.stored) << row.known << " then " << row.reported;
    }
}

TEST(DeviceModel, MetadataRate) {
    DevModel_74x0 model;
    // Pre-set to 99 so the test can see that a failed read still writes 0 into the output.
    uint32_t ksps = 99;
    EXPECT_EQ(model.GetMetadataKsps(ksps), qvtr::API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(ksps, 0u);
    EXPECT_EQ(model.GetMetadataActiveModule(), 0);

    struct Row {
        uint8_t module;
        int32_t status;
        uint32_t ksps;
    };
    // Module bytes 5 and 1 yield the rate, 3 is refused as an invalid request, and 0 and 2 have no
    // data; every failing case zeroes the output, and the active module is reported whatever the
    // status.
    const Row rows[] = {{5, qvtr::API_OK, 1000},
                        {1, qvtr::API_OK, 1000},
                        {3, qvtr::API_ERR_INVALID_REQUEST, 0},
                        {0, qvtr::API_ERR_DATA_NOT_AVAILABLE, 0},
                        {2, qvtr::API_ERR_DATA_NOT_AVAILABLE, 0}};
    for (const Row& row : rows) {
        // Storing a block replaces the previous one; every row carries 1000000 samples per second,
        // so a success reads 1000 ksps.
        model.StoreMetadata(Block(row.module, 1000000));
        ksps = 99;
        EXPECT_EQ(model.GetMetadataKsps(ksps), row.status) << int(row.module);
        EXPECT_EQ(ksps, row.ksps) << int(row.module);
        EXPECT_EQ(model.GetMetadataActiveModule(), row.module);
    }
    // The conversion to ksps truncates: 124999 / 1000 gives 124, not 125.
    model.StoreMetadata(Block(5, 124999));
    model.GetMetadataKsps(ksps);
    EXPECT_EQ(ksps, 124u);

    model.ClearMetadata();
    qvtr::MetadataBlock copy;
    // Filled with ones so that the zeroing of the copy on a cleared model is visible.
    copy.fill(1);
    EXPECT_FALSE(model.GetMetadata(copy));
    EXPECT_EQ(copy, qvtr::MetadataBlock{});
}

TEST(DeviceModel, ResetClearsStateMetadataAndRegisterShadow) {
    DevModel_74x0 model;
    model.SetRawOpMode(5);
    model.SetActiveSlot(2);
    model.SetMcuSimWaveform(4);
    model.StoreMetadata(Block(5, 50000));
    // Only addresses that were written are held in the shadow: 0x10 reads back, 0x11 reports
    // false.
    model.SetRegister(0x10, 0xABCD);
    uint32_t value = 0;
    ASSERT_TRUE(model.GetRegister(0x10, value));
    EXPECT_EQ(value, 0xABCDu);
    EXPECT_FALSE(model.GetRegister(0x11, value));

    // Reset must clear operation mode, slot, waveform, metadata and the register shadow together.
    model.Reset();
    EXPECT_EQ(model.GetRawOpMode(), 0u);
    EXPECT_EQ(model.GetActiveSlot(), 0);
    EXPECT_EQ(model.GetMcuSimWaveform(), 0);
    EXPECT_FALSE(model.IsMetadataValid());
    EXPECT_FALSE(model.GetRegister(0x10, value));
}

TEST(DevModel74x0, RatesFollowTheRateCode) {
    qvtr::DeviceManager catalogue;
    // A new catalogue starts its active model at rate code 0, where no rate is available and the
    // exact ksps output is set to 0.
    auto model = catalogue.GetActiveModel();
    double exact = -1;
    int32_t ksps = -1;
    EXPECT_EQ(model->GetSampleRate(), qvtr::API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(model->GetKspsSampleRateExact(exact), qvtr::API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(exact, 0.0);

    // Rate code 9 maps to 1000000 samples per second, giving 1000.0 exact and 1000 whole ksps; the
    // timed rate and period stay 0 for this model.
    EXPECT_EQ(model->SetQvtrSampleRate(9), qvtr::API_OK);
    EXPECT_EQ(model->GetSampleRate(), 1000000);
    EXPECT_EQ(model->GetKspsSampleRateExact(exact), qvtr::API_OK);
    EXPECT_EQ(exact, 1000.0);
    EXPECT_EQ(model->GetKspsSampleRate(ksps), qvtr::API_OK);
    EXPECT_EQ(ksps, 1000);
    EXPECT_EQ(model->GetTimedSampleRate(), 0u);
    EXPECT_EQ(model->GetTimedSamplePeriodUs(), 0u);

    // Reset returns the model to rate code 0, so every rate read fails again and writes 0 to its
    // output.
    model->Reset();
    EXPECT_EQ(model->GetQvtrSampleRate(), 0u);
    EXPECT_EQ(model->GetSampleRate(), qvtr::API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(model->GetKspsSampleRate(ksps), qvtr::API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(ksps, 0);
}

TEST(DevModel74x0, SupportedRatesDependOnModeAndPart) {
    qvtr::DeviceManager catalogue;
    auto model = catalogue.GetActiveModel();  // a "-10" part
    struct Row {
        int32_t mode;
        uint32_t sps;
        bool supported;
    };
    // On the -10 part, 125000 passes in mode 2 but not in mode 1, and 50000 passes in neither mode
    // 0 nor mode 3; 1000999 still passes in mode 2 while 150000 does not.
    const Row fast[] = {{1, 125000, false}, {2, 125000, true},  {0, 50000, false}, {3, 50000, false},
                        {1, 1000000, true}, {2, 150000, false}, {2, 1000999, true}};
    for (const Row& row : fast) {
        EXPECT_EQ(model->IsSampleRateSupported(row.mode, row.sps), row.supported) << row.mode << " " << row.sps;
    }
    // The pointer taken before the selection answers for the new part afterwards: on the -05 part,
    // 500000 passes in mode 2 and 800000 does not.
    ASSERT_EQ(catalogue.SelectPartNo("TQS7430D-05"), qvtr::API_OK);
    EXPECT_TRUE(model->IsSampleRateSupported(2, 500000));
    EXPECT_FALSE(model->IsSampleRateSupported(2, 800000));
}

TEST(DevModelDs, Defaults) {
    DevModel_82xx model;
    // Reset sets the defaults this test relies on: a 1000 µs period, clock 3300000, oversampling
    // ratio 256 and auto-zero off.
    model.Reset();
    double exact = 0;
    int32_t ksps = 0;
    EXPECT_EQ(model.GetTimedSamplePeriodUs(), 1000u);
    EXPECT_EQ(model.GetSampleRate(), 1000);
    EXPECT_EQ(model.GetTimedSampleRate(), 1000u);
    // 1000 samples per second gives 1 ksps from both reads, with a warning status from the
    // whole-number read.
    EXPECT_EQ(model.GetKspsSampleRate(ksps), qvtr::API_WARN_INACCURATE);
    EXPECT_EQ(ksps, 1);
    EXPECT_EQ(model.GetKspsSampleRateExact(exact), qvtr::API_OK);
    EXPECT_EQ(exact, 1.0);
    // This model refuses rate codes, and the code stays at 0.
    EXPECT_EQ(model.SetQvtrSampleRate(9), qvtr::API_ERR_NOT_SUPPORTED);
    EXPECT_EQ(model.GetQvtrSampleRate(), 0u);
    EXPECT_EQ(model.GetMaxSampleRate(), 1081u);  // 931 us quantised to 925 us
    // Doubling the clock halves the unrounded period: 931 µs becomes about 465, which rounds to
    // 475, and 1000000 / 475 gives 2105.
    EXPECT_EQ(1000000 / model.GetSamplePeriodForClock(6600000), 2105u);

    model.SetClock(6600000);
    model.SetOsr(32);
    model.SetAutoZero(1);
    // A zero period is refused and leaves the stored period at 1000 µs.
    ASSERT_EQ(model.SetSamplePeriodUs(0), qvtr::API_ERR_INVALID_INPUT);
    EXPECT_EQ(model.GetSamplePeriodUs(), 1000u);
    model.SetSamplePeriodUs(50);
    // Reset must undo the clock, oversampling, auto-zero and period changes made above.
    model.Reset();
    EXPECT_EQ(model.GetClock(), 3300000u);
    EXPECT_EQ(model.GetOsr(), 256u);
    EXPECT_EQ(model.GetAutoZero(), 0);
    EXPECT_EQ(model.GetSamplePeriodUs(), 1000u);
}

TEST(DevModelDs, ConversionCycles) {
    DevModel_82xx model;
    // Pairs of oversampling ratio and conversion cycles: 32, 256 and 512 give three cycles per
    // unit, 1024 gives two, 98304 adds 1024, and ratios not in the model's list, such as 100 or 0,
    // give 0.
    const std::pair<uint32_t, uint32_t> cases[] = {{32, 96},       {256, 768}, {512, 1536}, {1024, 2048},
                                                   {98304, 99328}, {100, 0},   {0, 0}};
    for (auto [osr, cycles] : cases) EXPECT_EQ(model.GetConversionCycles(osr), cycles) << osr;
}

TEST(PeriodQuantum, NearestMultipleOf25AtLeast25) {
    struct Row {
        uint32_t in, out;
    };
    // Each input maps to the nearest multiple of 25, never below 25: 12 and 37 go to 25 and 38 to
    // 50, and the top 32-bit value goes down to 4294967275 because the nearer 4294967300 does not
    // fit.
    const Row rows[] = {{0, 25},
                        {12, 25},
                        {13, 25},
                        {25, 25},
                        {37, 25},
                        {38, 50},
                        {333, 325},
                        {338, 350},
                        {931, 925},
                        {1000, 1000},
                        {4294967295u, 4294967275u}};
    // Captures warnings so that each row can check that only a changed period is logged.
    LogCapture log;
    for (const Row& row : rows) {
        EXPECT_EQ(qvtr::ApplyPeriodQuantum(row.in), row.out) << row.in;
        // Take empties the buffer, so each row sees only its own output.
        const std::string text = log.Take();
        if (row.in == row.out) {
            EXPECT_EQ(text, "") << row.in;
        } else {
            // The warning names both the rounded and the requested period, e.g. "Using 925us
            // instead of 931us".
            EXPECT_NE(text.find("WARN: Sample period should be a multiple of 25us. Using " + std::to_string(row.out) +
                                "us instead of " + std::to_string(row.in) + "us\n"),
                      std::string::npos)
                << text;
        }
    }
}

TEST(DevModelDs, PeriodForClockAndOversampling) {
    DevModel_82xx model;
    model.Reset();
    struct Row {
        uint32_t osr;
        uint8_t autoZero;
        uint32_t clock;
        uint32_t period;
        bool warned;
    };
    // The unrounded values in the notes equal four times the conversion cycles divided by the
    // clock in MHz: 2048 cycles at 4.096 MHz give exactly 2000 µs, so only that row logs nothing,
    // while a zero clock or an unknown ratio falls back to 25 µs with a warning.
    const Row rows[] = {
        {32, 0, 3300000, 125, true},       // 116 us
        {100, 0, 3300000, 25, true},       // no such OSR
        {256, 0, 0, 25, true},             // no clock
        {256, 1, 3300000, 1850, true},     // auto-zero doubles: 1862 us
        {1024, 0, 4096000, 2000, false},   // exactly 2000 us
        {98304, 1, 1, 4294967275u, true},  // far beyond 32 bits: clamped
    };
    LogCapture log;
    for (const Row& row : rows) {
        model.SetOsr(row.osr);
        model.SetAutoZero(row.autoZero);
        EXPECT_EQ(model.GetSamplePeriodForClock(row.clock), row.period) << row.osr << " " << row.clock;
        EXPECT_EQ(log.Take().find("Sample period should be") != std::string::npos, row.warned) << row.osr;
    }
    model.SetOsr(32);
    model.SetAutoZero(0);
    // OSR 32 without auto-zero at the default clock gives 125 µs, so the maximum is 1000000 / 125
    // = 8000.
    EXPECT_EQ(model.GetMaxSampleRate(), 8000u);
    model.SetClock(0);
    // A zero clock gives the 25 µs floor, so the maximum becomes 40000, the limit checked for mode
    // 3; mode 0 accepts no rate at all.
    EXPECT_EQ(model.GetMaxSampleRate(), 40000u);
    EXPECT_TRUE(model.IsSampleRateSupported(3, 40000));
    EXPECT_FALSE(model.IsSampleRateSupported(3, 40001));
    EXPECT_FALSE(model.IsSampleRateSupported(0, 1));
}

TEST(DevModelDs, PeriodForRate) {
    DevModel_82xx model;
    model.Reset();
    struct Row {
        uint32_t rate, period, actual;
    };
    // The period is 1000000 / rate rounded to a multiple of 25, with 25 as the floor: 1100 gives
    // 909, stored as 900, which returns 1111; 30000 and 153600 both hit the floor and return
    // 40000.
    const Row rows[] = {{30000, 25, 40000}, {1000, 1000, 1000},  {1100, 900, 1111},
                        {15000, 75, 13333}, {153600, 25, 40000}, {1, 1000000, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(model.SetSamplePeriodForRate(row.rate), row.actual) << row.rate;
        EXPECT_EQ(model.GetSamplePeriodUs(), row.period) << row.rate;
        EXPECT_EQ(model.GetSampleRate(), static_cast<int32_t>(row.actual)) << row.rate;
    }
    // A zero rate returns 0, and the stored period still reads 1000000, as the previous row left
    // it.
    EXPECT_EQ(model.SetSamplePeriodForRate(0), 0u);
    EXPECT_EQ(model.GetSamplePeriodUs(), 1000000u);
}

TEST(DeviceModel, MigrateFromTakesOnlyTheOperationState) {
    DevModel_74x0 old;
    old.SetRawOpMode(5);
    old.SetActiveSlot(2);
    old.SetMcuSimWaveform(1);
    old.StoreMetadata(Block(5, 1000000));
    old.SetRegister(1, 1);

    DevModel_82xx model;
    // Changing the clock and storing metadata on the target shows that MigrateFrom resets them
    // rather than keeping them.
    model.SetClock(1);
    model.StoreMetadata(Block(5, 1000000));
    // Only operation mode, active slot and waveform come across; metadata, the register shadow and
    // the clock end as after a reset.
    model.MigrateFrom(&old);
    EXPECT_EQ(model.GetRawOpMode(), 5u);
    EXPECT_EQ(model.GetActiveSlot(), 2);
    EXPECT_EQ(model.GetMcuSimWaveform(), 1);
    EXPECT_FALSE(model.IsMetadataValid());
    EXPECT_EQ(model.GetClock(), 3300000u);
    uint32_t value;
    EXPECT_FALSE(model.GetRegister(1, value));

    // Migrating from nothing leaves the model reset, with raw mode 0.
    model.MigrateFrom(nullptr);
    EXPECT_EQ(model.GetRawOpMode(), 0u);
}

}  // namespace
