/*
 * Tests the DAC device model as the catalogue hands it out after a DAC part is selected. Channels
 * are set up with SetSignalInCodes, and then PrepareSignalInjection builds one code table per
 * listed channel. Before building, it shares the requested total rate among the sine channels and
 * rounds the write period to a multiple of 25 us. Results are read back with GetOutputs, or played
 * one code at a time with GetNextCode. The tests cover the initial values, sine tables, rate
 * sharing and rounding, refused preparations that must keep the previous tables, and channels that
 * lie beyond the part.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"
#include "tests/support/log_capture.h"

namespace {

using qvtr::test::LogCapture;

using qvtr::DevModel_dac;
using Codes = std::vector<int32_t>;

// A DAC model as the catalogue hands it out for a part.
class DacModel : public testing::Test {
protected:
    // Keeps the active model in model_, so the returned reference stays valid until the next
    // selection of another family. Selecting a part of the same family again keeps the same model,
    // which the loop in PeriodBetweenWritesIsOneTheBoardTimesAndGivesTheTotalRate relies on.
    DevModel_dac& Select(const char* part) {
        EXPECT_EQ(catalogue_.SelectPartNo(part), qvtr::API_OK);
        model_ = catalogue_.GetActiveModel();
        auto* dac = dynamic_cast<DevModel_dac*>(model_.get());
        EXPECT_NE(dac, nullptr);
        return *dac;
    }

    static Codes Outputs(DevModel_dac& dac, uint32_t channel) {
        const int32_t* codes = nullptr;
        // Starts at -1 so that a channel with no table, or a call that writes nothing, yields an
        // empty vector.
        int32_t count = -1;
        EXPECT_EQ(dac.GetOutputs(channel, codes, count), qvtr::API_OK);
        return count > 0 ? Codes(codes, codes + count) : Codes{};
    }

    // Each GetNextCode call advances that channel's playback position, so the codes come out in
    // order and wrap at the end of the table.
    static Codes Play(DevModel_dac& dac, uint32_t channel, size_t n) {
        Codes out;
        for (size_t i = 0; i < n; ++i) out.push_back(dac.GetNextCode(channel));
        return out;
    }

    qvtr::DeviceManager catalogue_;
    std::shared_ptr<qvtr::DeviceModel> model_;
};

TEST_F(DacModel, ConstructionValues) {
    DevModel_dac& dac = Select("TQV6KMB28");
    // Before any preparation the model plays one channel, channel 0, at 1000 samples per second
    // with one write every 1000 us. Every channel starts as DC.
    EXPECT_EQ(dac.GetSampleRate(), 1000);
    EXPECT_EQ(dac.GetTimedSamplePeriodUs(), 1000u);
    EXPECT_EQ(dac.GetActiveChannels(), std::vector<uint32_t>{0});
    EXPECT_EQ(dac.GetChannelRate(), 1000);
    EXPECT_EQ(dac.GetSineChannelCount(), 1);
    EXPECT_EQ(dac.GetSignalType(7), qvtr::SIGNAL_DC);
    double exact;
    int32_t ksps;
    // DAC models have no rate codes, so the rate-code interface is refused. IsSampleRateSupported
    // accepts even an arbitrary pair such as 3 and 123456.
    EXPECT_EQ(dac.GetKspsSampleRateExact(exact), qvtr::API_ERR_NOT_SUPPORTED);
    EXPECT_EQ(dac.GetKspsSampleRate(ksps), qvtr::API_ERR_NOT_SUPPORTED);
    EXPECT_EQ(dac.SetQvtrSampleRate(1), qvtr::API_ERR_NOT_SUPPORTED);
    EXPECT_TRUE(dac.IsSampleRateSupported(3, 123456));
}

TEST_F(DacModel, OneSineChannelOfTenCodes) {
    DevModel_dac& dac = Select("TQV6KVB21");
    dac.SetSignalInCodes(0, qvtr::SIGNAL_SINE, 100, 4095, 0, 0);  // ends in either order
    const uint32_t channels[] = {0};
    uint32_t total = 0;
    ASSERT_EQ(dac.PrepareSignalInjection(channels, 1, 1000, total), qvtr::API_OK);
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(dac.GetChannelRate(), 1000);
    EXPECT_EQ(dac.GetTimedSamplePeriodUs(), 1000u);
    // At 1000 samples per second a 100 Hz sine takes 10 codes per period. The codes match 2047.5 +
    // 2047.5·sin(2πk/10), rounded. For k = 1 this gives about 3251, and for k = 7 about 100, so
    // the extremes 0 and 4095 are never reached.
    const Codes expected = {2048, 3251, 3995, 3995, 3251, 2048, 844, 100, 100, 844};
    EXPECT_EQ(Outputs(dac, 0), expected);

    // The playback wraps after its last code and restarts after ResetPlayback.
    Codes played = Play(dac, 0, 12);
    EXPECT_EQ(Codes(played.begin(), played.begin() + 10), expected);
    EXPECT_EQ(played[10], 2048);
    EXPECT_EQ(played[11], 3251);
    dac.ResetPlayback();
    EXPECT_EQ(dac.GetNextCode(0), 2048);
}

TEST_F(DacModel, FrequencyThatDoesNotDivideTheRatePlaysWholePeriods) {
    DevModel_dac& dac = Select("TQV6KVB21");
    dac.SetSignalInCodes(0, qvtr::SIGNAL_SINE, 3, 0, 4095, 0);
    const uint32_t channels[] = {0};
    uint32_t total = 0;
    ASSERT_EQ(dac.PrepareSignalInjection(channels, 1, 1000, total), qvtr::API_OK);
    // 1000 / 3 leaves 333 whole codes.
    EXPECT_EQ(Outputs(dac, 0).size(), 333u);
    Codes round = Play(dac, 0, 3001);
    EXPECT_EQ(round[0], 2048);
    EXPECT_EQ(round[3000], 2048);  // 3000 codes hold exactly three periods
    // Playback does not simply restart the 333 codes at index 333; the midpoint returns only after
    // 3000 codes, which is three whole periods.
    EXPECT_NE(round[333], 2048);
}

TEST_F(DacModel, RateIsSharedByTheSineChannelsAndCapped) {
    DevModel_dac& dac = Select("TQV6KMB24");
    dac.SetSignalInCodes(0, qvtr::SIGNAL_SINE, 10, 0, 1023, 0);
    dac.SetSignalInCodes(2, qvtr::SIGNAL_SINE, 20, 100, 200, 0);
    dac.SetSignalInCodes(3, qvtr::SIGNAL_DC, 1, 0, 0, 700);
    const uint32_t channels[] = {2, 3, 0};
    uint32_t total = 0;
    LogCapture log;
    // The part has four channels, two of them sine. The DC channel does not take a share of the
    // rate, so 4000 total gives 2000 per sine channel. The requested 5000 comes down to that 4000.
    ASSERT_EQ(dac.PrepareSignalInjection(channels, 3, 5000, total), qvtr::API_OK);
    EXPECT_EQ(log.Take(), "");  // 500 us needs no rounding
    EXPECT_EQ(total, 4000u);
    EXPECT_EQ(dac.GetChannelRate(), 2000);
    EXPECT_EQ(dac.GetSineChannelCount(), 2);
    EXPECT_EQ(dac.GetSampleRate(), 4000);
    EXPECT_EQ(dac.GetTimedSamplePeriodUs(), 250u);
    // The active list keeps the order in which it was passed, not channel order.
    EXPECT_EQ(dac.GetActiveChannels(), (std::vector<uint32_t>{2, 3, 0}));
    // 2000 / 10 Hz gives 200 codes and 2000 / 20 Hz gives 100. The DC channel gets a single code,
    // and channel 1, not listed, gets none.
    EXPECT_EQ(Outputs(dac, 0).size(), 200u);
    EXPECT_EQ(Outputs(dac, 2).size(), 100u);
    EXPECT_EQ(Outputs(dac, 3), Codes{700});
    EXPECT_EQ(Play(dac, 3, 3), (Codes{700, 700, 700}));
    EXPECT_TRUE(Outputs(dac, 1).empty());
}

TEST_F(DacModel, RequestedRateIsQuantisedThroughThePeriod) {
    DevModel_dac& dac = Select("TQV6KVB21");
    dac.SetSignalInCodes(0, qvtr::SIGNAL_SINE, 1, 0, 255, 0);
    const uint32_t channels[] = {0};
    uint32_t total = 0;
    LogCapture log;
    ASSERT_EQ(dac.PrepareSignalInjection(channels, 1, 3000, total), qvtr::API_OK);
    EXPECT_NE(log.Take().find("Sample period should be a multiple of 25us. Using 325us instead of 333us"),
              std::string::npos);
    // 1e6 / 3000 is 333 us, which is rounded down to 325 us; 1e6 / 325 is 3076.9, so 3076 samples
    // per second.
    EXPECT_EQ(total, 3076u);
    EXPECT_EQ(dac.GetChannelRate(), 3076);
}

// The board clocks one write per period, the sine channels in turn, and times only whole
// multiples of 25 us: the period between two writes must be one, and the total rate the one it
// plays, so that a sine plays at its frequency (within the whole samples per second of a channel).
TEST_F(DacModel, PeriodBetweenWritesIsOneTheBoardTimesAndGivesTheTotalRate) {
    struct Case {
        uint32_t sines;
        uint32_t requested;
        uint32_t total;
        uint32_t periodUs;
    };
    // Example: with 3 sines at 1000, the period is 1000 us and the channel rate is 1000 / 3 = 333,
    // so the total becomes 999. With 4 sines at 1024, 976 us rounds to 975 us, giving 1025 per
    // second, 256 per channel and a total of 1024.
    for (const Case& c : {Case{1, 1000, 1000, 1000}, Case{4, 1000, 1000, 1000}, Case{2, 5000, 4000, 250},
                          Case{4, 3000, 3076, 325}, Case{3, 1000, 999, 1000}, Case{4, 1024, 1024, 975},
                          Case{8, 1000, 1000, 1000}, Case{7, 1000, 994, 1000}, Case{1, 3000, 3076, 325}}) {
        SCOPED_TRACE(testing::Message() << c.sines << " sine channels at " << c.requested);
        // Selecting the same part again keeps the model, but each case sets its own sine channels
        // and passes only those.
        DevModel_dac& dac = Select("TQV6KMB28");
        std::vector<uint32_t> channels;
        for (uint32_t k = 0; k < c.sines; ++k) {
            channels.push_back(k);
            dac.SetSignalInCodes(k, qvtr::SIGNAL_SINE, 1, 0, 255, 0);
        }
        uint32_t total = 0;
        ASSERT_EQ(dac.PrepareSignalInjection(channels.data(), c.sines, c.requested, total), qvtr::API_OK);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(dac.GetSampleRate(), static_cast<int32_t>(c.total));
        EXPECT_EQ(dac.GetChannelRate(), static_cast<int32_t>(c.total / c.sines));
        EXPECT_EQ(dac.GetTimedSamplePeriodUs(), c.periodUs);
        EXPECT_EQ(dac.GetTimedSamplePeriodUs() % 25, 0u);
        // Played at that period, every channel is within one sample per second of its rate.
        const double playedPerChannel = 1e6 / dac.GetTimedSamplePeriodUs() / c.sines;
        EXPECT_GE(playedPerChannel, dac.GetChannelRate());
        EXPECT_LT(playedPerChannel, dac.GetChannelRate() + 1);
    }
}

TEST_F(DacModel, ListWithoutSineChannelsUsesTheWholeRate) {
    DevModel_dac& dac = Select("TQV6KVB22");
    dac.SetSignalInCodes(1, qvtr::SIGNAL_DC, 1, 0, 0, 5);
    const uint32_t channels[] = {1};
    uint32_t total = 0;
    ASSERT_EQ(dac.PrepareSignalInjection(channels, 1, 2000, total), qvtr::API_OK);
    EXPECT_EQ(total, 2000u);
    EXPECT_EQ(dac.GetSineChannelCount(), 0);
    EXPECT_EQ(dac.GetSampleRate(), 2000);
    // A DC channel returns its constant on every call. A channel without a table returns -1.
    EXPECT_EQ(dac.GetNextCode(1), 5);
    EXPECT_EQ(dac.GetNextCode(0), -1);  // not prepared
}

// A refused preparation leaves the one before it playable as it was.
TEST_F(DacModel, RefusalsKeepThePreviousPreparation) {
    DevModel_dac& dac = Select("TQV6KMB22");
    dac.SetSignalInCodes(0, qvtr::SIGNAL_SINE, 100, 0, 4095, 0);
    dac.SetSignalInCodes(1, qvtr::SIGNAL_SINE, 50, 0, 4095, 0);
    const uint32_t good[] = {0};
    uint32_t total = 0;
    ASSERT_EQ(dac.PrepareSignalInjection(good, 1, 1000, total), qvtr::API_OK);
    const Codes prepared = Outputs(dac, 0);
    ASSERT_EQ(prepared.size(), 10u);

    struct Row {
        const char* what;
        std::vector<uint32_t> channels;
        uint32_t rate;
        int32_t status;
        // 7 is a sentinel: rows that are refused before any rate is worked out must leave it
        // untouched.
        uint32_t total;  // written for API_ERR_ALGORITHM only
    };
    // Each row is refused. Rows with INVALID_INPUT are rejected before any rate is worked out; the
    // ALGORITHM row passes those checks and fails only when it turns out that a sine frequency
    // cannot be played at the channel rate.
    const Row rows[] = {
        {"rate 0", {0}, 0, qvtr::API_ERR_INVALID_INPUT, 7},
        {"rate below the sine count", {0, 1}, 1, qvtr::API_ERR_INVALID_INPUT, 7},
        {"channel beyond the part", {0, 2}, 1000, qvtr::API_ERR_INVALID_INPUT, 7},
        {"channel twice", {0, 0}, 1000, qvtr::API_ERR_INVALID_INPUT, 7},
        // One write every 6675 us, two channels in turn: 74 per channel.
        {"frequency above the channel rate", {1, 0}, 150, qvtr::API_ERR_ALGORITHM, 148},
    };
    for (const Row& row : rows) {
        // Resets the sentinel before each row, so a row that writes total cannot hide a later row
        // that should not.
        total = 7;
        EXPECT_EQ(dac.PrepareSignalInjection(row.channels.data(), static_cast<uint32_t>(row.channels.size()), row.rate,
                                             total),
                  row.status)
            << row.what;
        EXPECT_EQ(total, row.total) << row.what;
        // After every refusal, channel 0 still has its table, channel 1 still has none, and the
        // list, rate and sine count are those of the good preparation.
        EXPECT_EQ(Outputs(dac, 0), prepared) << row.what;
        EXPECT_TRUE(Outputs(dac, 1).empty()) << row.what;
        EXPECT_EQ(dac.GetActiveChannels(), std::vector<uint32_t>{0}) << row.what;
        EXPECT_EQ(dac.GetChannelRate(), 1000) << row.what;
        EXPECT_EQ(dac.GetSineChannelCount(), 1) << row.what;
    }

    // A sine of 0 Hz passes the input checks but fails when the tables are built. By then the
    // total of 1000 has already been written.
    dac.SetSignalInCodes(1, qvtr::SIGNAL_SINE, 0, 0, 4095, 0);
    const uint32_t withZero[] = {0, 1};
    EXPECT_EQ(dac.PrepareSignalInjection(withZero, 2, 1000, total), qvtr::API_ERR_ALGORITHM);
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(dac.PrepareSignalInjection(nullptr, 1, 1000, total), qvtr::API_ERR_INVALID_INPUT);
    EXPECT_EQ(Outputs(dac, 0), prepared);
    // Reading the tables with GetOutputs does not move playback, so the first code played is still
    // the first of the kept table.
    EXPECT_EQ(dac.GetNextCode(0), 2048);
}

TEST_F(DacModel, ChannelsBeyondThePartKeepTheirOwnEntry) {
    DevModel_dac& dac = Select("TQV6KVD21");
    dac.SetSignalInCodes(5, qvtr::SIGNAL_SINE, 7, 1, 2, 3);
    dac.SetSignalInCodes(0, qvtr::SIGNAL_SINE, 7, 1, 2, 3);
    // InitChannels resets only the part's own channels (this part has one) and returns how many it
    // reset. Channel 5 keeps its sine entry, but it cannot be listed for preparation.
    EXPECT_EQ(dac.InitChannels(), 1);
    EXPECT_EQ(dac.GetSignalType(0), qvtr::SIGNAL_DC);
    EXPECT_EQ(dac.GetSignalType(5), qvtr::SIGNAL_SINE);
    const uint32_t channels[] = {5};
    uint32_t total = 0;
    EXPECT_EQ(dac.PrepareSignalInjection(channels, 1, 1000, total), qvtr::API_ERR_INVALID_INPUT);
}

TEST_F(DacModel, VoltsSettingsAreStoredWithoutChangingCodes) {
    DevModel_dac& dac = Select("TQV6KVB21");
    dac.SetSignalInCodes(0, qvtr::SIGNAL_DC, 1, 0, 0, 42);
    // Volts and Vref settings are accepted and stored, but the prepared table still holds the code
    // set by SetSignalInCodes.
    EXPECT_EQ(dac.SetSignalInVolts(0, qvtr::SIGNAL_DC, 5, 1, 2), qvtr::API_OK);
    EXPECT_EQ(dac.SetChannelVref(0, 3), qvtr::API_OK);
    const uint32_t channels[] = {0};
    uint32_t total = 0;
    ASSERT_EQ(dac.PrepareSignalInjection(channels, 1, 1000, total), qvtr::API_OK);
    EXPECT_EQ(Outputs(dac, 0), Codes{42});
}

}  // namespace
