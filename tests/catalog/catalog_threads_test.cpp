/*
 * Runs catalogue objects from several threads at once and checks that nothing seen is torn or half
 * built. Readers take the active model and attributes while the main thread keeps switching parts.
 * A pump thread fills registers, metadata and rates while the test thread reads them. DAC playback
 * runs while the tables are prepared again. Threads only count problems in an atomic counter, and
 * the test checks it after they are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"

namespace {

// Number of selections in the first test and preparations in the third.
constexpr int kRounds = 300;

// Readers keep the model they took while a selector switches between families; a model must
// stay whole until its last reader lets go.
TEST(CatalogThreads, SelectionNeverPullsTheModelFromUnderAReader) {
    qvtr::DeviceManager catalogue;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            // Six bytes hold two samples of the widest sample word (three bytes for delta-sigma),
            // so two samples decode whichever family is active. Every byte is 0xFF, so the decode
            // has nothing to reject.
            const uint8_t raw[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            int32_t codes[2];
            while (!stop.load()) {
                // The model and the attributes are taken in separate calls and can come from
                // different selections. Each shared_ptr keeps its own object alive for this round,
                // whatever the selector does.
                std::shared_ptr<qvtr::DeviceModel> model = catalogue.GetActiveModel();
                std::shared_ptr<qvtr::DeviceAttr> attr = catalogue.GetActiveAttr();
                model->SetRawOpMode(5);
                (void)model->GetOpMode();
                (void)model->GetSampleRate();
                uint32_t ksps;
                (void)model->GetMetadataKsps(ksps);
                if (attr->DecodeSamples(raw, codes, 2) != qvtr::API_OK) bad.fetch_add(1);
                // Zero bytes per sample or a null part number would show attributes seen while
                // they were only partly set up.
                if (attr->GetBytesPerSample() == 0 || catalogue.GetActivePartNo() == nullptr) bad.fetch_add(1);
            }
        });
    }
    // Consecutive parts mostly belong to different families, so most selections replace the model
    // while readers hold the old one. The first step stays within the SAR family.
    const char* parts[] = {"TQS7430D-10", "TQS7410-05", "TQD824R", "TQV6KMB28", "TQV6KVD01", "TQD821R"};
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(catalogue.SelectPartNo(parts[i % std::size(parts)]), qvtr::API_OK);
    }
    stop.store(true);
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
}

// The request pump fills the register shadow and the metadata while callers read them.
TEST(CatalogThreads, PumpWritesWhileCallersRead) {
    qvtr::DeviceManager catalogue;
    std::shared_ptr<qvtr::DeviceModel> model = catalogue.GetActiveModel();
    std::thread pump([&] {
        for (uint32_t i = 0; i < 2000; ++i) {
            // The pump writes registers 0 to 15, metadata, rate codes 0 to 9 and slots 0 to 2
            // while the reader loop below reads the same fields.
            model->SetRegister(i % 16, i);
            qvtr::MetadataBlock block{};
            block[10] = 5;
            model->StoreMetadata(block);
            model->SetQvtrSampleRate(i % 10);
            model->SetActiveSlot(static_cast<uint8_t>(i % 3));
        }
    });
    uint32_t seen = 0;
    for (uint32_t i = 0; i < 2000; ++i) {
        uint32_t value = 0;
        // GetRegister reports whether the register has been written yet, so seen depends on how
        // far the pump has got.
        if (model->GetRegister(i % 16, value)) ++seen;
        (void)model->GetMetadataActiveModule();
        (void)model->GetSampleRate();
        (void)model->GetActiveSlot();
    }
    pump.join();
    // Reset clears the register shadow, so register 0 reads as unwritten afterwards.
    model->Reset();
    uint32_t value = 0;
    EXPECT_FALSE(model->GetRegister(0, value));
    EXPECT_LE(seen, 2000u);
}

// Playback on the pump thread while a caller prepares new tables.
TEST(CatalogThreads, PlaybackWhilePreparing) {
    qvtr::DeviceManager catalogue;
    ASSERT_EQ(catalogue.SelectPartNo("TQV6KMB22"), qvtr::API_OK);
    auto model = catalogue.GetActiveModel();
    auto* dac = dynamic_cast<qvtr::DevModel_dac*>(model.get());
    ASSERT_NE(dac, nullptr);
    // Channel 0 plays a full-scale sine and channel 1 a constant 9. Any code outside 0 to 4095
    // would come from a table read while it was being replaced.
    dac->SetSignalInCodes(0, qvtr::SIGNAL_SINE, 100, 0, 4095, 0);
    dac->SetSignalInCodes(1, qvtr::SIGNAL_DC, 1, 0, 0, 9);
    const uint32_t channels[] = {0, 1};
    uint32_t total = 0;
    ASSERT_EQ(dac->PrepareSignalInjection(channels, 2, 2000, total), qvtr::API_OK);

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread pump([&] {
        while (!stop.load()) {
            for (uint32_t c : dac->GetActiveChannels()) {
                int32_t code = dac->GetNextCode(c);
                if (code < 0 || code > 4095) bad.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        // The requested rate alternates between 1000 and 2000, so each preparation builds tables
        // of a different length from the ones being played.
        ASSERT_EQ(dac->PrepareSignalInjection(channels, 2, 1000u << (i % 2), total), qvtr::API_OK);
    }
    stop.store(true);
    pump.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
