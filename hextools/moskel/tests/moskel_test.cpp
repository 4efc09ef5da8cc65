// moskel run as the driver and a user run it: merging inputs, the store
// rules, the edits, checksums checked against an independent computation,
// the written HEX read back by srec_cat and objcopy, and the usage log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "hexcheck.h"
#include "testsupport.h"

using qeltest::ByteMap;
using qeltest::RunResult;
using qeltest::ScratchDir;

namespace {

// Intel HEX of a byte map, written here with type-04 records (16 bytes a record).
std::string intel_hex(const ByteMap &bytes) {
    std::string out;
    uint32_t upper = 0;
    auto record = [&](unsigned type, uint32_t address, const std::vector<uint8_t> &data) {
        unsigned sum = unsigned(data.size()) + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
        char buf[16];
        std::snprintf(buf, sizeof buf, ":%02X%04X%02X", unsigned(data.size()), address & 0xFFFF, type);
        out += buf;
        for (uint8_t b : data) {
            std::snprintf(buf, sizeof buf, "%02X", b);
            out += buf;
            sum += b;
        }
        std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += buf;
    };
    for (auto it = bytes.begin(); it != bytes.end();) {
        const uint32_t a = it->first;
        if ((a >> 16) != upper) {
            upper = a >> 16;
            record(4, 0, {uint8_t(upper >> 8), uint8_t(upper)});
        }
        std::vector<uint8_t> data;
        uint32_t next = a;
        while (it != bytes.end() && it->first == next && data.size() < 16 && (next >> 16) == upper) {
            data.push_back(it->second);
            ++it, ++next;
        }
        record(0, a, data);
    }
    out += ":00000001FF\n";
    return out;
}

ByteMap run_of(uint32_t start, std::vector<uint8_t> bytes) {
    ByteMap m;
    for (size_t i = 0; i < bytes.size(); ++i) m[start + uint32_t(i)] = bytes[i];
    return m;
}

RunResult moskel(const ScratchDir &dir, const std::vector<std::string> &args) {
    qeltest::RunOptions o;
    o.cwd = dir.path();
    o.timeout_seconds = 60;
    return qeltest::run_program(qeltest::stage_program("moskel"), args, o);
}

// The bytes of a HEX text as a map (test-side reader for exact expectations).
ByteMap read_hex(const std::string &text) {
    ByteMap m;
    uint32_t base = 0;
    size_t pos = 0;
    while ((pos = text.find(':', pos)) != std::string::npos) {
        auto byte = [&](size_t i) { return uint8_t(std::stoul(text.substr(pos + 1 + 2 * i, 2), nullptr, 16)); };
        const unsigned n = byte(0), type = byte(3);
        const uint32_t addr = (byte(1) << 8) | byte(2);
        if (type == 0)
            for (unsigned i = 0; i < n; ++i) m[base + addr + i] = byte(4 + i);
        if (type == 4) base = uint32_t((byte(4) << 8) | byte(5)) << 16;
        if (type == 1) break;
        ++pos;
    }
    return m;
}

void expect_readback(const std::filesystem::path &hex, const ByteMap &expected) {
    if (!qeltest::have_srec_cat() || !qeltest::have_objcopy()) GTEST_SKIP() << "srec_cat or objcopy missing";
    EXPECT_EQ(qeltest::independent_readback(hex, expected), "");
}

size_t count(const std::vector<unsigned> &v, unsigned n) { return size_t(std::count(v.begin(), v.end(), n)); }

}  // namespace

