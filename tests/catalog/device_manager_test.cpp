/*
 * Tests how DeviceManager selects parts and keeps one active model with its attributes. A new
 * manager starts on the default SAR part. A refused selection changes nothing. Choosing a part of
 * the same family reuses the model and keeps its state. Choosing another family builds a model of
 * that family's type, carries only some of the operation state across and leaves the old model
 * usable to whoever still holds it. The tests also cover DAC channel resets, lookups that do not
 * touch the selection, the shared part-list buffer and CreateModelForFamily.
 */
#include <gtest/gtest.h>

#include "dal/core/catalog/dev_model_74x0.h"
#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/dev_model_ds.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"

namespace {

using qvtr::DeviceManager;

TEST(DeviceManager, StartsOnTheDefaultSarPart) {
    DeviceManager catalogue;
    EXPECT_STREQ(catalogue.GetActivePartNo(), "TQS7430D-10");
    EXPECT_EQ(catalogue.GetActiveFamilyId(), 0);
    EXPECT_EQ(catalogue.GetActiveTypeId(), 0);
    // The default part is entry 15 of the SAR family's table, which is also the model's attribute
    // index.
    EXPECT_EQ(catalogue.GetActivePartIndex(), 15);
    auto model = catalogue.GetActiveModel();
    ASSERT_NE(dynamic_cast<qvtr::DevModel_74x0*>(model.get()), nullptr);
    EXPECT_EQ(model->Attr().GetPartIndex(), 15);
    EXPECT_EQ(model->Attr().GetFamily(), DeviceManager::FindFamily("TQS74x0"));
    // The active attributes are the model's own object, not a copy.
    EXPECT_EQ(catalogue.GetActiveAttr().get(), &model->Attr());
}

TEST(DeviceManager, RefusedSelectionsChangeNothing) {
    DeviceManager catalogue;
    auto model = catalogue.GetActiveModel();
    model->SetRawOpMode(5);
    // Each of these is refused because it is not an exact, case-sensitive part number: a
    // lower-case name, a trailing space, a truncated number, an empty string, and a family name.
    for (const char* part : {"tqs7430d-10", "TQS7430D-10 ", "TQS7430D", "", "TQV6KXBX"}) {
        EXPECT_EQ(catalogue.SelectPartNo(part), qvtr::API_ERR_PART_NOT_SUPPORTED) << part;
    }
    // A null part number is reported as invalid input, not as an unsupported part.
    EXPECT_EQ(catalogue.SelectPartNo(nullptr), qvtr::API_ERR_INVALID_INPUT);
    EXPECT_STREQ(catalogue.GetActivePartNo(), "TQS7430D-10");
    EXPECT_EQ(catalogue.GetActiveModel(), model);
    EXPECT_EQ(model->Attr().GetPartIndex(), 15);
    // The raw operation mode set before the refusals is still there.
    EXPECT_EQ(model->GetRawOpMode(), 5u);
}

TEST(DeviceManager, SelectionInTheSameFamilyKeepsTheModelAndItsState) {
    DeviceManager catalogue;
    auto model = catalogue.GetActiveModel();
    model->SetRawOpMode(5);
    model->SetQvtrSampleRate(7);
    ASSERT_EQ(catalogue.SelectPartNo("TQS7410-05"), qvtr::API_OK);
    EXPECT_EQ(catalogue.GetActiveModel(), model);
    EXPECT_EQ(model->GetRawOpMode(), 5u);
    EXPECT_EQ(model->GetQvtrSampleRate(), 7u);
    // The model's attributes follow the new part: 12 bits and unsigned encoding, since it is not a
    // D variant.
    EXPECT_EQ(model->Attr().GetBitResolution(), 12);
    EXPECT_EQ(model->Attr().GetEncodingScheme(), 0);
    EXPECT_STREQ(catalogue.GetActivePartNo(), "TQS7410-05");
    EXPECT_EQ(catalogue.GetActivePartIndex(), 0);
}

TEST(DeviceManager, SelectionInAnotherFamilyMigratesTheOperationState) {
    DeviceManager catalogue;
    auto sar = catalogue.GetActiveModel();
    sar->SetRawOpMode(5);
    sar->SetActiveSlot(2);
    sar->SetMcuSimWaveform(3);
    sar->StoreMetadata(qvtr::MetadataBlock{});
    sar->SetRegister(4, 9);

    // Switching from SAR to delta-sigma replaces the model with a DevModel_82xx.
    ASSERT_EQ(catalogue.SelectPartNo("TQD824R"), qvtr::API_OK);
    auto model = catalogue.GetActiveModel();
    auto* ds = dynamic_cast<qvtr::DevModel_82xx*>(model.get());
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(catalogue.GetActiveTypeId(), 1);
    EXPECT_EQ(catalogue.GetActiveFamilyId(), 1);
    // The raw operation mode, slot and simulated waveform carry over to the new model. The stored
    // metadata and register 4 do not. The new model starts with its own clock, OSR and sample
    // period.
    EXPECT_EQ(ds->GetRawOpMode(), 5u);
    EXPECT_EQ(ds->GetActiveSlot(), 2);
    EXPECT_EQ(ds->GetMcuSimWaveform(), 3);
    EXPECT_FALSE(ds->IsMetadataValid());
    uint32_t value = 0;
    EXPECT_FALSE(ds->GetRegister(4, value));
    EXPECT_EQ(ds->GetClock(), 3300000u);
    EXPECT_EQ(ds->GetOsr(), 256u);
    EXPECT_EQ(ds->GetSamplePeriodUs(), 1000u);
    EXPECT_EQ(ds->Attr().GetNoChannels(), 8);

    // The old model stays usable by whoever still holds it.
    EXPECT_EQ(sar->GetRawOpMode(), 5u);
    EXPECT_EQ(sar->Attr().GetBitResolution(), 16);
}

TEST(DeviceManager, DacSelectionInitialisesOnlyThePartsChannels) {
    DeviceManager catalogue;
    ASSERT_EQ(catalogue.SelectPartNo("TQV6KVB24"), qvtr::API_OK);
    auto model = catalogue.GetActiveModel();
    auto* dac = dynamic_cast<qvtr::DevModel_6kxbx*>(model.get());
    ASSERT_NE(dac, nullptr);
    EXPECT_EQ(catalogue.GetActiveTypeId(), 2);
    // Signal type 0 is SIGNAL_SINE, as the check on channel 3 below shows. Channel 6 is beyond
    // this 4-channel part.
    for (uint32_t c : {0u, 3u, 6u}) dac->SetSignalInCodes(c, 0, 10, 0, 100, 0);
    uint32_t total = 0;
    const uint32_t channels[] = {3, 0};
    ASSERT_EQ(dac->PrepareSignalInjection(channels, 2, 1000, total), qvtr::API_OK);

    // Same family, fewer channels: the shared entries are reset, channel 3 leaves the list.
    ASSERT_EQ(catalogue.SelectPartNo("TQV6KVB22"), qvtr::API_OK);
    EXPECT_EQ(catalogue.GetActiveModel(), model);
    EXPECT_EQ(dac->GetSignalType(0), qvtr::SIGNAL_DC);
    EXPECT_EQ(dac->GetSignalType(3), qvtr::SIGNAL_SINE);  // beyond the part: left alone
    EXPECT_EQ(dac->GetActiveChannels(), std::vector<uint32_t>{0});

    // A 6KXDX part is family 3 and gets its own model type.
    ASSERT_EQ(catalogue.SelectPartNo("TQV6KMD21"), qvtr::API_OK);
    EXPECT_NE(dynamic_cast<qvtr::DevModel_6kxdx*>(catalogue.GetActiveModel().get()), nullptr);
    EXPECT_EQ(catalogue.GetActiveFamilyId(), 3);
}

TEST(DeviceManager, PartLookupLeavesTheSelectionAlone) {
    DeviceManager catalogue;
    auto model = catalogue.GetActiveModel();
    // FindPartAttr builds a separate attribute object, so the lookup leaves the active part and
    // model unchanged.
    auto attr = DeviceManager::FindPartAttr("TQD821R");
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->GetNoChannels(), 2);
    EXPECT_STREQ(catalogue.GetActivePartNo(), "TQS7430D-10");
    EXPECT_EQ(catalogue.GetActiveModel(), model);
}

