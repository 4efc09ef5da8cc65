// Switch lowering: the strategy each kind of switch must get on each family,
// the split of wider switches into one-byte switches, the report, and the
// code of the two strategies that write code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "emit.h"
#include "format.h"
#include "genmar.h"
#include "switchlow.h"
#include "symtypes.h"
#include "targetmem.h"

namespace switchlow_test {

namespace {

std::vector<std::string> g_lines;
void capture(const char *line) { g_lines.emplace_back(line); }

struct SwitchRun {
    SwitchRun(int family, uint32_t romSize) {
        gen_reset();
        asmwriter_reset();
        targetmodel_reset();
        targetmodel().family = family;
        targetmodel().romSize = romSize;
        asmwriter().family = family;
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
        alert_set_position("sw.c", &gen.curSrcLine, nullptr, nullptr);
        alert_set_level(0);
        alert_control(0, ALERT_RESET);
        static unsigned line = 0;
        gen.curSrcFile = "sw.c";
        gen.curSrcLine = ++line;
    }
    ~SwitchRun() {
        alert_set_output_hook(nullptr);
        if (out_) {
            std::fclose(out_);
            std::free(buf_);
        }
        asmwriter().out = stdout;
    }
    std::string messages() const {
        std::string all;
        for (const std::string &l : g_lines) all += l;
        return all;
    }
    // Output of the assembly writer from here on.
    void captureAsm() {
        out_ = open_memstream(&buf_, &size_);
        asmwriter().out = out_;
    }
    std::string asmText() {
        std::fflush(out_);
        return std::string(buf_, size_);
    }
    FILE *out_ = nullptr;
    char *buf_ = nullptr;
    size_t size_ = 0;
};

// A switch record as the lowering makes it of a switch node: case values of
// the value's size, labels 100, 101, ... in case order, default label 99.
SwitchPtr makeSwitch(const std::vector<int64_t> &values, uint32_t size, int request) {
    SwitchPtr s = newSwitch();
    s->valueSize = size;
    s->partSize = size;
    s->request = request;
    s->defaultLabel = 99;
    const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
    uint32_t label = 100;
    for (int64_t v : values) s->cases.push_back(SwitchCase{static_cast<uint32_t>(v) & mask, label++, size});
    caseRange(*s);
    return s;
}

std::vector<int64_t> range(int64_t first, int64_t last) {
    std::vector<int64_t> v;
    for (int64_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

TEST(SwitchLowering, EachKindOfSwitchGetsItsStrategy) {
    struct Row {
        const char *what;
        int family;
        uint32_t rom;
        std::vector<int64_t> values;
        int request;
        const char *chosen;
        bool refused;   // message 1380
    };
    const std::vector<Row> rows = {
        {"three cases, 2K Qel14", kQel14, 2048, {1, 2, 3}, kSwitchAuto, "simple_byte", false},
        {"three cases asked for constant time", kQel14, 2048, {1, 2, 3}, kSwitchTime, "direct_byte", false},
        {"three cases asked for a search", kQel14, 2048, {1, 2, 3}, kSwitchSearch, "simple_byte", true},
        {"a table asked for on Qel12", kQel12, 512, {1, 2, 3}, kSwitchDirect, "simple_byte", true},
        {"dense on Qel14E", kQel14E, 8192, range(10, 29), kSwitchSpace, "direct_byte", false},
        {"dense on 8K Qel14, for space", kQel14, 8192, range(10, 29), kSwitchSpace, "simple_byte", false},
        {"dense on 8K Qel14, for speed", kQel14, 8192, range(10, 29), kSwitchSpeed, "direct_byte", false},
        {"dense on Qel12", kQel12, 512, range(10, 29), kSwitchSpeed, "simple_byte", false},
        {"sparse", kQel14E, 8192, {1, 60, 200}, kSwitchSpeed, "simple_byte", false},
        {"negative, both ends of the byte", kQel14E, 8192, {-128, -3, -2, -1, 0, 1, 2, 3, 127}, kSwitchSpeed,
         "simple_byte", false},
        {"a single case", kQel14E, 8192, {42}, kSwitchAuto, "simple_byte", false},
        {"a single case asked for a table", kQel14E, 8192, {42}, kSwitchDirect, "direct_byte", false},
    };
    for (const Row &r : rows) {
        SwitchRun run(r.family, r.rom);
        SwitchPtr s = makeSwitch(r.values, 1, r.request);
        SwitchPtr t = chooseSwitchTree(*s);
        ASSERT_TRUE(t) << r.what;
        ASSERT_TRUE(t->strategy) << r.what;
        EXPECT_STREQ(t->strategy->name, r.chosen) << r.what << "\n" << t->text;
        EXPECT_EQ(run.messages().find("(1380)") != std::string::npos, r.refused) << r.what << run.messages();
        EXPECT_NE(t->text.find(std::string(";\tChosen strategy is ") + r.chosen + "\n\n"), std::string::npos);
        // Qel12 has no computed jump: the table is never a candidate there.
        if (r.family == kQel12) {
            EXPECT_EQ(t->text.find("; direct_byte"), std::string::npos) << t->text;
        }
    }
}

TEST(SwitchLowering, ReportListsTheCandidatesWithTheirCosts) {
    SwitchRun run(kQel14, 2048);
    SwitchPtr s = makeSwitch({1, 2, 3}, 1, kSwitchAuto);
    SwitchPtr t = chooseSwitchTree(*s);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text,
              "; Switch size 1, requested type \"auto\"\n"
              "; Number of cases is 3, Range of values is 1 to 3\n"
              "; switch strategies available:\n"
              "; Name         Bytes Cycles\n"
              "; simple_byte    10     6 (average)\n"
              "; direct_byte    19    16 (fixed)\n"
              ";\tChosen strategy is simple_byte\n\n");
    // For constant time the table comes first whatever it costs.
    s->request = kSwitchTime;
    t = chooseSwitchTree(*s);
    ASSERT_TRUE(t);
    EXPECT_LT(t->text.find("; direct_byte"), t->text.find("; simple_byte"));
}

// Every case can be found again by following the tree from the top: the
// value's bytes, high to low, lead through sub-switches (reached by their
// labels, wherever in the tree they were emitted) to the case's label.
void collect(const SwitchInfo &s, std::vector<const SwitchInfo *> &all) {
    all.push_back(&s);
    for (const SwitchPtr &u : s.subs) collect(*u, all);
}

uint32_t follow(const SwitchInfo &top, uint32_t value) {
    std::vector<const SwitchInfo *> all;
    collect(top, all);
    const SwitchInfo *s = &top;
    for (int guard = 0; guard < 8; ++guard) {
        const uint32_t part = (value >> (8 * s->partIndex)) & 0xFF;
        uint32_t next = s->defaultLabel;
        for (const SwitchCase &c : s->cases)
            if (c.value == part) next = c.label;
        const SwitchInfo *sub = nullptr;
        for (const SwitchInfo *u : all)
            if (u != &top && u->label == next) sub = u;
        if (!sub) return next;
        s = sub;
    }
    return 0;
}

TEST(SwitchLowering, WiderSwitchesAreSplitIntoByteSwitches) {
    struct Row {
        const char *what;
        uint32_t size;
        std::vector<int64_t> values;
        uint32_t topIndex, topCount, subCount;
    };
    const std::vector<Row> rows = {
        {"16-bit sparse", 2, {-500, 3, 1000, 30000, 32767, -32768}, 1, 2, 6},
        {"16-bit, two cases with one high byte", 2, {0x1234, 0x1256, 0x7F00}, 1, 2, 2},
        {"24-bit", 3, {0x123456, 0x12FFFF, -1, 0}, 2, 3, 3},
        // Split twice: the 16-bit halves' switches come along as sub-switches.
        {"32-bit", 4, {70000, -70000, 65536, 0x7FFFFFFF, INT32_MIN, -1, 0, 255}, 3, 4, 6 + 4},
    };
    for (const Row &r : rows) {
        SwitchRun run(kQel14E, 8192);
        SwitchPtr s = makeSwitch(r.values, r.size, kSwitchSpeed);
        SwitchPtr t = chooseSwitchTree(*s);
        ASSERT_TRUE(t) << r.what;
        // The top switch decides on the highest byte.
        EXPECT_EQ(t->partSize, 1u) << r.what;
        EXPECT_EQ(t->partIndex, r.topIndex) << r.what;
        EXPECT_EQ(t->partCount, r.topCount) << r.what;
        EXPECT_EQ(t->subs.size(), r.subCount) << r.what;
        EXPECT_EQ(t->text.rfind(fmt("; Switch on %u bytes has been partitioned into a top level switch of size 1, and %u",
                                    r.size == 4 ? 2u : r.size, r.size == 4 ? 4u : static_cast<unsigned>(r.subCount)),
                                0),
                  0u)
            << r.what << "\n" << t->text;
        const uint32_t mask = r.size >= 4 ? 0xFFFFFFFFu : (1u << (8 * r.size)) - 1;
        uint32_t label = 100;
        for (int64_t v : r.values) {
            const uint32_t value = static_cast<uint32_t>(v) & mask;
            EXPECT_EQ(follow(*t, value), label) << r.what << " case " << v;
            // The neighbours of a case that are no case reach the default.
            for (uint32_t n : {value - 1, value + 1}) {
                n &= mask;
                bool isCase = false;
                for (int64_t w : r.values) isCase = isCase || ((static_cast<uint32_t>(w) & mask) == n);
                if (!isCase) {
                    EXPECT_EQ(follow(*t, n), 99u) << r.what << " value " << n;
                }
            }
            ++label;
        }
    }
}

TEST(SwitchLowering, EveryMemberOfATreeIsAByteSwitch) {
    SwitchRun run(kQel12, 512);
    SwitchPtr s = makeSwitch({70000, -70000, 65536}, 4, kSwitchAuto);
    SwitchPtr t = chooseSwitchTree(*s);
    ASSERT_TRUE(t);
    std::vector<const SwitchInfo *> todo = {t.get()};
    unsigned members = 0;
    while (!todo.empty()) {
        const SwitchInfo *m = todo.back();
        todo.pop_back();
        ++members;
        ASSERT_TRUE(m->strategy);
        EXPECT_EQ(m->partSize, 1u);
        EXPECT_EQ(m->partCount, 4u);
        for (const SwitchPtr &u : m->subs) todo.push_back(u.get());
    }
    // The top switch on byte 3; one switch on byte 2 per value of byte 3
    // (0x00, 0xFF); one on byte 1 per value of the high half (0x0001,
    // 0xFFFE); one on byte 0 per value of the upper three bytes (0x000111,
    // 0x000100, 0xFFFEEE).
    EXPECT_EQ(members, 1u + 2u + 2u + 3u);
}

TEST(SwitchLowering, CompareChainCode) {
    SwitchRun run(kQel14, 2048);
    run.captureAsm();
    SwitchPtr s = makeSwitch({3, 1, 200}, 1, kSwitchSimple);
    SwitchPtr t = chooseSwitchTree(*s);
    ASSERT_TRUE(t);
    t->text.clear();
    emitSwitch(*t);
    EXPECT_EQ(run.asmText(),
              "\txorlw\t1^0\t; case 1\n\tskipnz\n\tgoto\tl101\n"
              "\txorlw\t3^1\t; case 3\n\tskipnz\n\tgoto\tl100\n"
              "\txorlw\t200^3\t; case 200\n\tskipnz\n\tgoto\tl102\n"
              "\tgoto\tl99\n");
}

TEST(SwitchLowering, CompareChainOfEveryByteValueHasNoDefault) {
    SwitchRun run(kQel12, 512);
    run.captureAsm();
    SwitchPtr s = makeSwitch(range(0, 255), 1, kSwitchAuto);
    SwitchPtr t = chooseSwitchTree(*s);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->costBytes, 766u);
    t->text.clear();
    emitSwitch(*t);
    const std::string text = run.asmText();
    EXPECT_EQ(text.find("goto\tl99"), std::string::npos);
    EXPECT_EQ(text.find("case 255"), std::string::npos);
    EXPECT_NE(text.find("case 254\n\tskipnz\n\tgoto\tl354\n\tgoto\tl355\n"), std::string::npos);
}

TEST(SwitchLowering, SwitchWithoutCasesGoesToTheDefault) {
    SwitchRun run(kQel14E, 8192);
    run.captureAsm();
    SwitchPtr s = makeSwitch({}, 2, kSwitchTime);
    SwitchPtr t = chooseSwitchTree(*s);
    ASSERT_TRUE(t);
    t->text.clear();
    emitSwitch(*t);
    EXPECT_EQ(run.asmText(), "\tgoto\tl99\n");
}

TEST(SwitchLowering, JumpTableCode) {
    struct Row {
        int family;
        uint32_t rom;
        const char *expected;
    };
    // Cases 2, 3 and 5 (labels 100-102); the table's label is the first
    // fresh one of the run.
    const Row rows[] = {
        {kQel14, 2048,
         "\taddlw\t-2&0FFh\n\tskipc\n\tgoto\tl99\n\tmovwf\tfsr\n"
         "\tmovlw\t4\n\tsubwf\tfsr,w\n\tskipnc\n\tgoto\tl99\n"
         "\tmovlw\thigh(S2)\n\tmovwf\tpclath\n\tmovlw\tlow(S2)\n\taddwf\tfsr,w\n\tmovwf\tpc\n"
         "psect\tswtext1,local,class=CONST,delta=2\nglobal __pswtext1\n__pswtext1:\nS2:\n"
         "\tljmp\tl100\n\tljmp\tl101\n\tljmp\tl99\n\tljmp\tl102\n"},
        {kQel14E, 8192,
         "\taddlw\t-2&0FFh\n\tskipc\n\tgoto\tl99\n\tmovwf\tfsr0l\n"
         "\tmovlw\t4\n\tsubwf\tfsr0l,w\n\tskipnc\n\tgoto\tl99\n"
         "\tmovlw\thigh(S2)\n\tmovwf\tpclath\n\tclrc\n\trlf\tfsr0l,w\n\taddlw\tlow(S2)\n\tmovwf\tpc\n"
         "psect\tswtext1,local,class=CONST,delta=2\nglobal __pswtext1\n__pswtext1:\nS2:\n"
         "\tljmp\tl100\n\tljmp\tl101\n\tljmp\tl99\n\tljmp\tl102\n"},
        // One page: the long jump is a lone goto, one word an entry.
        {kQel14E, 2048,
         "\taddlw\t-2&0FFh\n\tskipc\n\tgoto\tl99\n\tmovwf\tfsr0l\n"
         "\tmovlw\t4\n\tsubwf\tfsr0l,w\n\tskipnc\n\tgoto\tl99\n"
         "\tmovlw\thigh(S2)\n\tmovwf\tpclath\n\tmovlw\tlow(S2)\n\taddwf\tfsr0l,w\n\tmovwf\tpc\n"},
    };
    for (const Row &r : rows) {
        SwitchRun run(r.family, r.rom);
        run.captureAsm();
        SwitchPtr s = makeSwitch({2, 3, 5}, 1, kSwitchDirect);
        SwitchPtr t = chooseSwitchTree(*s);
        ASSERT_TRUE(t);
        ASSERT_STREQ(t->strategy->name, "direct_byte");
        t->text.clear();
        emitSwitch(*t);
        const std::string text = run.asmText();
        EXPECT_EQ(text.substr(0, std::string(r.expected).size()), r.expected);
        // The function's text psect follows the table.
        EXPECT_NE(text.find("\tljmp\tl102\npsect\ttext"), std::string::npos) << text;
    }
}

}  // namespace

}  // namespace switchlow_test
