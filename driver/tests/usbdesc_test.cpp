// The USB descriptor compiler: descriptions read into devices, the C source
// written from them (its data array read back into bytes and checked against
// the descriptor layouts), the reports on bad descriptions with their lines,
// and the whole conversion from file to file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "alert.h"
#include "testsupport.h"
#include "usbdesc.h"

using qeltest::message_numbers;
using qeltest::ScratchDir;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned>;

// The staged message file, so that warnings count as warnings.
class UsbDescriptors : public testing::Test {
protected:
    static void SetUpTestSuite() { alert_load_msgfile(QEL_STAGE_DIR "/dat/en_msgs.txt"); }
};

struct Translation {
    bool ok = false;
    std::string c;        // the C source
    std::string reports;  // what the reader reported
    UsbContext ctx;
};

Translation translate(const std::string &description) {
    Translation t;
    t.ctx.path = "dev.usb";
    testing::internal::CaptureStderr();
    t.ok = usb_read(t.ctx, description);
    t.reports = testing::internal::GetCapturedStderr();
    t.c = usb_write(t.ctx);
    return t;
}

// The values of the initializer of `name` in the C source, each number
// (decimal or hexadecimal) taken as a byte, the comments skipped.
Bytes array_of(const std::string &c, const std::string &name) {
    const size_t at = c.find(name + "[] = {");
    if (at == std::string::npos) return {};
    const size_t end = c.find("};", at);
    std::string body = c.substr(at + name.size() + 6, end - at - name.size() - 6);
    body = std::regex_replace(body, std::regex("//[^\n]*"), "");
    Bytes bytes;
    static const std::regex number(R"(-?(0[xX][0-9A-Fa-f]+|\d+))");
    for (std::sregex_iterator m(body.begin(), body.end(), number), e; m != e; ++m)
        bytes.push_back(static_cast<unsigned>(std::strtol(m->str().c_str(), nullptr, 0)) & 0xFF);
    return bytes;
}

// The entries of one of the access tables ("dev_strings" ...), as written.
std::vector<std::string> table_of(const std::string &c, const std::string &name) {
    const size_t at = c.find(name + "[] =\n{\n");
    if (at == std::string::npos) return {};
    const size_t end = c.find("};", at);
    std::vector<std::string> entries;
    static const std::regex entry(R"(\t([^,\n]+),\n)");
    const std::string body = c.substr(at, end - at);
    for (std::sregex_iterator m(body.begin(), body.end(), entry), e; m != e; ++m) entries.push_back((*m)[1]);
    return entries;
}

