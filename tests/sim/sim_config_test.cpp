// The simulator's options and configuration file, and what it refuses to start with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/sim_config.h"

namespace qvtr::sim {
namespace {

// All the command-line options and all these board keys are given in one call, in both the spaced
// "--opt value" and the joined "--opt=value" forms. Each value is then read back from the parsed
// config, and from the service built on it.
TEST(SimConfig, OptionsAndBoardSettingsTakeEffect) {
    SimConfig c;
    std::string error;
    ASSERT_TRUE(ParseSimArgs({"--control-port", "0", "--http-port=0", "--command-port", "4000", "--fast", "-v", "4",
                              "--service-version", "3.2.1", "--reboot-ms", "0", "--board",
                              "id=5, part=TQS7420-05, mode=1, rate=4, waveform=2, slot=2, tone_hz=12345.5, "
                              "amp_dbfs=-6, noise_dbfs=-90, h3=-70, offset=0.01, seed=7, serial=Q5"},
                             c, error))
        << error;
    EXPECT_EQ(c.ports.control, 0);
    EXPECT_EQ(c.ports.http, 0);
    EXPECT_EQ(c.ports.command, 4000);
    EXPECT_TRUE(c.boardOptions.fast);
    EXPECT_EQ(c.verbosity, 4);
    // The dotted service version is split into its three numbers, in order.
    EXPECT_EQ(c.boardOptions.serviceVersion, (std::array<uint8_t, 3>{3, 2, 1}));
    ASSERT_EQ(c.boards.size(), 1u);
    const BoardSpec& b = c.boards[0];
    EXPECT_EQ(b.id, 5);
    EXPECT_EQ(b.partNo, "TQS7420-05");
    EXPECT_EQ(b.startMode, 1);
    EXPECT_EQ(b.rateCode, 4u);
    EXPECT_EQ(b.waveform, 2);
    EXPECT_EQ(b.slot, 2);
    EXPECT_EQ(b.signal.toneHz, 12345.5);
    EXPECT_EQ(b.signal.amplitudeDbfs, -6.0);
    EXPECT_EQ(b.signal.noiseDbfs, -90.0);
    // The h3 key is stored at index 1 of harmonicsDbc.
    EXPECT_EQ(b.signal.harmonicsDbc[1], -70.0);
    EXPECT_EQ(b.signal.offsetFs, 0.01);
    EXPECT_EQ(b.signal.seed, 7u);
    EXPECT_EQ(b.serial, "Q5");
    // Parsing only fills SimConfig. MakeSimService is what builds boards from it, and board 5 must
    // start in the mode its mode key gave.
    auto service = MakeSimService(c, error);
    ASSERT_TRUE(service) << error;
    EXPECT_EQ(service->FindBoard(5)->Settings().mode, 1);
}

// The file lives in the system temp folder, and its name carries this run's gtest random seed.
TEST(SimConfig, ConfigurationFileReadsLikeTheCommandLine) {
    const auto file =
        std::filesystem::temp_directory_path() /
        ("sim_config_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".conf");
    {
        // The inner scope closes the stream, so the text is on disk before ParseSimArgs reads it.
        std::ofstream out(file);
        // File lines are option names without the leading dashes. A '#' starts a comment anywhere
        // on a line, and the spaces before it are trimmed from the value, as the description check
        // below shows.
        out << "# two boards and a fault\ncontrol-port 0\nfast\n"
               "board id=4, part=TQS7420-10, desc=Bench board two   # a comment\n"
               "board id=6, state=bootloader\n"
               "fault board 4 ack x on=m count=3\n";
    }
    SimConfig c;
    std::string error;
    ASSERT_TRUE(ParseSimArgs({"--config", file.string()}, c, error)) << error;
    // The file is removed once parsed; the checks after this use only the parsed config and the
    // service.
    std::filesystem::remove(file);
    EXPECT_TRUE(c.boardOptions.fast);
    ASSERT_EQ(c.boards.size(), 2u);
    EXPECT_EQ(c.boards[0].description, "Bench board two");
    auto service = MakeSimService(c, error);
    ASSERT_TRUE(service) << error;
    // The fault line becomes one fault filed under the key "board:4".
    EXPECT_EQ(service->Faults().Count("board:4"), 1u);
    // state=bootloader makes board 6 start outside its application.
    EXPECT_FALSE(service->FindBoard(6)->InApplication(std::chrono::steady_clock::now()));
}

TEST(SimConfig, RefusesWhatItCannotRun) {
    const std::vector<std::vector<std::string>> bad = {
        {"--nonsense"},
        {"stray"},
        {"--control-port"},
        {"--control-port", "70000"},
        {"--fast=yes"},
        {"--verbose", "9"},
        {"--service-version", "1.2"},
        {"--board", "id=0"},
        {"--board", "id=100"},
        {"--board", "colour=red"},
        {"--board", "mode=2"},
        {"--board", "slot=3"},
        {"--board", "tone_rel=0.7"},
        {"--board", std::string("desc=tab\there")},
        {"--board", "desc=" + std::string(65, 'd')},
        {"--fault", "board 1 explode"},
        {"--config", "/nonexistent/sim.conf"},
    };
    // Each bad set of arguments gets a fresh config. It must both fail and leave a message in
    // error.
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        SimConfig c;
        std::string error;
        EXPECT_FALSE(ParseSimArgs(args, c, error));
        EXPECT_FALSE(error.empty());
    }
    // These parse without complaint but describe a setup that cannot run: an unknown part, an id
    // or a port used twice, a rate code beyond the part, and a mode with a rate it lacks.
    // MakeSimService must refuse each of them with a message.
    const std::vector<std::vector<std::string>> unusable = {
        {"--board", "part=TQS9999"},
        {"--board", "id=1", "--board", "id=1"},
        {"--board", "id=1,port=5000", "--board", "id=2,port=5000"},
        {"--board", "rate=8,part=TQS7430-05"},  // above the part's top rate
        {"--board", "mode=1,rate=3"},           // 125 ksps is no MCU-simulation rate
    };
    for (const auto& args : unusable) {
        // Every unusable case has at least two arguments, so args[1] exists.
        SCOPED_TRACE(args[1]);
        SimConfig c;
        std::string error;
        ASSERT_TRUE(ParseSimArgs(args, c, error)) << error;
        EXPECT_EQ(MakeSimService(c, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace qvtr::sim