TEST(DeviceManager, FamilyPartListIsOverwrittenByTheNextQuery) {
    DeviceManager catalogue;
    auto first = catalogue.GetSupportedPartNo("TQD82xR");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_STREQ(first[2], "TQD824R");
    auto second = catalogue.GetSupportedPartNo("TQV6KXDX");
    ASSERT_EQ(second.size(), 12u);
    // Both results view the same buffer inside the manager, so after the second query the first
    // result shows the 6KXDX list. A caller must copy a list before it queries again.
    EXPECT_EQ(first.data(), second.data());
    EXPECT_STREQ(second[0], "TQV6KVD01");
    EXPECT_EQ(catalogue.GetSupportedPartNo(nullptr).size(), 59u);
}

TEST(DeviceManager, CreateModelForAnUnknownFamilyKeepsTheModel) {
    DeviceManager catalogue;
    auto model = catalogue.GetActiveModel();
    // Ids 4 and -1 match no family and 0 is the active family; in each case the call succeeds and
    // the active model stays the same object.
    EXPECT_EQ(catalogue.CreateModelForFamily(4), qvtr::API_OK);
    EXPECT_EQ(catalogue.CreateModelForFamily(-1), qvtr::API_OK);
    EXPECT_EQ(catalogue.CreateModelForFamily(0), qvtr::API_OK);
    EXPECT_EQ(catalogue.GetActiveModel(), model);
}

}  // namespace
