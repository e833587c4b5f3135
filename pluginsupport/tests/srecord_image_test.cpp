// The image a bootloader rebuilds from what the engine sent must be the binary that an
// independent S-record tool (srec_cat) makes of the same file.
#include "fw_test_profiles.h"
#include "firmware_test_util.h"
#include "fw_update_fixture.h"

#include "bootloader/framed_bootloader.h"
#include "bootloader/legacy_bootloader.h"

using namespace fwtest;

namespace {

// One parameter set: the size of the pattern image and the number of data bytes srec_cat writes
// per S1 record.
struct SrecCase {
    std::size_t imageSize;
    int blockSize; // data bytes per S1 record
};

// Makes in.s19 from in.bin with srec_cat and the reference out.bin from in.s19.
std::string MakeWithSrecCat(const TempDir& dir, const std::vector<std::uint8_t>& image,
                            int blockSize, std::vector<std::uint8_t>& reference) {
    WriteFile(dir.File("in.bin"), image);
    // Converts the binary to S-records with two-byte addresses, CRLF line ends, the given record
    // size and an execution start address of 0.
    auto r = devsim::RunProgram({"srec_cat", dir.File("in.bin"), "-binary", "-o",
                                 dir.File("in.s19"), "-Motorola", "-address-length=2",
                                 "-Output_Block_Size=" + std::to_string(blockSize),
                                 "-line-termination=crlf", "-Execution_Start_Address", "0"});
    EXPECT_TRUE(r.has_value());
    // Converts the S-records back, so the reference is what srec_cat reads from the same text the
    // engine will send.
    r = devsim::RunProgram({"srec_cat", dir.File("in.s19"), "-o", dir.File("out.bin"), "-binary"});
    EXPECT_TRUE(r.has_value());
    reference = ReadFile(dir.File("out.bin"));
    const auto bytes = ReadFile(dir.File("in.s19"));
    // Hands back the S-record text as a string, the form RunUpdate takes.
    return {bytes.begin(), bytes.end()};
}

// Each parameterised run gets its own temporary directory and devsim ports directory, created
// before and destroyed after that run.
class SrecCatImage : public ::testing::TestWithParam<SrecCase> {
protected:
    TempDir dir;
    devsim::PortsDirectory ports;
};

} // namespace

TEST_P(SrecCatImage, FramedBootloaderRebuildsTheBinary) {
    const auto image = Pattern(GetParam().imageSize, 99);
    std::vector<std::uint8_t> reference;
    const std::string text = MakeWithSrecCat(dir, image, GetParam().blockSize, reference);
    // Guards the input before the update: the text starts with an S0 record, holds an S9 record
    // after a line end, and srec_cat's round trip gives the pattern back exactly.
    ASSERT_EQ(text.rfind("S0", 0), 0u);
    ASSERT_NE(text.find("\r\nS9"), std::string::npos);
    ASSERT_EQ(reference, image);

    // The simulated framed bootloader is set up on COM3 before the update runs, and afterwards
    // gives back the image it flashed.
    devsim::FramedBootloaderSim sim(ports, "COM3");
    const auto run = RunUpdate(text, CFWUpdate::kFramed, fwtest::kKeySystemFwProfile,
                               fwtest::kKeySystemFramedPort);
    EXPECT_EQ(run.result, 61264u);
    // Starts at 1 so the check below proves FlashedImage wrote the start address 0 passed to
    // srec_cat.
    std::uint32_t start = 1;
    EXPECT_EQ(sim.FlashedImage(&start), reference);
    EXPECT_EQ(start, 0u);
    EXPECT_TRUE(sim.Exited());
}

// The same 1500-byte image split into records of 4 up to 252 data bytes, including 33, which
// divides neither 1500 nor a power of two.
INSTANTIATE_TEST_SUITE_P(RecordSizes, SrecCatImage,
                         ::testing::Values(SrecCase{1500, 4}, SrecCase{1500, 16},
                                           SrecCase{1500, 32}, SrecCase{1500, 33},
                                           SrecCase{1500, 100}, SrecCase{1500, 252}),
                         [](const auto& info) {
                             return "Records" + std::to_string(info.param.blockSize);
                         });

// Same check against the legacy bootloader, with a 300-byte image and 24-byte records.
TEST(SrecCatLegacyImage, LegacyBootloaderRebuildsTheBinary) {
    TempDir dir;
    devsim::PortsDirectory ports;
    const auto image = Pattern(300, 5);
    std::vector<std::uint8_t> reference;
    const std::string text = MakeWithSrecCat(dir, image, 24, reference);

    devsim::LegacyBootloaderSim sim(ports, "COM3");
    const auto run = RunUpdate(text, CFWUpdate::kLegacy, fwtest::kKeySystemFwProfile,
                               fwtest::kKeySystemLegacyPort);
    EXPECT_EQ(run.result, 61264u);
    EXPECT_EQ(sim.FlashedImage(), reference);
    EXPECT_TRUE(sim.WaitExited(2000));
}