Bytes slice(const Bytes &b, size_t from, size_t n) {
    if (from + n > b.size()) return {};
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

const char kMinimal[] =
    "DEVICE=dev\nUSB=2.0\nCONFIG=One\nPOWER=bus,100\nINTERFACE=If\nENDPOINT=1\nDIR=in\nTYPE=bulk\n"
    "PACKETSIZE=64\nENDENDPOINT\nENDINTERFACE\nENDCONFIG\nENDDEVICE\n";

TEST_F(UsbDescriptors, MinimalDeviceHasTheStandardLayout) {
    const Translation t = translate(kMinimal);
    ASSERT_TRUE(t.ok) << t.reports;
    const Bytes b = array_of(t.c, "dev_data");
    // Device descriptor: USB 2.0 little-endian, packet size 64, no ids,
    // no manufacturer or product, the custom serial index one above the
    // two strings, one configuration.
    EXPECT_EQ(slice(b, 0, 18), (Bytes{18, 1, 0x00, 0x02, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1}));
    // Configuration: total length 9 + 9 + 7 = 25, value 1, name index 1,
    // bus powered, 100 mA as 50 units of 2 mA.
    EXPECT_EQ(slice(b, 18, 9), (Bytes{9, 2, 25, 0, 1, 1, 1, 0x80, 50}));
    EXPECT_EQ(slice(b, 27, 9), (Bytes{9, 4, 0, 0, 1, 0, 0, 0, 2}));
    EXPECT_EQ(slice(b, 36, 7), (Bytes{7, 5, 0x81, 2, 64, 0, 0}));
    // Language ids, then the names in UTF-16LE.
    EXPECT_EQ(slice(b, 43, 4), (Bytes{4, 3, 0x09, 0x04}));
    EXPECT_EQ(slice(b, 47, 8), (Bytes{8, 3, 'O', 0, 'n', 0, 'e', 0}));
    EXPECT_EQ(slice(b, 55, 6), (Bytes{6, 3, 'I', 0, 'f', 0}));
    EXPECT_EQ(b.size(), 61u);
    EXPECT_NE(t.c.find("// sizeof table above should be 61\n"), std::string::npos);

    EXPECT_EQ(table_of(t.c, "dev_configurations"), (std::vector<std::string>{"dev_data+18"}));
    EXPECT_EQ(table_of(t.c, "dev_conf_sizes"), (std::vector<std::string>{"25"}));
    // String 0, both names, and the custom serial slot.
    EXPECT_EQ(table_of(t.c, "dev_strings"), (std::vector<std::string>{"dev_data+43", "dev_data+47", "dev_data+55", "0"}));
    EXPECT_NE(t.c.find("USB_CONST USB_descriptor_table\tdev_table =\n{\n\tdev_data,\n\tdev_configurations,\n"
                       "\tdev_strings,\n\tdev_conf_sizes,\t1, 4,\n};\n"),
              std::string::npos)
        << t.c;
    EXPECT_EQ(t.c.rfind("#ifndef USB_CONST\n#define\tUSB_CONST\tconst\n#endif\n\n\n#include\t<zvusb.h>\n\n", 0), 0u);
}

TEST_F(UsbDescriptors, Translations) {
    const struct {
        const char *what;
        std::string body;  // between DEVICE=dev and the first CONFIG
        std::string config;
        size_t at;  // offset in the data array
        Bytes bytes;
    } cases[] = {
        {"ids little-endian, class triple, release",
         "VID=0x04D8\nPID=4660\nRELEASE=0x0102\nCLASS=0xEF,2,1\nPACKETSIZE=8\n", "", 4, {0xEF, 2, 1, 8, 0xD8, 0x04, 0x34, 0x12, 0x02, 0x01}},
        {"an octal number", "PID=010\n", "", 10, {8, 0}},
        {"equal texts share one string index", "MANUFACTURER=Acme\nPRODUCT=Acme\n", "", 14, {1, 1}},
        {"a device serial", "MANUFACTURER=Acme\nSERIAL=123\n", "", 14, {1, 0, 2}},
        {"self powered with wakeup, odd mA rounded up", "", "POWER=self,3\nWAKEUP=YES\n", 18 + 7, {0xE0, 2}},
        {"keywords and words in any case; blank form", "", "interface=I\nendpoint 3\ndir IN\ntype Interrupt\n"
                                                            "packetsize=0x200\ninterval=10\nendendpoint\nendinterface\n",
         18 + 9 + 9, {7, 5, 0x83, 3, 0x00, 0x02, 10}},
        {"iso and out", "", "INTERFACE=I\nENDPOINT=2\nDIR=out\nTYPE=iso\nENDENDPOINT\nENDINTERFACE\n", 18 + 9 + 9 + 2,
         {0x02, 1}},
        {"interface class and endpoint count", "",
         "INTERFACE=I\nCLASS=3,1\nENDPOINT=1\nENDENDPOINT\nENDPOINT=2\nENDENDPOINT\nENDINTERFACE\n", 18 + 9 + 4,
         {2, 3, 1, 0}},
        {"DFU functional descriptor after the interface", "PACKETSIZE=64\n",
         "INTERFACE=D\nDFU_FUNCTION\nDETACH=yes\nTOLERANT=no\nUPLOAD=yes\nDOWNLOAD=yes\nTIMEOUT=1000\nTRANSFER=64\n"
         "VERSION=1.1\nENDFUNCTION\nENDINTERFACE\n",
         18 + 9 + 9, {9, 0x21, 0x0B, 0xE8, 0x03, 64, 0, 0x01, 0x01}},
        {"comments and blank lines", "; a comment\n\n   # another\r\n\tVID=7\r\n", "", 8, {7, 0}},
    };
    for (const auto &c : cases) {
        const Translation t = translate("DEVICE=dev\n" + c.body + "CONFIG\n" + c.config + "ENDCONFIG\nENDDEVICE\n");
        EXPECT_TRUE(t.ok) << c.what << "\n" << t.reports;
        EXPECT_EQ(slice(array_of(t.c, "dev_data"), c.at, c.bytes.size()), c.bytes) << c.what << "\n" << t.c;
    }
}

TEST_F(UsbDescriptors, TwoConfigurationsNumberInterfacesAcrossBoth) {
    const Translation t = translate(
        "DEVICE=dev\nCONFIG=A\nINTERFACE=I0\nENDINTERFACE\nINTERFACE=I1\nENDPOINT=1\nENDENDPOINT\nENDINTERFACE\n"
        "ENDCONFIG\nCONFIG=B\nINTERFACE=I2\nENDINTERFACE\nENDCONFIG\nENDDEVICE\n");
    ASSERT_TRUE(t.ok) << t.reports;
    const Bytes b = array_of(t.c, "dev_data");
    EXPECT_EQ(b[17], 2u);                                   // number of configurations
    EXPECT_EQ(slice(b, 18, 6), (Bytes{9, 2, 34, 0, 2, 1}));  // 9 + 9 + 9 + 7
    EXPECT_EQ(b[18 + 9 + 2], 0u);
    EXPECT_EQ(b[18 + 18 + 2], 1u);
    EXPECT_EQ(slice(b, 52, 6), (Bytes{9, 2, 18, 0, 1, 2}));
    EXPECT_EQ(b[52 + 9 + 2], 2u);
    EXPECT_EQ(table_of(t.c, "dev_configurations"), (std::vector<std::string>{"dev_data+18", "dev_data+52"}));
    EXPECT_EQ(table_of(t.c, "dev_conf_sizes"), (std::vector<std::string>{"34", "18"}));
}

TEST_F(UsbDescriptors, Strings) {
    // The global serial goes to a device without its own; texts in quotes
    // may hold "=" and keep their blanks; UTF-8 becomes UTF-16, a stray
    // byte stays one unit of its own value.
    const Translation t = translate(
        "SERIAL=S1\nDEVICE=dev\nMANUFACTURER=\"a = b \"\nPRODUCT=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\n"
        "CONFIG\nENDCONFIG\nENDDEVICE\nDEVICE=two\nSERIAL=own\nCONFIG\nENDCONFIG\nENDDEVICE\n");
    ASSERT_TRUE(t.ok) << t.reports;
    const Bytes b = array_of(t.c, "dev_data");
    EXPECT_EQ(slice(b, 14, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(slice(b, 31, 14), (Bytes{14, 3, 'a', 0, ' ', 0, '=', 0, ' ', 0, 'b', 0, ' ', 0}));
    EXPECT_EQ(slice(b, 45, 12), (Bytes{12, 3, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0xFF, 0}));
    EXPECT_EQ(slice(b, 57, 6), (Bytes{6, 3, 'S', 0, '1', 0}));
    EXPECT_EQ(b.size(), 63u);
    const Bytes two = array_of(t.c, "two_data");
    EXPECT_EQ(two[16], 1u);  // its own serial
    EXPECT_EQ(table_of(t.c, "two_strings").size(), 2u);
    EXPECT_NE(t.c.find("\t1, 2,\n};"), std::string::npos);
}

// Each bad description: the numbers reported, the line of the first
// report, and whether reading still counts as a success (warnings only).
TEST_F(UsbDescriptors, BadDescriptionsAreReportedWithTheirLines) {
    const std::string cfg = "CONFIG\nENDCONFIG\n";
    std::string many_interfaces = "DEVICE=dev\nCONFIG\n";
    for (int i = 0; i < 257; ++i) many_interfaces += "INTERFACE\nENDINTERFACE\n";
    many_interfaces += "ENDCONFIG\nENDDEVICE\n";
    std::string many_endpoints = "DEVICE=dev\nCONFIG\nINTERFACE\n";
    for (int i = 0; i < 256; ++i) many_endpoints += "ENDPOINT=1\nENDENDPOINT\n";
    many_endpoints += "ENDINTERFACE\nENDCONFIG\nENDDEVICE\n";
    const struct {
        std::string text;
        std::vector<unsigned> messages;
        unsigned line;
    } cases[] = {
        {"DEVICE=dev\nCOLOR=red\n" + cfg + "ENDDEVICE\n", {1235}, 2},
        {"VID=1\nDEVICE=dev\n" + cfg + "ENDDEVICE\n", {1235}, 1},
        {"DEVICE=dev\nCONFIG\nINTERFACE\nENDCONFIG\nENDINTERFACE\nENDCONFIG\nENDDEVICE\n", {1235}, 4},
        {"DEVICE=dev\nPRODUCT=\"Widget\n" + cfg + "ENDDEVICE\n", {1428}, 2},
        {"DEVICE=dev\nPRODUCT=\"Widget\" x\n" + cfg + "ENDDEVICE\n", {1236}, 2},
        {many_interfaces, {1427}, 2 + 256 * 2 + 1},
        {many_endpoints, {1427}, 3 + 255 * 2 + 1},
        {"DEVICE\n" + cfg + "ENDDEVICE\n", {1429}, 1},
        {"DEVICE=a-b\n" + cfg + "ENDDEVICE\n", {1429}, 1},
        {"DEVICE=dev\nENDDEVICE\n", {1430}, 2},
        {"DEVICE=dev\n" + cfg + "ENDDEVICE\nDEVICE=dev\n" + cfg + "ENDDEVICE\n", {1431}, 5},
        {"; nothing\n", {1434}, 1},
        {"DEVICE=dev\nCONFIG\nINTERFACE\nENDPOINT=0\nENDENDPOINT\nENDPOINT=x\nENDENDPOINT\nENDPOINT=16\n"
         "ENDENDPOINT\nENDPOINT\nENDENDPOINT\nENDINTERFACE\nENDCONFIG\nENDDEVICE\n",
         {1237, 1237, 1237, 1237}, 4},
        {"DEVICE=dev\nVID\n" + cfg + "ENDDEVICE\n", {1236}, 2},
        {"DEVICE=dev\nVID=0x10000\nPID=12z\nUSB=two\nUSB=1.256\nCLASS\nCLASS=1,2,3,4\nCLASS=256\n" + cfg +
             "ENDDEVICE\n",
         {1236, 1236, 1236, 1236, 1236, 1236, 1236}, 2},
        {"DEVICE=dev\nCONFIG\nPOWER=mains,100\nPOWER=bus\nPOWER=bus,0\nPOWER=bus,600\nWAKEUP=maybe\n"
         "ENDCONFIG\nENDDEVICE\n",
         {1236, 1236, 1236, 1236, 1236}, 3},
        {"DEVICE=dev\nCONFIG\nINTERFACE\nENDPOINT=1\nDIR=up\nTYPE=fast\nINTERVAL=256\nENDENDPOINT\n"
         "DFU_FUNCTION\nUPLOAD=1\nTRANSFER=65\nVERSION=x\nENDFUNCTION\nENDINTERFACE\nENDCONFIG\nENDDEVICE\n",
         {1236, 1236, 1236, 1236, 1236, 1236}, 5},
        {"DEVICE=dev\nPRODUCT=" + std::string(127, 'x') + "\n" + cfg + "ENDDEVICE\n", {1236}, 2},
        // The input ends inside a block: a warning, and what was read stays.
        {"DEVICE=dev\nCONFIG\nINTERFACE\n", {1433}, 3},
    };
    for (const auto &c : cases) {
        const Translation t = translate(c.text);
        EXPECT_EQ(message_numbers(t.reports), c.messages) << c.text << "\n" << t.reports;
        EXPECT_EQ(t.ok, c.messages == std::vector<unsigned>{1433}) << c.text;
        EXPECT_EQ(t.reports.rfind("dev.usb: " + std::to_string(c.line) + ": (", 0), 0u) << c.text << "\n" << t.reports;
    }
}

TEST_F(UsbDescriptors, PacketSizesAboveTheLimitAreReportedAndKept) {
    const Translation t = translate(
        "DEVICE=dev\nPACKETSIZE=2000\nCONFIG\nINTERFACE\nENDPOINT=1\nPACKETSIZE=2000\nENDENDPOINT\nENDINTERFACE\n"
        "ENDCONFIG\nENDDEVICE\n");
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(message_numbers(t.reports), (std::vector<unsigned>{1236, 1236})) << t.reports;
    EXPECT_NE(t.c.find("\t2000,\t\t\t// max packet size\n"), std::string::npos);
    EXPECT_NE(t.c.find("0xD0, 0x07,\t// Max packet size 2000\n"), std::string::npos);
}

TEST_F(UsbDescriptors, CompileWritesTheSourceOnlyForAGoodDescription) {
    ScratchDir dir;
    const std::string good = (dir / "good.usb").string(), bad = (dir / "bad.usb").string();
    const std::string out = (dir / "out.c").string();
    qeltest::write_file(good, kMinimal);
    qeltest::write_file(bad, std::string(kMinimal) + "NONSENSE\n");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(usb_compile(good.c_str(), out.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    UsbContext ctx;
    testing::internal::CaptureStderr();
    usb_read(ctx, kMinimal);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(qeltest::read_file(out), usb_write(ctx));

    fs::remove(out);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(usb_compile(bad.c_str(), out.c_str()));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message_numbers(err), std::vector<unsigned>{1235}) << err;
    EXPECT_NE(err.find("bad.usb: 14:"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out));

    for (const std::string &input : {(dir / "missing.usb").string(), dir.path().string()}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(usb_compile(input.c_str(), out.c_str()));
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(message_numbers(err), std::vector<unsigned>{140}) << err;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(usb_compile(good.c_str(), (dir / "no" / "out.c").string().c_str()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message_numbers(err), std::vector<unsigned>{140}) << err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

}  // namespace
