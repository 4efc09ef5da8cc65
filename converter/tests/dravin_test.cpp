// dravin run as korrin runs it: command lines, output names, listings.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "convtest.h"

namespace {

namespace fs = std::filesystem;

class DravinProgram : public ::testing::Test {
protected:
    // Copies a family's fixture files into the scratch directory under `stem`.
    void fixture(const std::string &family, const std::string &stem = "main") {
        for (const char *ext : {".hex", ".sym", ".sdb"}) {
            std::string text = qeltest::read_file(fs::path(QEL_TEST_DATA) / family / (std::string("main") + ext));
            if (stem != "main" && std::string(ext) == ".sym") text = std::regex_replace(text, std::regex("main\\.obj"), stem + ".obj");
            qeltest::write_file(dir_ / (stem + ext), text);
        }
    }
    qeltest::RunResult dravin(const std::vector<std::string> &args) {
        qeltest::RunOptions o;
        o.cwd = dir_.path();
        o.timeout_seconds = 60;
        o.env_set = {{"SOURCE_DATE_EPOCH", "0"}, {"TZ", "UTC"}};
        return qeltest::run_program(qeltest::stage_program("dravin"), args, o);
    }
    std::string edf() const { return "--edf=" + (qeltest::stage_bin().parent_path() / "dat" / "en_msgs.txt").string(); }
    qeltest::ScratchDir dir_;
};

TEST_F(DravinProgram, ListingGoldenPerFamily) {
    struct Case {
        const char *family;
        std::vector<std::string> args;
    } cases[] = {
        {"qel12", {"-k", "-m", "-PQL12C20,12C2,QEL12", "-NCODE,ENTRY,STRING,STRCODE"}},
        {"qel14", {"-k", "-m", "-PQL14D84,14D8,QEL14", "-NCONST,CODE,STRCODE,ENTRY,STRING"}},
        {"qel14e", {"-k", "-m", "-PQL14EC13,E0C1,QEL14E", "-NCONST,CODE,STRCODE,ENTRY,STRING"}},
    };
    for (const Case &c : cases) {
        fixture(c.family);
        std::vector<std::string> args{edf()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"main.hex", "main.sym", "-ovelcof"});
        qeltest::RunResult w = dravin(args);
        EXPECT_EQ(w.status, 0) << c.family << w.err << w.out;
        EXPECT_EQ(w.err, "") << c.family;
        qeltest::RunResult l = dravin({edf(), "-d", "-v", "-v", "main.cof"});
        EXPECT_EQ(l.status, 0) << c.family << l.err;
        EXPECT_EQ(l.out, qeltest::read_file(fs::path(QEL_TEST_DATA) / c.family / "main.lst")) << c.family;
    }
}

// Every dravin command line of the driver's golden commands is taken as it stands.
TEST_F(DravinProgram, DriverCommandLinesAreAccepted) {
    fixture("qel14");
    fixture("qel14", "x");
    int seen = 0;
    for (const auto &entry : fs::directory_iterator(fs::path(QEL_SOURCE_DIR) / "driver/tests/data/commands")) {
        std::istringstream in(qeltest::read_file(entry.path()));
        std::string line;
        std::vector<std::vector<std::string>> commands;
        bool inside = false;
        while (std::getline(in, line)) {
            if (line == "dravin") {
                commands.emplace_back();
                inside = true;
            } else if (inside && line.rfind("    ", 0) == 0) {
                std::string word = line.substr(4);
                if (word.rfind("--edf=", 0) == 0) word = edf();
                commands.back().push_back(word);
            } else {
                inside = false;
            }
        }
        for (const auto &args : commands) {
            ++seen;
            qeltest::RunResult r = dravin(args);
            std::vector<unsigned> m = qeltest::message_numbers(r.err);
            const bool later_format = std::none_of(args.begin(), args.end(), [](const std::string &a) {
                return a == "-ovelcof" || a == "-ocof" || a == "-ocod" || a == "-oelf";
            });
            EXPECT_EQ(r.err.find("Unrecognized"), std::string::npos) << entry.path() << r.err;
            if (later_format) {
                EXPECT_EQ(m, std::vector<unsigned>{3603}) << entry.path() << r.err;
            } else {
                EXPECT_EQ(r.status, 0) << entry.path() << r.err;
                EXPECT_TRUE(m.empty()) << entry.path() << r.err;
                const std::string ext = args.back() == "-ocod" ? ".cod" : args.back() == "-oelf" ? ".elf" : ".cof";
                EXPECT_TRUE(fs::exists(dir_ / ((args.back() == "-ovelcof" ? "main" : "x") + ext)));
            }
        }
    }
    EXPECT_GT(seen, 10);
}