TEST(MoskelRun, DriverCommandLinesAreAccepted) {
    ScratchDir dir;
    ByteMap image = run_of(0, {0x8A, 0x01, 0x00, 0x28});
    qeltest::write_file(dir / "x.hex", intel_hex(image));
    // The words of the driver's default build and of a build with serial, fill and checksum.
    RunResult r = moskel(dir, {"--edf=" + std::string(QEL_STAGE_DIR) + "/dat/en_msgs.txt", "x.hex", "-Ox.hex",
                               "-logfile=x.hxl", "-format=INHX032", "-addressing=2", "-break=2000", "-break=2007"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = qeltest::read_file(dir / "x.hex");
    EXPECT_EQ(out.rfind(":020000040000FA\n", 0), 0u) << out;
    expect_readback(dir / "x.hex", image);

    r = moskel(dir, {"x.hex", "-Ox.hex", "-logfile=x.hxl", "-addressing=2", "-serial=1234@7FE", "-fill=3FFF@0-FF",
                     "-ck=0-FF@100+0w-2t00g1", "-FILL=3FFF@0-FF,data", "-break=2000"});
    ASSERT_EQ(r.status, 0) << r.err;
    ByteMap after = image;
    after[0xFFC] = 0x12, after[0xFFD] = 0x34;  // serial at word 7FE
    for (uint32_t a = 4; a < 0x200; ++a) after[a] = (a % 2) ? 0xFF : 0x3F;
    // Checksum of words 0-FF (bytes 0-1FF), little-endian, trailing code 00 after each byte.
    uint32_t sum = 0;
    for (uint32_t a = 0; a < 0x200; ++a) sum += after[a];
    after[0x200] = uint8_t(sum), after[0x201] = 0, after[0x202] = uint8_t(sum >> 8), after[0x203] = 0;
    expect_readback(dir / "x.hex", after);
    const std::string log = qeltest::read_file(dir / "x.hxl");
    EXPECT_NE(log.find("\n### Hex Memory Map ###\n Legend:\n  - = Unused memory\n"), std::string::npos) << log;
}

TEST(MoskelRun, NoArgumentsHelpAndOptionWords) {
    ScratchDir dir;
    RunResult r = moskel(dir, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
    EXPECT_EQ(qeltest::list_files(dir.path()), std::vector<std::string>{});

    r = moskel(dir, {"-HELP=fill"});
    const std::string fill_row = r.out;
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(fill_row.find("  USAGE: -FILL=hexcode@start-end[,data]\n"), std::string::npos) << fill_row;
    EXPECT_EQ(moskel(dir, {"-HELP=-FILL"}).out, fill_row);
    EXPECT_NE(moskel(dir, {"-help=file.hex"}).out.find("  USAGE: [r[start]-[end]][sOffset],file.hex\n"),
              std::string::npos);
    r = moskel(dir, {"-HELP=nothing"});
    EXPECT_EQ(qeltest::message_numbers(r.err).front(), 953u);
    EXPECT_EQ(r.status, 0);

    // -Hx: 168 once; -Axyz and -Bxyz: ignored; -Wx: 168; a sixth input: 958.
    qeltest::write_file(dir / "a.hex", ":00000001FF\n");
    r = moskel(dir, {"a.hex", "-Hx", "-Axyz", "-Bxyz", "-Wx", "-W12", "-O"});
    EXPECT_EQ(qeltest::message_numbers(r.err), (std::vector<unsigned>{168, 168})) << r.err;
    r = moskel(dir, {"a.hex", "a.hex", "a.hex", "a.hex", "a.hex", "a.hex", "-O"});
    EXPECT_EQ(qeltest::message_numbers(r.err), (std::vector<unsigned>{958}));
    EXPECT_EQ(r.status, 1);
}

TEST(MoskelRun, InputErrorsAreReported) {
    // After an input error nothing is written: the output's and the log's
    // files keep what they held (no byte "repaired" under a valid checksum).
    struct Case {
        const char *name;
        std::string text;
        std::vector<unsigned> messages;
        ByteMap stored;  // without messages
    };
    const Case cases[] = {
        {"bad checksum", ":0200000012345A\n:00000001FF\n", {636}, {}},
        {"not a record", ":020000001234B8\nhello\n:00000001FF\n", {3300}, {}},
        {"bad digit", ":02000000123G5B\n:00000001FF\n", {942, 636}, {}},
        {"type 03", ":0400000300001234B3\n:0100000055AA\n:00000001FF\n", {960, 636}, {}},
        {"no end record", ":020000001234B8", {966}, {}},
        {"cut inside a record", ":02000000123", {942, 966}, {}},
        {"past the 32-bit address space", ":02000004FFFFFC\n:02FFFF001234BA\n:00000001FF\n", {3301}, {}},
        {"type 02 base", ":020000020100FB\n:0100000055AA\n:00000001FF", {}, run_of(0x1000, {0x55})},
        {"lower-case digits", ":0200000012ab41\n:00000001ff\n", {}, run_of(0, {0x12, 0xAB})},
        {"last byte of the address space", ":02000004FFFFFC\n:01FFFF0012EF\n:00000001FF\n", {}, ByteMap{{0xFFFFFFFF, 0x12}}},
    };
    const std::string kept = intel_hex(run_of(0, {0xEE}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        qeltest::write_file(dir / "in.hex", c.text);
        qeltest::write_file(dir / "out.hex", kept);
        qeltest::write_file(dir / "out.hxl", "old log");
        RunResult r = moskel(dir, {"in.hex", "-Oout.hex", "-logfile=out.hxl"});
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << r.err;
        EXPECT_EQ(r.status, c.messages.empty() ? 0 : 1);
        if (c.messages.empty()) {
            EXPECT_EQ(read_hex(qeltest::read_file(dir / "out.hex")), c.stored);
            EXPECT_NE(qeltest::read_file(dir / "out.hxl"), "old log");
        } else {
            EXPECT_EQ(qeltest::read_file(dir / "out.hex"), kept);
            EXPECT_EQ(qeltest::read_file(dir / "out.hxl"), "old log");
        }
        EXPECT_EQ(qeltest::list_files(dir.path()).size(), 3u);
    }
}

TEST(MoskelRun, OverlappingInputsAndForcedStores) {
    ScratchDir dir;
    qeltest::write_file(dir / "a.hex", intel_hex(run_of(0x10, {1, 2, 3})));
    qeltest::write_file(dir / "b.hex", intel_hex(run_of(0x11, {2, 9})));
    qeltest::write_file(dir / "c.hex", intel_hex(run_of(0x12, {7})));

    // Different values: 944 names both inputs, and there is no output.
    RunResult r = moskel(dir, {"a.hex", "b.hex", "-Oout.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{944});
    EXPECT_NE(r.err.find("a.hex"), std::string::npos);
    EXPECT_NE(r.err.find("b.hex"), std::string::npos);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.hex"));

    // A forced input replaces without a message; forced over forced with another value: 962.
    r = moskel(dir, {"a.hex", "+b.hex", "-Oout.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_hex(qeltest::read_file(dir / "out.hex")), run_of(0x10, {1, 2, 9}));
    r = moskel(dir, {"+b.hex", "+c.hex", "-Oout.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{962});
    EXPECT_EQ(read_hex(qeltest::read_file(dir / "out.hex")), run_of(0x11, {2, 7}));

    // Range and shift with word addresses: the range is tested on the input's own addresses.
    qeltest::write_file(dir / "w.hex", intel_hex(run_of(0x1FE, {1, 2, 3, 4, 5, 6})));
    r = moskel(dir, {"-addressing=2", "r100-100s1000,w.hex", "-Oout.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_hex(qeltest::read_file(dir / "out.hex")), run_of(0x2200, {3, 4}));
    // A shift that would carry bytes past the 32-bit address space.
    r = moskel(dir, {"s-1000,w.hex", "-Oout.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3301});
    EXPECT_EQ(r.status, 1);
}

TEST(MoskelRun, OutputFormatsRecordsAndBreaks) {
    ScratchDir dir;
    ByteMap across;
    for (uint32_t a = 0xFFF0; a < 0x10010; ++a) across[a] = uint8_t(a);
    qeltest::write_file(dir / "across.hex", intel_hex(across));

    RunResult r = moskel(dir, {"across.hex", "-Oout.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string inhx32 = qeltest::read_file(dir / "out.hex");
    EXPECT_NE(inhx32.find("\n:020000040001F9\n:10000000"), std::string::npos) << inhx32;
    EXPECT_EQ(inhx32.find(":020000040000FA"), std::string::npos);
    expect_readback(dir / "out.hex", across);

    // INHX8M can't hold the data above FFFF: 3303 names the first such byte
    // and nothing is written (neither the output nor standard output).
    r = moskel(dir, {"across.hex", "-Oout.hex", "-FORMAT=inhx8m"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3303});
    EXPECT_NE(r.err.find("10000h"), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::read_file(dir / "out.hex"), inhx32);
    r = moskel(dir, {"across.hex", "-FORMAT=inhx8m"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");

    // Break addresses restart records; the record length is capped at 128.
    qeltest::write_file(dir / "low.hex", intel_hex(run_of(0, std::vector<uint8_t>(0x20, 0xAA))));
    r = moskel(dir, {"low.hex", "-Oout.hex", "-BREAK=8"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> heads;
    const std::string out = qeltest::read_file(dir / "out.hex");
    for (size_t p = 0; (p = out.find(':', p)) != std::string::npos; ++p) heads.push_back(out.substr(p, 7));
    EXPECT_EQ(heads, (std::vector<std::string>{":080000", ":100008", ":080018", ":000000"}));
    r = moskel(dir, {"low.hex", "-Oout.hex", "-FORMAT=INHX32,200"});
    EXPECT_EQ(qeltest::read_file(dir / "out.hex").substr(0, 3), ":20");
    r = moskel(dir, {"low.hex", "-Oout.hex", "-FORMAT=INHX99"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{1202});
}

TEST(MoskelRun, OutputsNeverLeftHalfWrittenAndInputsKept) {
    ScratchDir dir;
    const std::string text = intel_hex(run_of(0, {1, 2, 3}));
    qeltest::write_file(dir / "a.hex", text);
    // The output may rewrite its own input: it is read completely first.
    RunResult r = moskel(dir, {"a.hex", "-Oa.hex", "-serial=AA@8"});
    ASSERT_EQ(r.status, 0) << r.err;
    ByteMap want = run_of(0, {1, 2, 3});
    want[8] = 0xAA;
    EXPECT_EQ(read_hex(qeltest::read_file(dir / "a.hex")), want);

    // A log file that names an input is refused; the input stays as it was.
    qeltest::write_file(dir / "a.hex", text);
    r = moskel(dir, {"a.hex", "-Oout.hex", "-logfile=a.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3305});
    EXPECT_EQ(qeltest::read_file(dir / "a.hex"), text);

    // An output that can't be created: 378 and no file at all.
    std::filesystem::remove(dir / "out.hex");
    r = moskel(dir, {"a.hex", "-Onone/out.hex"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{378});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::list_files(dir.path()), std::vector<std::string>{"a.hex"});

    // Runs that the error limit ends at once, the second with its log still
    // pending: status 1 (no crash in the exit handlers) and no file left.
    qeltest::write_file(dir / "high.hex", ":020000040001F9\n:0400000001020304F2\n:00000001FF\n");
    r = moskel(dir, {"high.hex", "-format=INHX8M", "-Oout.hex", "--emax=0"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3303});
    EXPECT_EQ(r.status, 1) << r.err;
    r = moskel(dir, {"a.hex", "-Oout.hex", "-logfile=out.hxl", "-CK=0-11@10", "--emax=0"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{945});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(qeltest::list_files(dir.path()), (std::vector<std::string>{"a.hex", "high.hex"}));
}

TEST(MoskelEdits, FillsSerialsStringsAndMasks) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
        ByteMap want;
    };
    ByteMap data_only = run_of(0x200, std::vector<uint8_t>(16, 0xFF));
    data_only[0x205] = 0x11;
    ByteMap masked = run_of(0x3000, {0x12 & 0xFF, 0x34 & 0x3F});
    const Case cases[] = {
        {"fill aligned to absolute addresses", {"-FILL=FF3F@3-5"}, run_of(3, {0x3F, 0xFF, 0x3F})},
        {"data-only fill", {"+-serial=11@205", "-FILL=FF@200-21F,data"}, data_only},
        {"serial", {"-SERIAL=1234@3000"}, run_of(0x3000, {0x12, 0x34})},
        {"serial series", {"-SERIAL=1+1@3000r3"}, run_of(0x3000, {1, 2, 3})},
        {"string", {"-STRING@3000=AB"}, run_of(0x3000, {0x41, 0x42, 0})},
        {"string with trailing code", {"-STRING@3000t34=AB"}, run_of(0x3000, {0x41, 0x34, 0x42, 0x34, 0, 0x34})},
        {"packed even", {"-STRPACK@0=AB"}, run_of(0, {0xC2, 0x20, 0, 0})},
        {"packed odd", {"-STRPACK@0=ABC"}, run_of(0, {0xC2, 0x20, 0x80, 0x21})},
        {"mask by absolute address", {"-MASK=FF3F@3000-3001", "-SERIAL=1234@3000"}, masked},
        {"word addresses", {"-addressing=2", "-FILL=AB@0-1"}, run_of(0, {0xAB, 0xAB, 0xAB, 0xAB})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::vector<std::string> args = c.args;
        args.push_back("-Oout.hex");
        RunResult r = moskel(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_hex(qeltest::read_file(dir / "out.hex")), c.want);
    }
}

TEST(MoskelEdits, OptionErrors) {
    struct Case {
        std::string arg;
        std::vector<unsigned> messages;
    };
    const Case cases[] = {
        {"-FILL=FF@10-5", {951}},          {"-FILL=FFF@0-5", {1203}},
        {"-FILL=@0-5", {941}},             {"-FILL=FF@0-5,", {924}},
        {"-FILL=FF@0-5,x", {930}},         {"-FILL=001122334455667788@0-5", {1204}},
        {"-SERIAL=11223344556677889900@0", {956}},    {"-SERIAL=12", {941}},
        {"-SERIAL=12@0r0", {941}},         {"-SERIAL=1234@FFFFFFFF", {3301}},
        {"-MASK=FF@0", {941}},             {"-STRING=AB", {941}},
        {"-CK=0-F@20w7", {948}},           {"-CK=0-F@20g9", {1240}},
        {"-CK=F-0@20", {949}},             {"-FIND=12@0-F/0", {1245}},
        {"-FIND=1234M12@0-F", {1201}},     {"-LOGFILE", {941}},
        {"-addressing=5", {928}},          {"-STRING@FFFFFFFE=AB", {3301}},
        {"-CK=0-FFFFFFFF@0", {945}},          {"-addressing=4", {}},
        {"-FILL=FF@0-FFFFFFFF", {3310}},      {"-FILL=FF@0-FFFFFF", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg);
        ScratchDir dir;
        RunResult r = moskel(dir, {c.arg, "-O"});
        std::vector<unsigned> got = qeltest::message_numbers(r.err);
        std::erase(got, 963u);  // a checksum over unused memory
        EXPECT_EQ(got, c.messages) << r.err;
    }
    ScratchDir dir;
    RunResult r = moskel(dir, {"-CK=0-1@10", "-CK=0-1@20", "-CK=0-1@30", "-CK=0-1@40", "-O"});
    EXPECT_EQ(count(qeltest::message_numbers(r.err), 1198), 1u) << r.err;
    r = moskel(dir, {"-addressing=2", "-addressing=1", "-O"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{1198});
}

TEST(MoskelEdits, FindReplaceAndDelete) {
    ScratchDir dir;
    qeltest::write_file(dir / "a.hex", intel_hex(run_of(0, {0x12, 0x34, 0x52, 0x00, 0x12, 0x99, 0x52, 0x00})));
    // A masked find matches every pair that starts with 12; replacement bytes go least significant first.
    RunResult r = moskel(dir, {"a.hex", "-FIND=1200MFF00@0-7/2w,REPLACE=ABCD", "-FIND=5200@0-7,DELETE", "-SIZE",
                               "-Oout.hex", "-logfile=out.hxl"});
    EXPECT_EQ(count(qeltest::message_numbers(r.err), 1212), 2u) << r.err;
    EXPECT_EQ(read_hex(qeltest::read_file(dir / "out.hex")), (ByteMap{{0, 0xCD}, {1, 0xAB}, {4, 0xCD}, {5, 0xAB}}));
    // 8 input bytes + 4 replacement stores - 4 deletions.
    EXPECT_NE(r.out.find("Total data: 8 (8h) bytes"), std::string::npos) << r.out;
    const std::string log = qeltest::read_file(dir / "out.hxl");
    EXPECT_NE(log.find("found (5200h) at address 2h and deleted\n  found (5200h) at address 6h and deleted"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("found (1234h) at address 0h, replaced with (ABCDh)"), std::string::npos) << log;

    // Finds see input data only: serial bytes never match; forced-input bytes do.
    r = moskel(dir, {"-SERIAL=5200@10", "-FIND=5200@0-1F,DELETE", "-Oout.hex", "-logfile=out.hxl"});
    EXPECT_NE(qeltest::read_file(dir / "out.hxl").find("No occurances found."), std::string::npos);
}

TEST(MoskelChecksums, EveryAlgorithmAgainstAnIndependentComputation) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
    ScratchDir dir;
    // 300 bytes from 0x101: odd and even addresses, and more than 256 bytes for the folding sums.
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 + 11);
    qeltest::write_file(dir / "d.hex", intel_hex(run_of(0x101, data)));
    std::string hexdata;
    for (uint8_t b : data) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", b);
        hexdata += buf;
    }
    qeltest::write_file(dir / "ck.py", R"PY(
import sys
start, data = int(sys.argv[1], 16), bytes.fromhex(sys.argv[2])
M = 0xFFFFFFFF
def checksum(alg, off):
  k = abs(alg)
  if k <= 4:
      total = off
      for i, b in enumerate(data):
          v = b << (8 * ((start + i) % k)) if k > 1 else b
          total = (total + v) if alg > 0 else (total - v)
      r = total & M
  elif k in (5, 6):
      acc = 0
      def tick(acc):
          if off <= 0xFFFF and acc & 1:
              acc ^= off
          if alg == 5:
              acc = (acc << 1) & M
              if acc & (1 << 24): acc |= 1
          elif alg == 6:
              acc = ((acc << 1) | (acc >> 31)) & M
          else:
              acc >>= 1
          return acc
      for i, b in enumerate(data):
          odd = (start + i) % 2
          if k == 5:
              acc |= b << 16
              for _ in range(8): acc = tick(acc)
          elif not odd:
              acc |= b << (24 if alg == 6 else 16)
          else:
              acc |= b << (16 if alg == 6 else 24)
              for _ in range(16): acc = tick(acc)
      for _ in range(15): acc = tick(acc)
      r = acc
  else:
      bits, unit = (8, 0xFF) if k == 7 else (16, 0xFFFF)
      fold = lambda x: (x & unit) + ((x >> bits) & unit) if k == 7 else (x & 0xFFFF) + (x >> 16)
      s1 = s2 = n = 0
      for i, b in enumerate(data):
          a = start + i
          if k == 7:
              s1 += b; s2 += s1; n += 1
          else:
              s1 += b << (8 * (a % 2))
              if a % 2 == 0: continue
              s2 += s1; n += 1
          s1 &= M; s2 &= M
          if alg > 0 and n == 256:
              s1, s2, n = fold(s1), fold(s2), 0
      if alg > 0:
          if n: s1, s2 = fold(s1), fold(s2)
          s1, s2 = fold(s1), fold(s2)
      r = ((s2 << bits) | (s1 & unit)) & M
  return r
for alg in range(-8, 9):
    if alg: print(alg, "%08X" % checksum(alg, 0x1021 if abs(alg) in (5, 6) else 0x1234))

)PY");
    qeltest::RunOptions o;
    o.cwd = dir.path();
    RunResult py = qeltest::run_program("/usr/bin/env", {"python3", "ck.py", "101", hexdata}, o);
    ASSERT_EQ(py.status, 0) << py.err;
    std::map<int, uint32_t> want;
    std::istringstream lines(py.out);
    for (int alg; lines >> alg;) lines >> std::hex >> want[alg] >> std::dec;
    ASSERT_EQ(want.size(), 16u) << py.out;
    for (const auto &[alg, expected] : want) {
        SCOPED_TRACE(alg);
        const std::string offset = std::abs(alg) == 5 || std::abs(alg) == 6 ? "1021" : "1234";
        RunResult r = moskel(dir, {"d.hex", "-CK=101-22C@400+" + offset + "w4g" + std::to_string(alg), "-Oout.hex"});
        ASSERT_EQ(r.status, 0) << r.err;
        const unsigned width = std::abs(alg) == 7 ? 2 : 4;  // 7 and -7 always give 2 bytes
        const ByteMap got = read_hex(qeltest::read_file(dir / "out.hex"));
        uint32_t result = 0;
        for (unsigned j = 0; j < width; ++j) result = (result << 8) | got.at(0x400 + j);  // w4: big-endian
        EXPECT_EQ(result, width == 4 ? expected : expected & 0xFFFF);
    }
}

TEST(MoskelChecksums, ByteOrderTrailingCodesAndSweeps) {
    ScratchDir dir;
    qeltest::write_file(dir / "a.hex", intel_hex(run_of(0, {1, 2, 3})));
    struct Case {
        std::vector<std::string> args;
        std::vector<unsigned> messages;
        ByteMap result;  // bytes from 0x10
    };
    const Case cases[] = {
        {{"-CK=0-2@10"}, {}, run_of(0x10, {0x06, 0x00})},
        {{"-CK=0-2@10w2"}, {}, run_of(0x10, {0x00, 0x06})},
        {{"-CK=0-2@10w1"}, {}, run_of(0x10, {0x06})},
        {{"-CK=0-2@10w2t34"}, {}, run_of(0x10, {0x00, 0x34, 0x06, 0x34})},
        // The second range covers the first's destination: computed in a second sweep.
        {{"-CK=0-11@20w1", "-CK=0-2@10"}, {963}, ByteMap{{0x10, 0x06}, {0x11, 0x00}, {0x20, 0x0C}}},
        // A range holding its own unforced destination can't be computed (no output); forced it sums the zeros.
        {{"-CK=0-11@10"}, {945}, {}},
        {{"+-CK=0-11@10"}, {963}, run_of(0x10, {0x06, 0x00})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = {"a.hex", "-Oout.hex"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::filesystem::remove(dir / "out.hex");
        RunResult r = moskel(dir, args);
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << r.err;
        ByteMap got = read_hex(qeltest::read_file(dir / "out.hex"));
        got.erase(got.begin(), got.lower_bound(0x10));
        EXPECT_EQ(got, c.result);
    }
}

TEST(MoskelLog, RangesLegendAndMap) {
    ScratchDir dir;
    qeltest::write_file(dir / "a.hex", intel_hex(run_of(0, std::vector<uint8_t>(16, 0x11))));
    RunResult r = moskel(dir, {"a.hex", "-O", "-logfile=a.hxl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qeltest::read_file(dir / "a.hxl"),
              "### Moskel logfile and output summary ###\n### Memory Usage ###"
              "\n Unused memory ranges:\n  10h - 3Fh\n  \n a.hex ranges:\n  0h - Fh\n  "
              "\n### Hex Memory Map ###\n Legend:\n  - = Unused memory\n  F = Filled ROM\n  S = Stored serial code\n"
              "  A = Stored ASCII string\n  R = Reserved for checksum\n  C = Stored checksum result\n"
              "  T = Trailing code\n  & = Find & replace opcode\n  X = Find & delete opcode\n  1 = a.hex\n"
              "00000000: 1111111111111111------------------------------------------------\n");

    // Pages at 0 and 100h: the gap is an unused range of its own, or runs on from page 0's last unused cell.
    ByteMap two = run_of(0, std::vector<uint8_t>(64, 1));
    two[0x100] = 2;
    qeltest::write_file(dir / "b.hex", intel_hex(two));
    r = moskel(dir, {"b.hex", "-O", "-logfile=b.hxl", "-SIZE"});
    std::string log = qeltest::read_file(dir / "b.hxl");
    // The gap line comes even before the kind's header.
    EXPECT_NE(log.find("### Memory Usage ###40h - FFh\n  \n Unused memory ranges:\n  101h - 13Fh\n  "), std::string::npos)
        << log;
    EXPECT_NE(log.find("\nTotal data: 65 (41h) bytes\n"), std::string::npos);
    EXPECT_NE(log.find("\n00000000: 1111"), std::string::npos);
    EXPECT_NE(log.find("\n00000100: 1---"), std::string::npos);
    two.erase(0x3F);
    qeltest::write_file(dir / "b.hex", intel_hex(two));
    r = moskel(dir, {"b.hex", "-O", "-logfile=b.hxl"});
    log = qeltest::read_file(dir / "b.hxl");
    EXPECT_NE(log.find("\n Unused memory ranges:\n  3Fh - FFh\n  101h - 13Fh\n  "), std::string::npos) << log;
}
