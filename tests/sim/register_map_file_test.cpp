// The chips' registers from the parts' register maps: reading a map by element position, the
// maps shipped with the install folder, and chips built from a map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/register_map_file.h"
#include "sim/spi_dac.h"
#include "sim/spi_ds_adc.h"

namespace qvtr::sim {
namespace {

// Builds register-map XML around given register elements and checks ParseRegisterMap, which reads
// each register's address, width, access and reset value from its children by position and refuses
// malformed text with an error message. It then compares the TQD824R map in the staged install
// folder with the delta-sigma chip's built-in registers. Finally it checks that chips built from a
// map take widths, read-only flags and reset values from it, while registers the map leaves out
// keep their built-in values. Map wraps the registers in device, groups, group and registers
// elements.
std::string Map(const std::string& registers) {
    return "<?xml version=\"1.0\"?>\n<!-- map -->\n<device><name>X</name><groups><group><name>G</name><registers>" +
           registers + "</registers></group></groups></device>\n";
}

std::string Register(const std::string& address, const std::string& size, const std::string& access,
                     const std::string& reset) {
    // Children come in the order address, name, size, access, resetValue, fields, which are the
    // positions the parser reads them by.
    return "<register><address>" + address + "</address><name>R</name><size>" + size + "</size><access>" + access +
           "</access><resetValue>" + reset + "</resetValue><fields/></register>";
}

TEST(RegisterMapFile, RegistersByPosition) {
    std::string error;
    // The third register has no resetValue, so its fifth child is fields. The size " 24 " is read
    // despite its spaces, and addresses may be hexadecimal or decimal.
    const auto map =
        ParseRegisterMap(Map(Register("0x05", " 24 ", "read-write", "0xABCDEF") + Register("7", "8", "read-only", "3") +
                             "<register><address>9</address><name>N</name><size>16</size><access>read-write</"
                             "access><fields/></register>"),
                         error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->size(), 3u);
    EXPECT_EQ((*map)[0].address, 5u);
    EXPECT_EQ((*map)[0].sizeBits, 24u);
    EXPECT_TRUE((*map)[0].writable);
    EXPECT_EQ((*map)[0].resetValue, 0xABCDEFu);
    EXPECT_FALSE((*map)[1].writable);
    EXPECT_EQ((*map)[1].resetValue, 3u);
    EXPECT_EQ((*map)[2].resetValue, 0u) << "the fifth child is the field list";
}

TEST(RegisterMapFile, MalformedMapsAreRefused) {
    // The refused texts are: empty text, a device with no registers, unclosed tags, a non-numeric
    // address, widths 33 and 0, a negative reset value, a DOCTYPE with an entity, and a register
    // missing its access and reset children.
    for (const std::string& text :
         {std::string(), std::string("<device><groups/></device>"), std::string("<a><b>"),
          Map(Register("x", "8", "read-write", "0")), Map(Register("1", "33", "read-write", "0")),
          Map(Register("1", "0", "read-write", "0")), Map(Register("1", "8", "read-write", "-1")),
          std::string("<!DOCTYPE d [<!ENTITY e \"1\">]><d><g/></d>"),
          Map("<register><address>1</address><name>R</name><size>8</size></register>")}) {
        std::string error;
        EXPECT_FALSE(ParseRegisterMap(text, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(RegisterMapFile, ShippedDeltaSigmaMapMatchesTheChip) {
    std::string error;
    // The map is looked up by part name inside the staged install folder that VRL_STAGE_DIR names.
    const auto map = LoadRegisterMap(VRL_STAGE_DIR, "TQD824R", error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->size(), SpiDeltaSigmaAdc::kRegisterCount);
    // Built without a map, the chip has only its own registers, which serve as the reference for
    // each mapped one.
    const SpiDeltaSigmaAdc builtIn(ConverterFormat{24, 24, 3, 1}, SignalSpec{});
    for (const MappedRegister& r : *map) {
        // A width in bits rounds up to whole bytes, so 24 bits gives (24 + 7) / 8 = 3, 16 gives 2
        // and 8 gives 1.
        EXPECT_EQ((r.sizeBits + 7) / 8, builtIn.RegisterBytes(static_cast<uint8_t>(r.address))) << r.address;
        EXPECT_EQ(!r.writable, builtIn.IsReadOnly(static_cast<uint8_t>(r.address))) << r.address;
        EXPECT_EQ(r.resetValue, builtIn.Register(static_cast<uint8_t>(r.address))) << r.address;
    }
    // A part name containing ../ is refused.
    EXPECT_FALSE(LoadRegisterMap(VRL_STAGE_DIR, "../TQD824R", error));
    EXPECT_FALSE(LoadRegisterMap(VRL_STAGE_DIR, "TQS7430D-10", error)) << "the SAR parts have no registers";
}

TEST(RegisterMapFile, ChipsTakeWidthsProtectionAndResetValuesFromTheMap) {
    std::string error;
    const auto map =
        ParseRegisterMap(Map(Register("0x1", "16", "read-write", "0x1234") + Register("0x7", "8", "read-only", "0x42") +
                             Register("0x0", "8", "read-write", "0x99")),
                         error);
    ASSERT_TRUE(map) << error;
    // The map given as the third argument replaces the built-in settings of the registers it
    // names.
    SpiDeltaSigmaAdc adc(ConverterFormat{24, 24, 3, 1}, SignalSpec{}, *map);
    EXPECT_EQ(adc.RegisterBytes(1), 2u);
    EXPECT_EQ(adc.Register(1), 0x1234u);
    EXPECT_TRUE(adc.IsReadOnly(7));
    EXPECT_EQ(adc.Register(7), 0x42u);
    EXPECT_TRUE(adc.IsReadOnly(0)) << "the conversion register stays read-only";
    // Register 0 stays 3 bytes wide even though the map gives it 8 bits.
    EXPECT_EQ(adc.RegisterBytes(0), 3u);
    EXPECT_EQ(adc.Register(SpiDeltaSigmaAdc::kChipIdRegister), SpiDeltaSigmaAdc::kChipId) << "not in the map";

    const auto dacMap = ParseRegisterMap(Map(Register("1", "16", "read-write", "0x0800")), error);
    ASSERT_TRUE(dacMap) << error;
    const SpiDac dac(2, 0, *dacMap);
    EXPECT_EQ(dac.Register(1), 0x0800u);
    // Register 0 is not in this map, so it reads 0.
    EXPECT_EQ(dac.Register(0), 0u);
}

}  // namespace
}  // namespace qvtr::sim