TEST_F(DravinProgram, OutputNamesAndTheInputsTheyMayNotReplace) {
    fixture("qel14", "prog");
    const std::string sym_before = qeltest::read_file(dir_ / "prog.sym");
    // prog.cof after the first input; the next name follows the previous output,
    // which here would be an input: refused.
    qeltest::RunResult r = dravin({edf(), "-PQL14D84", "-NCODE", "prog.hex", "prog.sym", "-ovelcof", "-os19"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3606}) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::exists(dir_ / "prog.cof"));
    r = dravin({edf(), "prog.sym", "-ozarvo"});
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3606}) << r.err;
    EXPECT_EQ(qeltest::read_file(dir_ / "prog.sym"), sym_before);
    // An explicit name is used as given; a later name replaces it; a second -o of the
    // same row adds nothing.
    r = dravin({edf(), "prog.hex", "-o", "s19", "first.x", "-os19", "out.srec", "-oihex", "copy"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "first.x"));
    EXPECT_TRUE(fs::exists(dir_ / "out.srec"));
    EXPECT_EQ(qeltest::read_file(dir_ / "copy.hex"), qeltest::read_file(dir_ / "prog.hex"));
    // No temporary files are left beside the outputs.
    EXPECT_EQ(qeltest::list_files(dir_.path()).size(), 6u);
}

std::vector<unsigned> with_603(std::vector<unsigned> v, int n) {
    v.insert(v.end(), static_cast<size_t>(n), 603u);
    return v;
}

TEST_F(DravinProgram, OptionsAndTheirMessages) {
    fixture("qel14");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<unsigned> messages;
        const char *in_err;  // a text the standard error stream holds, or null
    } cases[] = {
        {{"main.hex", "-o", "-v"}, 1, with_603({602}, 14), nullptr},  // an empty key fits every row
        {{"main.hex", "-oco"}, 0, {603}, nullptr},                 // .COD chosen, COFF ambiguous
        {{"main.hex", "-onosuch"}, 1, {604, 613}, nullptr},
        {{"main.hex"}, 1, {613}, nullptr},
        {{"-os19"}, 1, {614}, nullptr},
        {{"-W-10", "-c", "main.hex"}, 1, {523}, "Confirmed as Intel HEX"},
        {{"-w", "-c", "main.hex"}, 1, {393}, nullptr},
        {{"--pathspec=a", "-c", "main.hex"}, 1, {608}, nullptr},
        {{"-p", "-n", "-c", "main.hex"}, 1, {609, 610}, nullptr},
        {{"-c", "nosuch.hex"}, 1, {141}, nullptr},
        {{"-c", "/dev/zero"}, 1, {141}, nullptr},  // no device is read: it could be endless
        {{"-d", "main.hex"}, 1, {634}, nullptr},
        {{"-c", "main.sdb"}, 1, {605}, nullptr},
        {{"-z"}, 1, {}, "Unrecognized option '-z'\nDRAVIN: the symbol file reformatter\n"},
        {{"-h"}, 1, {}, "Usage: dravin [options] input_files"},
        {{"-l"}, 0, {}, "velcoff    Velmora COFF\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{edf()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        qeltest::RunResult r = dravin(args);
        std::string shown = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(r.status, c.status) << shown << r.err;
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << shown << r.err;
        if (c.in_err) {
            EXPECT_NE(r.err.find(c.in_err), std::string::npos) << shown << r.err;
        }
    }
}

TEST_F(DravinProgram, DiagnosticsToAFileAndMessageFormats) {
    qeltest::write_file(dir_ / "err.txt", "before\n");
    qeltest::RunResult r = dravin({edf(), "-Eerr.txt", "-c", "nosuch.hex"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    std::string text = qeltest::read_file(dir_ / "err.txt");
    EXPECT_EQ(text.rfind("before\n", 0), 0u);  // appended to
    EXPECT_EQ(qeltest::message_numbers(text), std::vector<unsigned>{141});
    // -e alone strips extensions: two names that differ only in it are one file.
    fixture("qel14");
    r = dravin({edf(), "-e", "-v", "main.sym", "-ozarvo", "out.sym"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("File: main\n"), std::string::npos) << r.err;
}

// A program on the search path; empty when there is none.
fs::path on_path(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string d;
    while (std::getline(dirs, d, ':'))
        if (!d.empty() && fs::exists(fs::path(d) / name)) return fs::path(d) / name;
    return {};
}

// The images written are read back by an independent reader into the same bytes.
TEST_F(DravinProgram, ImagesReadByAnIndependentReader) {
    const fs::path srec_cat = on_path("srec_cat");
    if (srec_cat.empty()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
    // 40 bytes that cross a 64 KB boundary, given as two records.
    std::string hex;
    auto rec = [](uint32_t count, uint32_t address, uint32_t type, const std::vector<uint8_t> &data) {
        uint32_t sum = count + (address >> 8) + (address & 0xFF) + type;
        std::string r = fmt(":%2.2X%4.4X%2.2X", count, address & 0xFFFF, type);
        for (uint8_t b : data) {
            r += fmt("%2.2X", b);
            sum += b;
        }
        return r + fmt("%2.2X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    };
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    hex += rec(20, 0xFFF0, 0, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20));
    hex += rec(2, 0, 4, {0x00, 0x01});
    hex += rec(20, 0x0004, 0, std::vector<uint8_t>(bytes.begin() + 20, bytes.end()));
    hex += ":00000001FF\n";
    qeltest::write_file(dir_ / "in.hex", hex);
    qeltest::RunResult r = dravin({edf(), "in.hex", "-os19", "out.s19", "-oihex", "out.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    qeltest::RunOptions o;
    o.cwd = dir_.path();
    for (const auto &[file, kind] : {std::pair{"out.s19", "-motorola"}, std::pair{"out.hex", "-intel"}}) {
        qeltest::RunResult c = qeltest::run_program(
            srec_cat, {file, kind, "-offset", "-0xFFF0", "-o", std::string(file) + ".bin", "-binary"}, o);
        ASSERT_EQ(c.status, 0) << file << c.err;
        EXPECT_EQ(qeltest::read_bytes(dir_ / (std::string(file) + ".bin")), bytes) << file;
    }
}

TEST_F(DravinProgram, DamagedInputsEndWithAMessage) {
    fixture("qel14");
    qeltest::write_file(dir_ / "bad.hex", ":100000000102\n");
    qeltest::write_file(dir_ / "cut.cof", std::string("\x40\x12\x01\x00", 4) + std::string(16, '\xFF'));
    // Each message once: a listing that fails has said why, so no 634 follows it.
    struct Case {
        std::vector<std::string> args;
        std::vector<unsigned> messages;
    } cases[] = {
        {{"-iihex", "bad.hex", "-ovelcof", "-PQL14D84", "-NCODE"}, {636}},
        {{"-ivelcoff", "cut.cof", "-os19"}, {1043, 1037}},
        {{"-d", "-v", "-ivelcoff", "cut.cof"}, {1036, 1037}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{edf()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        qeltest::RunResult r = dravin(args);
        EXPECT_EQ(r.status, 1) << c.args[1] << r.err;
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << c.args[1] << r.err;
        EXPECT_FALSE(r.signalled);
    }
}

// Formats that are read or listed but never written are refused: no file is
// made; a format without a listing says so when asked for one.
TEST_F(DravinProgram, FormatsNotWrittenOrNotListedAreRefused) {
    fixture("qel14");
    for (const char *key : {"-otsk", "-oubrof"}) {
        qeltest::RunResult r = dravin({edf(), "main.hex", "main.sym", key, "out.x"});
        EXPECT_EQ(r.status, 1) << key << r.err;
        EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{3603}) << key << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "out.x")) << key;
    }
    qeltest::RunResult r = dravin({edf(), "-d", "main.hex"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qeltest::message_numbers(r.err), std::vector<unsigned>{634}) << r.err;
}

// Types nested far beyond what C programs have: a pointer chain longer than a
// type key's old cut, function types and structures nested deeply, each at
// the size that used to overflow the stack. Chains within the limits are
// written; a longer chain, or structures nested past the writers' depth, are
// refused with a message, and a run that failed leaves no output file.
TEST_F(DravinProgram, DeeplyNestedTypesAreWrittenOrRefused) {
    auto module = [&](const std::string &name, const std::string &body) {
        qeltest::write_file(dir_ / (name + ".sdb"), "[p GLOBOPT QEL14 ]\n\"1 " + name + ".c\n" + body);
        qeltest::write_file(dir_ / (name + ".sym"), "_main 100 0 CODE\n_x 20 0 BANK0\n%segments\ntext 200 2FF CODE 200\n"
                                                    "bss 20 7F BANK0 20\n%locals\n" + name + ".obj\n" + name + ".c\n");
    };
    auto repeat = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    module("p64", "[v _x `" + repeat("*", 64) + "i 1 e 2 0 ]\n");
    module("f33", "[v _x `" + repeat("F(", 33) + "i 1 e 2 0 ]\n");
    module("p50k", "[v _x `" + repeat("*", 50000) + "i 1 e 2 0 ]\n");
    std::string structs = "[s S0 s0 2 `i 1 a 2 0 ]\n";
    for (int k = 1; k < 20000; ++k)
        structs += "[s S" + std::to_string(k) + " s" + std::to_string(k) + " 2 `S" + std::to_string(k - 1) + " 1 a 2 0 ]\n";
    module("s20k", structs + "[v _x `S19999 1 e 2 0 ]\n");
    qeltest::write_file(dir_ / "a.hex", ":0400000001020304F2\n:00000001FF\n");
    struct Case {
        const char *module, *format;
        std::vector<unsigned> messages;
    } cases[] = {
        {"p64", "-oelf", {}},       {"p64", "-oeomf51", {}},    {"f33", "-oelf", {}},
        {"p50k", "-oelf", {3650}},  {"p50k", "-oeomf51", {3650}},
        {"s20k", "-oelf", {3651}},  {"s20k", "-oeomf51", {3651}}, {"s20k", "-ocod", {}},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.module) + " " + c.format;
        fs::remove(dir_ / "out.x");
        qeltest::RunResult r = dravin({edf(), "-pQL14C80", "a.hex", std::string(c.module) + ".sym", c.format, "out.x"});
        EXPECT_FALSE(r.signalled) << where;
        EXPECT_EQ(r.status, c.messages.empty() ? 0 : 1) << where << r.err;
        EXPECT_EQ(qeltest::message_numbers(r.err), c.messages) << where << r.err;
        EXPECT_EQ(fs::exists(dir_ / "out.x"), c.messages.empty()) << where;
    }
}

}  // namespace
