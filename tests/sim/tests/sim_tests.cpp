// The simulator on hand-assembled instruction words of each family.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim.h"
#include "testsupport.h"

using namespace qelsim;
using qeltest::ScratchDir;

namespace {

const Family kFamilies[] = {Family::Qel12, Family::Qel14, Family::Qel14E};

// ------------------------------------------------------------ encodings

struct ByteOp {
    const char *name;
    uint16_t op12, op14;
};
constexpr ByteOp kByteOps[] = {
    {"addwf", 0x1C0, 0x0700}, {"andwf", 0x140, 0x0500}, {"comf", 0x240, 0x0900},  {"decf", 0x0C0, 0x0300},
    {"incf", 0x280, 0x0A00},  {"iorwf", 0x100, 0x0400}, {"movf", 0x200, 0x0800},  {"rlf", 0x340, 0x0D00},
    {"rrf", 0x300, 0x0C00},   {"subwf", 0x080, 0x0200}, {"swapf", 0x380, 0x0E00}, {"xorwf", 0x180, 0x0600},
    {"decfsz", 0x2C0, 0x0B00}, {"incfsz", 0x3C0, 0x0F00},
    // Qel14E only (op12 unused).
    {"addwfc", 0, 0x3D00}, {"subwfb", 0, 0x3B00}, {"lslf", 0, 0x3500}, {"lsrf", 0, 0x3600}, {"asrf", 0, 0x3700},
};

uint16_t fop(Family f, const std::string &name, unsigned reg, bool to_f) {
    for (const ByteOp &o : kByteOps)
        if (name == o.name)
            return f == Family::Qel12 ? static_cast<uint16_t>(o.op12 | (to_f << 5) | (reg & 0x1F))
                                      : static_cast<uint16_t>(o.op14 | (to_f << 7) | (reg & 0x7F));
    ADD_FAILURE() << "no op " << name;
    return 0;
}

// bcf 0, bsf 1, btfsc 2, btfss 3
uint16_t bop(Family f, unsigned op, unsigned reg, unsigned bit) {
    return f == Family::Qel12 ? static_cast<uint16_t>(0x400 | op << 8 | bit << 5 | (reg & 0x1F))
                              : static_cast<uint16_t>(0x1000 | op << 10 | bit << 7 | (reg & 0x7F));
}
uint16_t movlw(Family f, uint8_t k) { return f == Family::Qel12 ? 0xC00 | k : 0x3000 | k; }
uint16_t movwf(Family f, unsigned reg) { return f == Family::Qel12 ? 0x020 | reg : 0x0080 | reg; }
uint16_t clrf(Family f, unsigned reg) { return f == Family::Qel12 ? 0x060 | reg : 0x0180 | reg; }
uint16_t goto_(Family f, unsigned k) { return f == Family::Qel12 ? 0xA00 | (k & 0x1FF) : 0x2800 | (k & 0x7FF); }
uint16_t call(Family f, unsigned k) { return f == Family::Qel12 ? 0x900 | (k & 0xFF) : 0x2000 | (k & 0x7FF); }
uint16_t ret(Family f) { return f == Family::Qel12 ? 0x800 : 0x0008; }
uint16_t nop() { return 0; }

RunLimits limit(uint64_t cycles) {
    RunLimits r;
    r.max_cycles = cycles;
    return r;
}

// A general-purpose byte of bank 0 in every family.
unsigned gpr(Family f) { return f == Family::Qel12 ? 0x10 : 0x20; }

struct Bench {
    Machine m;
    explicit Bench(Family f, uint32_t rom = 0x800, uint32_t banks = 4) : m(make_chip(f, rom, banks)) {}
    void program(const std::vector<uint16_t> &words, uint32_t at = 0) {
        m.poke_program(at, words);
        m.set_pc(at);
    }
    uint8_t mem(uint32_t a) { return m.peek(a).value_or(0xEE); }
};

// ------------------------------------------------------------ byte operations

struct AluCase {
    const char *op;
    uint8_t w, f;
    bool c_in;
    uint8_t result;
    int c, dc, z;  // -1: must be unchanged
};

// The same flag rules hold in every family.
const AluCase kAlu[] = {
    {"addwf", 0x0F, 0x01, false, 0x10, 0, 1, 0},
    {"addwf", 0x80, 0x80, false, 0x00, 1, 0, 1},
    {"addwf", 0x08, 0x08, true, 0x10, 0, 1, 0},  // carry in is not added
    {"subwf", 0x03, 0x05, false, 0x02, 1, 1, 0},
    {"subwf", 0x05, 0x03, true, 0xFE, 0, 0, 0},
    {"subwf", 0x05, 0x05, false, 0x00, 1, 1, 1},
    {"subwf", 0x01, 0x10, false, 0x0F, 1, 0, 0},  // borrow from bit 4 only
    {"andwf", 0xF0, 0x0F, false, 0x00, -1, -1, 1},
    {"iorwf", 0xF0, 0x0F, false, 0xFF, -1, -1, 0},
    {"xorwf", 0x5A, 0x5A, false, 0x00, -1, -1, 1},
    {"comf", 0x00, 0xFF, false, 0x00, -1, -1, 1},
    {"decf", 0x00, 0x01, true, 0x00, -1, -1, 1},
    {"incf", 0x00, 0xFF, false, 0x00, -1, -1, 1},
    {"movf", 0x12, 0x00, false, 0x00, -1, -1, 1},
    {"rlf", 0x00, 0x81, false, 0x02, 1, -1, -1},
    {"rlf", 0x00, 0x01, true, 0x03, 0, -1, -1},
    {"rrf", 0x00, 0x01, true, 0x80, 1, -1, -1},
    {"rrf", 0x00, 0x80, false, 0x40, 0, -1, -1},
    {"swapf", 0x00, 0x12, false, 0x21, -1, -1, -1},
};

const AluCase kAluE[] = {
    {"addwfc", 0x0F, 0x00, true, 0x10, 0, 1, 0},
    {"addwfc", 0xFF, 0x00, true, 0x00, 1, 1, 1},
    {"subwfb", 0x01, 0x01, false, 0xFF, 0, 0, 0},  // borrow in
    {"subwfb", 0x01, 0x02, true, 0x01, 1, 1, 0},
    {"subwfb", 0x00, 0x00, false, 0xFF, 0, 0, 0},
    {"lslf", 0x00, 0x81, false, 0x02, 1, -1, 0},
    {"lslf", 0x00, 0x80, true, 0x00, 1, -1, 1},
    {"lsrf", 0x00, 0x81, true, 0x40, 1, -1, 0},
    {"asrf", 0x00, 0x81, false, 0xC0, 1, -1, 0},
    {"asrf", 0x00, 0x01, false, 0x00, 1, -1, 1},
};

void check_alu(Family fam, const AluCase &c, bool to_f) {
    SCOPED_TRACE(std::string(family_name(fam)) + " " + c.op + (to_f ? ",f" : ",w") + " w=" + std::to_string(c.w) +
                 " f=" + std::to_string(c.f) + " c=" + std::to_string(c.c_in));
    Bench b(fam);
    const unsigned reg = gpr(fam);
    b.m.poke(reg, c.f);
    b.m.set_w(c.w);
    // Flags start opposite to what is expected, so unchanged flags show.
    const uint8_t before = static_cast<uint8_t>((c.c_in ? 1 : 0) | (c.dc == 1 ? 0 : 2) | (c.z == 1 ? 0 : 4) | 0x18);
    b.m.set_status(before);
    b.program({fop(fam, c.op, reg, to_f)});
    ASSERT_EQ(b.m.step(), Stop::None) << b.m.describe_stop();
    EXPECT_EQ(to_f ? b.mem(reg) : b.m.w(), c.result);
    EXPECT_EQ(to_f ? b.m.w() : b.mem(reg), to_f ? c.w : c.f);
    EXPECT_EQ(b.m.carry(), c.c < 0 ? c.c_in : c.c == 1);
    EXPECT_EQ(b.m.digit_carry(), c.dc < 0 ? (before & 2) != 0 : c.dc == 1);
    EXPECT_EQ(b.m.zero(), c.z < 0 ? (before & 4) != 0 : c.z == 1);
    EXPECT_EQ(b.m.pc(), 1u);
    EXPECT_EQ(b.m.cycles(), 1u);
}

TEST(SimAlu, ByteOperationsEveryFamilyBothDestinations) {
    for (Family fam : kFamilies)
        for (const AluCase &c : kAlu)
            for (bool to_f : {false, true}) check_alu(fam, c, to_f);
    for (const AluCase &c : kAluE)
        for (bool to_f : {false, true}) check_alu(Family::Qel14E, c, to_f);
}

TEST(SimAlu, ExtendedOperationsAreUndefinedOnQel14) {
    Bench b(Family::Qel14);
    b.program({fop(Family::Qel14E, "lslf", 0x20, true)});
    EXPECT_EQ(b.m.step(), Stop::BadInstruction);
}

TEST(SimAlu, ClearsMovesAndLiterals) {
    for (Family fam : kFamilies) {
        SCOPED_TRACE(family_name(fam));
        const bool q12 = fam == Family::Qel12;
        const unsigned reg = gpr(fam);
        Bench b(fam);
        b.program({movlw(fam, 0x3C), movwf(fam, reg), static_cast<uint16_t>(q12 ? 0x040 : 0x0103),
                   clrf(fam, reg + 1),
                   static_cast<uint16_t>(q12 ? 0xD00 | 0x81 : 0x3800 | 0x81),    // iorlw 0x81
                   static_cast<uint16_t>(q12 ? 0xE00 | 0x0F : 0x3900 | 0x0F),    // andlw 0x0F
                   static_cast<uint16_t>(q12 ? 0xF00 | 0x01 : 0x3A00 | 0x01)});  // xorlw 1
        b.m.poke(reg + 1, 0x77);
        b.m.step();
        EXPECT_EQ(b.m.w(), 0x3C);
        b.m.step();
        EXPECT_EQ(b.mem(reg), 0x3C);
        b.m.step();
        EXPECT_EQ(b.m.w(), 0);
        EXPECT_TRUE(b.m.zero());
        b.m.set_status(0x18);
        b.m.step();
        EXPECT_EQ(b.mem(reg + 1), 0);
        EXPECT_TRUE(b.m.zero());
        b.m.step();
        EXPECT_EQ(b.m.w(), 0x81);
        EXPECT_FALSE(b.m.zero());
        b.m.step();
        EXPECT_EQ(b.m.w(), 0x01);
        b.m.step();
        EXPECT_EQ(b.m.w(), 0x00);
        EXPECT_TRUE(b.m.zero());
        EXPECT_EQ(b.m.cycles(), 7u);
    }
}

TEST(SimAlu, AddlwAndSublwOnFourteenBitFamilies) {
    for (Family fam : {Family::Qel14, Family::Qel14E}) {
        Bench b(fam);
        b.program({0x3E00 | 0xF1, 0x3C00 | 0x10, 0x3C00 | 0x00});
        b.m.set_w(0x0F);
        b.m.step();  // addlw 0xF1: 0x0F + 0xF1 = 0x100
        EXPECT_EQ(b.m.w(), 0);
        EXPECT_TRUE(b.m.carry() && b.m.digit_carry() && b.m.zero());
        b.m.set_w(0x01);
        b.m.step();  // sublw 0x10: 0x10 - 1
        EXPECT_EQ(b.m.w(), 0x0F);
        EXPECT_TRUE(b.m.carry());
        EXPECT_FALSE(b.m.digit_carry());
        b.m.step();  // sublw 0: 0 - 0x0F borrows
        EXPECT_EQ(b.m.w(), 0xF1);
        EXPECT_FALSE(b.m.carry());
    }
}

// ------------------------------------------------------------ bits and skips

TEST(SimControl, BitOperationsAndSkipsCountCycles) {
    for (Family fam : kFamilies) {
        SCOPED_TRACE(family_name(fam));
        const unsigned reg = gpr(fam);
        Bench b(fam);
        b.m.poke(reg, 0x00);
        b.program({bop(fam, 1, reg, 7),   // bsf reg,7
                   bop(fam, 3, reg, 7),   // btfss reg,7: skips
                   nop(),
                   bop(fam, 2, reg, 7),   // btfsc reg,7: no skip
                   bop(fam, 0, reg, 7),   // bcf reg,7
                   fop(fam, "decfsz", reg, true),  // 0 -> 0xFF, no skip
                   movlw(fam, 1), movwf(fam, reg),
                   fop(fam, "decfsz", reg, false),  // W = 0: skip
                   nop(),
                   fop(fam, "incfsz", reg, true)});  // 1 -> 2, no skip
        b.m.step();
        EXPECT_EQ(b.mem(reg), 0x80);
        b.m.step();
        EXPECT_EQ(b.m.pc(), 3u);
        EXPECT_EQ(b.m.cycles(), 3u);
        b.m.step();
        EXPECT_EQ(b.m.pc(), 4u);
        b.m.step();
        EXPECT_EQ(b.mem(reg), 0x00);
        b.m.step();
        EXPECT_EQ(b.mem(reg), 0xFF);
        EXPECT_EQ(b.m.pc(), 6u);
        b.m.step();
        b.m.step();
        b.m.step();
        EXPECT_EQ(b.m.w(), 0);
        EXPECT_EQ(b.mem(reg), 1);
        EXPECT_EQ(b.m.pc(), 10u);
        b.m.step();
        EXPECT_EQ(b.mem(reg), 2);
        EXPECT_EQ(b.m.cycles(), 11u);
    }
}

// ------------------------------------------------------------ jumps, calls, paging

TEST(SimControl, GotoCallReturnAndTheStack) {
    for (Family fam : kFamilies) {
        SCOPED_TRACE(family_name(fam));
        Bench b(fam);
        b.program({call(fam, 0x10), goto_(fam, 0x20)});
        b.m.poke_program(0x10, {static_cast<uint16_t>(fam == Family::Qel12 ? 0x800 | 0x42 : 0x3400 | 0x42)});
        b.m.step();
        EXPECT_EQ(b.m.pc(), 0x10u);
        ASSERT_EQ(b.m.stack().size(), 1u);
        EXPECT_EQ(b.m.stack()[0], 1u);
        EXPECT_EQ(b.m.cycles(), 2u);
        b.m.step();  // retlw 0x42
        EXPECT_EQ(b.m.pc(), 1u);
        EXPECT_EQ(b.m.w(), 0x42);
        EXPECT_EQ(b.m.cycles(), 4u);
        EXPECT_TRUE(b.m.stack().empty());
        EXPECT_EQ(b.m.max_stack_depth(), 1u);  // the deepest use outlives the return
        b.m.step();
        EXPECT_EQ(b.m.pc(), 0x20u);
        EXPECT_EQ(b.m.cycles(), 6u);
    }
}

TEST(SimControl, StackDepthOverflowAndUnderflowAreErrors) {
    for (Family fam : kFamilies) {
        SCOPED_TRACE(family_name(fam));
        const uint32_t depth = family_stack_depth(fam);
        Bench b(fam);
        // Word i calls word i + 1: the depth + 1st call overflows.
        for (uint32_t i = 0; i <= depth; ++i) b.m.poke_program(i, {call(fam, i + 1)});
        b.m.set_pc(0);
        for (uint32_t i = 0; i < depth; ++i) ASSERT_EQ(b.m.step(), Stop::None);
        EXPECT_EQ(b.m.max_stack_depth(), depth);
        EXPECT_EQ(b.m.step(), Stop::StackOverflow);
        Bench u(fam);
        u.program({ret(fam)});
        EXPECT_EQ(u.m.step(), Stop::StackUnderflow);
    }
    // The chip file's depth holds over the family's.
    ChipModel c = make_chip(Family::Qel14, 0x800, 2);
    c.stack_depth = 1;
    Machine m(c);
    m.poke_program(0, {0x2001, 0x2002});
    m.set_pc(0);
    EXPECT_EQ(m.step(), Stop::None);
    EXPECT_EQ(m.step(), Stop::StackOverflow);
}

TEST(SimControl, Qel12PagingTakesPageBitsFromStatus) {
    Bench b(Family::Qel12, 0x800, 4);
    // PA0 (status 5) set: goto 0x1FF lands at 0x3FF; call 0x80 at 0x280.
    b.program({bop(Family::Qel12, 1, 3, 5), goto_(Family::Qel12, 0x1FF)});
    b.m.step();
    b.m.step();
    EXPECT_EQ(b.m.pc(), 0x3FFu);
    b.m.poke_program(0x3FF, {call(Family::Qel12, 0x80)});
    b.m.step();
    EXPECT_EQ(b.m.pc(), 0x280u);
    EXPECT_EQ(b.m.stack().back(), 0x400u);
    // A pcl write loads the low byte and clears bit 8: 0x2xx in page 1.
    b.m.poke_program(0x280, {movlw(Family::Qel12, 0x34), movwf(Family::Qel12, 2)});
    b.m.step();
    b.m.step();
    EXPECT_EQ(b.m.pc(), 0x234u);
    EXPECT_EQ(b.m.cycles(), 1u + 2u + 2u + 1u + 2u);
}

TEST(SimControl, Qel14PagingTakesPclath) {
    Bench b(Family::Qel14, 0x2000, 4);
    // pclath = 0x18: goto 5 lands at 0x1805; a pcl write of 0x10 at 0x1810.
    b.program({movlw(Family::Qel14, 0x18), movwf(Family::Qel14, 0x0A), goto_(Family::Qel14, 5)});
    for (int i = 0; i < 3; ++i) b.m.step();
    EXPECT_EQ(b.m.pc(), 0x1805u);
    b.m.poke_program(0x1805, {movlw(Family::Qel14, 0x10), 0x0782});  // addwf pcl,f: pcl reads 0x07
    b.m.step();
    b.m.step();
    EXPECT_EQ(b.m.pc(), 0x1817u);
}

TEST(SimControl, Qel14EBranchesAndIndirectCalls) {
    Bench b(Family::Qel14E, 0x8000, 4);
    b.program({0x3180 | 0x7A,         // movlp 0x7A
               0x3200 | 0x003,        // bra +3 -> 5
               nop(), nop(), nop(),
               0x2000 | 0x10});       // call 0x10 with pclath<6:3> = 0xF: 0x7810
    b.m.step();
    EXPECT_EQ(b.m.pclath(), 0x7A);
    b.m.step();
    EXPECT_EQ(b.m.pc(), 5u);
    b.m.step();
    EXPECT_EQ(b.m.pc(), 0x7810u);
    b.m.poke_program(0x7810, {movlw(Family::Qel14E, 2), 0x000B, nop(), nop(), 0x3200 | 0x1FD});
    b.m.step();
    b.m.step();  // brw: 0x7812 + 2
    EXPECT_EQ(b.m.pc(), 0x7814u);
    b.m.step();  // bra -3 -> 0x7812
    EXPECT_EQ(b.m.pc(), 0x7812u);
    b.m.poke_program(0x7812, {movlw(Family::Qel14E, 0x40), 0x000A});  // callw: pclath:W = 0x7A40
    b.m.step();
    b.m.step();
    EXPECT_EQ(b.m.pc(), 0x7A40u);
    EXPECT_EQ(b.m.stack().back(), 0x7814u);
}

// ------------------------------------------------------------ data memory

TEST(SimMemory, Qel12BanksFromFsrAndSharedLowOffsets) {
    ChipModel c = make_chip(Family::Qel12, 0x400, 2);
    Machine m(c);
    m.poke(0x30, 0x11);  // bank 1, offset 0x10
    m.poke(0x10, 0x22);  // bank 0, offset 0x10
    m.poke(0x08, 0x33);  // shared byte
    // bsf fsr,5 (bank 1); movf 0x10,w; movf 0x08,w; movlw 0x30; movwf fsr; movf indf,w
    m.poke_program(0, {0x5A4, 0x210, 0x208, 0xC30, 0x024, 0x200});
    m.set_pc(0);
    m.step();
    m.step();
    EXPECT_EQ(m.w(), 0x11);
    m.step();
    EXPECT_EQ(m.w(), 0x33);
    m.step();
    m.step();
    m.step();
    EXPECT_EQ(m.w(), 0x11);
    EXPECT_EQ(m.peek(0x28), 0x33);  // offset 0x08 of bank 1 is bank 0's
}

TEST(SimMemory, Qel14DirectBanksIndirectIrpCommonAndMirrors) {
    ChipModel c = make_chip(Family::Qel14, 0x800, 2);
    c.ram = {{0x20, 0x6F}, {0xA0, 0xBF}};
    c.common = AddrRange{0x70, 0x7F};
    c.banks = 4;
    c.mirror_of[3] = 1;  // bank 3 answers as bank 1; bank 2 has nothing
    Machine m(c);
    m.poke(0xA0, 0x44);
    m.poke(0x75, 0x55);
    // bsf status,5; movf 0x20,w (0xA0); movf 0x75,w (common)
    m.poke_program(0, {0x1683, 0x0820, 0x0875});
    m.set_pc(0);
    m.step();
    m.step();
    EXPECT_EQ(m.w(), 0x44);
    m.step();
    EXPECT_EQ(m.w(), 0x55);
    EXPECT_EQ(m.peek(0x1A0), 0x44);  // bank 3 mirrors bank 1
    EXPECT_EQ(m.peek(0xF5), 0x55);   // common RAM from bank 1
    // IRP: fsr 0xA0 with IRP set reaches 0x1A0, i.e. bank 1 again.
    m.poke_program(3, {0x1783, 0x30A0, 0x0084, 0x0800});  // bsf status,7; movlw; movwf fsr; movf indf,w
    for (int i = 0; i < 4; ++i) m.step();
    EXPECT_EQ(m.w(), 0x44);
    // A byte no range holds.
    m.poke_program(7, {0x0810});
    m.set_status(0x18);
    EXPECT_EQ(m.step(), Stop::BadRead);
    EXPECT_NE(m.describe_stop().find("address 0x10 "), std::string::npos) << m.describe_stop();
}

TEST(SimMemory, Qel14ELinearAndProgramViewsThroughFsr) {
    Bench b(Family::Qel14E, 0x800, 4);
    b.m.poke(0x20 + 79, 0x61);   // last byte of bank 0 in the linear view
    b.m.poke(0xA0, 0x62);        // first byte of bank 1
    b.m.poke_program(0x123, {0x3477});
    // fsr0 = 0x204F; moviw fsr0++ ; moviw fsr0++ ; fsr1 = 0x8123; moviw 0[fsr1]
    b.program({movlw(Family::Qel14E, 0x4F), movwf(Family::Qel14E, 4), movlw(Family::Qel14E, 0x20),
               movwf(Family::Qel14E, 5), 0x0012, 0x0012, movlw(Family::Qel14E, 0x23), movwf(Family::Qel14E, 6),
               movlw(Family::Qel14E, 0x81), movwf(Family::Qel14E, 7), 0x3F40});
    for (int i = 0; i < 5; ++i) b.m.step();
    EXPECT_EQ(b.m.w(), 0x61);
    b.m.step();
    EXPECT_EQ(b.m.w(), 0x62);
    EXPECT_EQ(b.m.fsr(0), 0x2051);
    for (int i = 0; i < 5; ++i) b.m.step();
    EXPECT_EQ(b.m.w(), 0x77);
    // Writing the program view is refused.
    b.m.poke_program(11, {0x3FC0});  // movwi 0[fsr1]
    EXPECT_EQ(b.m.step(), Stop::BadWrite);
}

TEST(SimMemory, Qel14EFsrUpdatesAddfsrBsrAndWreg) {
    Bench b(Family::Qel14E, 0x800, 4);
    b.program({0x3100 | 0x1F,          // addfsr fsr0,31
               0x3100 | 0x03,          // addfsr fsr0,3 -> 0x22
               0x0021,                 // movlb 1
               movlw(Family::Qel14E, 9),
               0x0018,                 // movwi ++fsr0 -> 0x23
               0x001B,                 // movwi fsr0-- -> writes 0x23, fsr0 0x22
               0x3100 | 0x3F,          // addfsr fsr0,-1 -> 0x21
               0x3F82,                 // movwi 2[fsr0] -> 0x23
               0x0089 | 0x00,          // movwf wreg (no change)
               0x00A0,                 // movwf 0x20 in bank 1 -> 0xA0
               0x0A89});               // incf wreg,f
    for (int i = 0; i < 11; ++i) ASSERT_EQ(b.m.step(), Stop::None) << b.m.describe_stop();
    EXPECT_EQ(b.m.fsr(0), 0x21);
    EXPECT_EQ(b.m.bsr(), 1);
    EXPECT_EQ(b.mem(0x23), 9);
    EXPECT_EQ(b.mem(0xA0), 9);
    EXPECT_EQ(b.m.w(), 10);
}

// ------------------------------------------------------------ stops and interrupts

TEST(SimRun, StopsOnIdleLoopBreakpointAndCycleLimit) {
    for (Family fam : kFamilies) {
        SCOPED_TRACE(family_name(fam));
        Bench b(fam);
        b.program({nop(), goto_(fam, 1)});
        EXPECT_EQ(b.m.run({}), Stop::SelfLoop);
        EXPECT_LE(b.m.cycles(), 6u);
        Bench loop(fam);
        // A counting loop runs to its end before the idle loop is seen.
        const unsigned reg = gpr(fam);
        loop.program({movlw(fam, 10), movwf(fam, reg), fop(fam, "decfsz", reg, true), goto_(fam, 2), goto_(fam, 4)});
        EXPECT_EQ(loop.m.run({}), Stop::SelfLoop);
        EXPECT_EQ(loop.mem(reg), 0);
        Bench bp(fam);
        bp.program({nop(), nop(), nop(), goto_(fam, 3)});
        EXPECT_EQ(bp.m.run({.max_cycles = 100, .breakpoints = {2}}), Stop::Breakpoint);
        EXPECT_EQ(bp.m.pc(), 2u);
        EXPECT_EQ(bp.m.run({.max_cycles = 100, .breakpoints = {2}}), Stop::SelfLoop);  // resumes past it
        Bench lim(fam);
        lim.program({goto_(fam, 1), goto_(fam, 0)});
        lim.m.interrupt_at(1'000'000);  // keeps the idle loop from ending the run
        EXPECT_EQ(lim.m.run(limit(50)), Stop::CycleLimit);
        EXPECT_EQ(lim.m.cycles(), 50u);
    }
}

TEST(SimRun, FaultsStopTheRun) {
    Bench unprogrammed(Family::Qel14);
    unprogrammed.program({nop()});
    EXPECT_EQ(unprogrammed.m.run({}), Stop::Unprogrammed);
    EXPECT_EQ(unprogrammed.m.pc(), 1u);
    Bench outside(Family::Qel14, 0x400, 2);
    outside.program({movlw(Family::Qel14, 0x08), movwf(Family::Qel14, 0x0A), goto_(Family::Qel14, 0)});
    EXPECT_EQ(outside.m.run({}), Stop::BadFetch);
    Bench undefined(Family::Qel14E);
    undefined.program({0x0002});
    EXPECT_EQ(undefined.m.run({}), Stop::BadInstruction);
    EXPECT_NE(undefined.m.describe_stop().find("0x2"), std::string::npos);
    Bench write(Family::Qel14);
    write.program({0x0090});  // movwf 0x10: no register there
    EXPECT_EQ(write.m.run({}), Stop::BadWrite);
    Bench sleep(Family::Qel12);
    sleep.program({0x003});
    EXPECT_EQ(sleep.m.run({}), Stop::Sleep);
}

TEST(SimRun, InterruptsEnterAtFourWhenEnabledAndRetfieReturns) {
    for (Family fam : {Family::Qel14, Family::Qel14E}) {
        SCOPED_TRACE(family_name(fam));
        Bench b(fam);
        // main: bsf intcon,7; loop: goto loop
        // isr at 4: movlw 0x5A; movwf 0x21; retfie
        b.program({0x178B, goto_(fam, 1)});
        b.m.poke_program(4, {movlw(fam, 0x5A), movwf(fam, 0x21), 0x0009});
        b.m.set_w(0x33);
        b.m.set_status(0x18 | 1);
        b.m.interrupt_at(20);
        EXPECT_EQ(b.m.run(limit(1000)), Stop::SelfLoop);
        EXPECT_EQ(b.m.interrupts_taken(), 1u);
        EXPECT_EQ(b.mem(0x21), 0x5A);
        EXPECT_TRUE(b.m.intcon() & 0x80);
        EXPECT_TRUE(b.m.stack().empty());
        // Qel14E restores W from its shadow copy; Qel14 leaves it to the routine.
        EXPECT_EQ(b.m.w(), fam == Family::Qel14E ? 0x33 : 0x5A);
    }
    // Without GIE the interrupt waits.
    Bench off(Family::Qel14);
    off.program({goto_(Family::Qel14, 0)});
    off.m.interrupt_at(5);
    EXPECT_EQ(off.m.run(limit(100)), Stop::CycleLimit);
    EXPECT_EQ(off.m.interrupts_taken(), 0u);
}

// ------------------------------------------------------------ images

std::string hex_record(uint32_t address, uint8_t type, const std::vector<uint8_t> &data) {
    char buf[16];
    std::string s = ":";
    uint8_t sum = static_cast<uint8_t>(data.size() + (address >> 8) + address + type);
    std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<unsigned>(data.size()), address & 0xFFFF, type);
    s += buf;
    for (uint8_t d : data) {
        std::snprintf(buf, sizeof buf, "%02X", d);
        s += buf;
        sum = static_cast<uint8_t>(sum + d);
    }
    std::snprintf(buf, sizeof buf, "%02X\n", static_cast<uint8_t>(-sum));
    return s + buf;
}
const std::string kEnd = ":00000001FF\n";

TEST(SimImage, HexWordsAreLowByteFirstAndExtraSpacesAreKept) {
    ChipModel c = make_chip(Family::Qel14, 0x800, 2);
    c.image_extra = {{0x2007, 0x2007}};
    Image img;
    std::string error;
    const std::string text = hex_record(0, 0, {0x8B, 0x17, 0x01, 0x28}) + hex_record(0x400E, 0, {0x72, 0x3F}) + kEnd;
    ASSERT_TRUE(parse_hex(text, c, img, error)) << error;
    EXPECT_EQ(img.words[0], 0x178B);
    EXPECT_EQ(img.words[1], 0x2801);
    EXPECT_EQ(img.words[2], -1);
    EXPECT_EQ(img.extra.at(0x2007), 0x3F72);
    // Extended linear and segment addresses move the base.
    const std::string based = hex_record(0, 4, {0x00, 0x00}) + hex_record(0, 2, {0x00, 0x10}) +
                              hex_record(0, 0, {0x01, 0x00}) + kEnd;
    ASSERT_TRUE(parse_hex(based, c, img, error)) << error;
    EXPECT_EQ(img.words[0x80], 0x0001);
}

TEST(SimImage, BadImagesGiveClearErrors) {
    const ChipModel c = make_chip(Family::Qel14, 0x400, 2);
    struct Case {
        std::string text;
        const char *expect;
    } cases[] = {
        {hex_record(0x800, 0, {0x00, 0x00}) + kEnd, "outside the program memory"},
        {hex_record(0, 0, {0x00, 0x00}), "no end record"},
        {":0200000000002C\n" + kEnd, "checksum"},
        {":02000000000\n" + kEnd, "odd length"},
        {"0200000000FE\n" + kEnd, "':'"},
        {":0G0000000000FE\n" + kEnd, "hexadecimal digit"},
        {hex_record(0, 0, {0xFF, 0xFF}) + kEnd, "wider than 14 bits"},
        {hex_record(0, 7, {}) + kEnd, "unknown record type"},
        {kEnd + hex_record(0, 0, {0, 0}), "after the end record"},
    };
    for (const Case &k : cases) {
        Image img;
        std::string error;
        EXPECT_FALSE(parse_hex(k.text, c, img, error)) << k.text;
        EXPECT_NE(error.find(k.expect), std::string::npos) << error;
    }
    // Parsed fine, but nothing at the reset vector.
    Image img;
    std::string error;
    ASSERT_TRUE(parse_hex(hex_record(8, 0, {0, 0}) + kEnd, c, img, error));
    Machine m(c);
    EXPECT_FALSE(m.load(img, error));
    EXPECT_NE(error.find("reset vector"), std::string::npos);
}

TEST(SimImage, CalibrationWordIsRunOrSuppliedAsTheFactoryProgramsIt) {
    const ChipModel c = make_chip(Family::Qel12, 0x200, 1);
    Image img;
    img.words.assign(0x200, -1);
    img.words[0x1FF] = 0xC00 | 0x46;  // movlw 0x46
    img.words[0] = 0x000;
    img.words[1] = 0xA01;
    Machine m(c);
    std::string error;
    ASSERT_TRUE(m.load(img, error)) << error;
    EXPECT_EQ(m.pc(), 0x1FFu);
    m.step();
    EXPECT_EQ(m.w(), 0x46);
    EXPECT_EQ(m.pc(), 0u);
    // Without the calibration word the factory's movlw is there.
    img.words[0x1FF] = -1;
    ASSERT_TRUE(m.load(img, error));
    EXPECT_EQ(m.pc(), 0x1FFu);
    m.step();
    EXPECT_EQ(m.w(), 0x80);
    EXPECT_EQ(m.pc(), 0u);
    // On Qel14 a chip with a calibration register holds retlw there.
    ChipModel c14 = make_chip(Family::Qel14, 0x400, 2);
    c14.osccal = 0x8F;
    Machine m14(c14);
    img.words.assign(0x400, -1);
    img.words[0] = 0x23FF;  // call 0x3FF
    ASSERT_TRUE(m14.load(img, error));
    m14.step();
    m14.step();
    EXPECT_EQ(m14.w(), 0x80);
    EXPECT_EQ(m14.pc(), 1u);
}

// ------------------------------------------------------------ chip file and front end

const std::string kIni = std::string(QEL_SOURCE_DIR) + "/dat/korrin.ini";

TEST(SimChipFile, ReadsFamiliesBanksMirrorsAndStackDepth) {
    ChipModel c;
    std::string error;
    ASSERT_TRUE(load_chip(kIni, "QL14M42", c, error)) << error;
    EXPECT_EQ(c.family, Family::Qel14);
    EXPECT_EQ(c.banks, 4u);
    EXPECT_EQ(c.mirror_of[2], 0);
    EXPECT_EQ(c.mirror_of[3], 1);
    Machine m(c);
    ASSERT_TRUE(m.poke(0x20, 0x99));
    EXPECT_EQ(m.peek(0x120), 0x99);
    EXPECT_FALSE(m.peek(0x1C0).has_value());  // beyond bank 1's 0xBF
    ASSERT_TRUE(load_chip(kIni, "QL14EC13", c, error)) << error;
    EXPECT_EQ(c.family, Family::Qel14E);
    EXPECT_EQ(c.stack_depth, 16u);
    EXPECT_EQ(c.banks, 13u);
    ASSERT_TRUE(load_chip(kIni, "QL12C20", c, error)) << error;
    EXPECT_EQ(c.family, Family::Qel12);
    EXPECT_EQ(c.stack_depth, 2u);
    EXPECT_EQ(c.osccal, 5u);
    EXPECT_FALSE(load_chip(kIni + ".missing", "QL12C20", c, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// ------------------------------------------------------------ special function registers

TEST(SimRegisters, ChipHeaderRegistersArePlainBytesBesideTheModelledOnes) {
    ChipModel c = make_chip(Family::Qel14, 0x800, 2);
    c.registers = parse_chip_header(
        "/* header */\nvolatile unsigned char STATUS @ 0x003;\nvolatile unsigned char PORTB @ 0x006;\n"
        "volatile unsigned char TMR0 @ 0x001;\nvolatile unsigned char OPTION_REG @ 0x081;\n"
        "volatile unsigned char TRISB @ 0x086;\nvolatile unsigned char BAD @ 0x08z;\nvolatile bit CARRY @ 0x018;\n");
    ASSERT_EQ(c.registers.size(), 5u);
    EXPECT_EQ(c.registers[1].name, "PORTB");
    EXPECT_EQ(c.registers[1].address, 6u);
    Machine m(c);
    // A port reads back what was written; STATUS keeps its own behaviour.
    // movlw 0x5A; movwf PORTB; clrw; movf PORTB,w
    m.poke_program(0, {0x305A, 0x0086, 0x0103, 0x0806});
    for (int i = 0; i < 4; ++i) ASSERT_EQ(m.step(), Stop::None) << m.describe_stop();
    EXPECT_EQ(m.w(), 0x5A);
    EXPECT_EQ(m.peek(0x06), 0x5A);
    // TRISB: 0xFF after reset, written by `tris 6` and by name in bank 1.
    EXPECT_EQ(m.peek(0x86), 0xFF);
    // movlw 0x0F; tris 6; bsf status,5; movf TRISB,w; movlw 0x33; movwf TRISB; movwf OPTION_REG
    m.poke_program(4, {0x300F, 0x0066, 0x1683, 0x0806, 0x3033, 0x0086, 0x0081});
    for (int i = 0; i < 4; ++i) ASSERT_EQ(m.step(), Stop::None) << m.describe_stop();
    EXPECT_EQ(m.w(), 0x0F);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(m.step(), Stop::None) << m.describe_stop();
    EXPECT_EQ(m.peek(0x86), 0x33);
    EXPECT_EQ(m.option_reg(), 0x33);
    EXPECT_EQ(m.peek(0x06), 0x5A);  // bank 1's TRISB is not PORTB
    // An address the header does not name stays unimplemented.
    m.poke_program(11, {0x0807});  // movf 0x87,w
    EXPECT_EQ(m.step(), Stop::BadRead);
    // A reset clears the port and sets TRIS again.
    m.reset();
    EXPECT_EQ(m.peek(0x06), 0x00);
    EXPECT_EQ(m.peek(0x86), 0xFF);
}

TEST(SimRegisters, TheChipFileBringsTheHeaderRegistersOfEachFamily) {
    const std::string ini = std::string(QEL_SOURCE_DIR) + "/dat/korrin.ini";
    struct Case {
        const char *chip;
        uint32_t port, tris;  // 0: none
    } cases[] = {{"QL12C20", 0x06, 0}, {"QL14C80", 0x06, 0x86}, {"QL14EC13", 0x0D, 0x8D}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.chip);
        ChipModel c;
        std::string error;
        ASSERT_TRUE(load_chip(ini, k.chip, c, error)) << error;
        Machine m(c);
        ASSERT_TRUE(m.poke(k.port, 0xC3));
        EXPECT_EQ(m.peek(k.port), 0xC3);
        if (k.tris) {
            ASSERT_TRUE(m.poke(k.tris, 0x0F));
            EXPECT_EQ(m.peek(k.tris), 0x0F);
        }
        EXPECT_FALSE(m.poke(0x03, 0)) << "STATUS keeps its own model";
    }
}

// ------------------------------------------------------------ data EEPROM

// A chip of the family with 64 bytes of EEPROM whose access registers lie in
// bank 0 (Qel12: bank 0's bytes below 0x0B are no RAM then).
ChipModel eeprom_chip(Family f, uint32_t write_cycles = 50) {
    ChipModel c = make_chip(f, 0x800, 2);
    if (f == Family::Qel12) c.ram[0].low = 0x0B;
    c.eeprom_size = 0x40;
    c.eeprom_image = f == Family::Qel14E ? 0xF000 : 0x2100;
    c.eeprom_write_cycles = write_cycles;
    return c;
}

// Instruction sequences on the access registers.
struct Ee {
    Family f;
    EepromRegisters r = eeprom_registers(f);
    void set(std::vector<uint16_t> &p, int16_t reg, uint8_t v) const {
        p.push_back(movlw(f, v));
        p.push_back(movwf(f, static_cast<unsigned>(reg)));
    }
    void unlock(std::vector<uint16_t> &p) const {
        if (r.unlock < 0) return;
        set(p, r.unlock, 0x55);
        set(p, r.unlock, 0xAA);
    }
    uint16_t con_bit(unsigned op, unsigned bit) const { return bop(f, op, static_cast<unsigned>(r.control), bit); }
    // Writes `value` at `address`, waits for the end, reads it back into W.
    std::vector<uint16_t> write_then_read(uint8_t address, uint8_t value) const {
        std::vector<uint16_t> p;
        set(p, r.address, address);
        set(p, r.data, value);
        p.push_back(con_bit(1, 2));  // WREN
        unlock(p);
        p.push_back(con_bit(1, 1));  // WR
        const unsigned wait = static_cast<unsigned>(p.size());
        p.push_back(con_bit(2, 1));  // btfsc WR
        p.push_back(goto_(f, wait));
        p.push_back(con_bit(0, 2));
        p.push_back(clrf(f, static_cast<unsigned>(r.data)));
        p.push_back(con_bit(1, 0));  // RD
        p.push_back(fop(f, "movf", static_cast<unsigned>(r.data), false));
        p.push_back(goto_(f, static_cast<unsigned>(p.size())));
        return p;
    }
};

TEST(SimEeprom, WriteTakesItsCyclesThenReadsBack) {
    for (Family fam : kFamilies) {
        SCOPED_TRACE(family_name(fam));
        Machine m(eeprom_chip(fam, 300));
        const Ee ee{fam};
        m.poke_program(0, ee.write_then_read(0x47, 0x3C));  // the address wraps at the size
        EXPECT_EQ(m.eeprom(7), 0xFF);                       // erased
        EXPECT_EQ(m.run(limit(5000)), Stop::SelfLoop) << m.describe_stop();
        EXPECT_EQ(m.w(), 0x3C);
        EXPECT_EQ(m.eeprom(7), 0x3C);
        EXPECT_EQ(m.eeprom_writes(), 1u);
        EXPECT_GE(m.cycles(), 300u);
        EXPECT_LT(m.cycles(), 340u);
        EXPECT_FALSE(m.eeprom(0x40).has_value());
    }
    // On a chip without EEPROM the registers are unimplemented memory.
    Bench none(Family::Qel14);
    none.program(Ee{Family::Qel14}.write_then_read(1, 2));
    EXPECT_EQ(none.m.run(limit(100)), Stop::BadWrite);
}

TEST(SimEeprom, AccessesOutOfSequenceStopTheRun) {
    struct Case {
        const char *what;
        Family fam;
        std::vector<uint16_t> (*program)(const Ee &);
        const char *reason;
    };
    const Case cases[] = {
        {"WR without the unlock", Family::Qel14,
         [](const Ee &e) {
             std::vector<uint16_t> p{e.con_bit(1, 2), e.con_bit(1, 1)};
             return p;
         },
         "sequence"},
        {"WR without WREN", Family::Qel14E,
         [](const Ee &e) {
             std::vector<uint16_t> p;
             e.unlock(p);
             p.push_back(e.con_bit(1, 1));
             return p;
         },
         "WREN"},
        {"unlock spent by another control write", Family::Qel14,
         [](const Ee &e) {
             std::vector<uint16_t> p;
             e.unlock(p);
             p.push_back(e.con_bit(1, 2));
             p.push_back(e.con_bit(1, 1));
             return p;
         },
         "sequence"},
        {"0xAA before 0x55", Family::Qel14E,
         [](const Ee &e) {
             std::vector<uint16_t> p{e.con_bit(1, 2)};
             e.set(p, e.r.unlock, 0xAA);
             e.set(p, e.r.unlock, 0x55);
             p.push_back(e.con_bit(1, 1));
             return p;
         },
         "sequence"},
        {"WREN and WR at once", Family::Qel12,
         [](const Ee &e) {
             std::vector<uint16_t> p;
             e.set(p, e.r.control, 0x06);
             return p;
         },
         "WREN set beforehand"},
        {"read during the write", Family::Qel14,
         [](const Ee &e) {
             std::vector<uint16_t> p{e.con_bit(1, 2)};
             e.unlock(p);
             p.push_back(e.con_bit(1, 1));
             p.push_back(e.con_bit(1, 0));
             return p;
         },
         "read while a write"},
        {"second write over a running one", Family::Qel14E,
         [](const Ee &e) {
             std::vector<uint16_t> p{e.con_bit(1, 2)};
             e.unlock(p);
             p.push_back(e.con_bit(1, 1));
             e.unlock(p);
             p.push_back(e.con_bit(1, 1));
             return p;
         },
         "another is in progress"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Machine m(eeprom_chip(k.fam));
        m.poke_program(0, k.program(Ee{k.fam}));
        EXPECT_EQ(m.run(limit(1000)), Stop::BadEeprom) << m.describe_stop();
        EXPECT_NE(m.describe_stop().find(k.reason), std::string::npos) << m.describe_stop();
        EXPECT_EQ(m.eeprom_writes(), 0u);
    }
    // Clearing WREN by a read-modify-write while the write runs is fine.
    const Ee e{Family::Qel14};
    std::vector<uint16_t> p{e.con_bit(1, 2)};
    e.unlock(p);
    p.push_back(e.con_bit(1, 1));
    p.push_back(fop(Family::Qel14, "movf", static_cast<unsigned>(e.r.control), false));
    p.push_back(0x3900 | 0xFB);  // andlw ~WREN
    p.push_back(movwf(Family::Qel14, static_cast<unsigned>(e.r.control)));
    p.push_back(goto_(Family::Qel14, static_cast<unsigned>(p.size())));
    Machine m(eeprom_chip(Family::Qel14));
    m.poke_program(0, p);
    EXPECT_EQ(m.run(limit(1000)), Stop::SelfLoop) << m.describe_stop();
    EXPECT_EQ(m.eeprom_writes(), 1u);
}

TEST(SimEeprom, ImageLoadsTheContentsAndResetKeepsThem) {
    ChipModel c = eeprom_chip(Family::Qel14E, 100);
    c.image_extra = {{0xF000, 0xF03F}};
    Image img;
    std::string error;
    // Word 0: the write of 0x99 at 1, then a reset instruction in the middle
    // of it; the EEPROM image gives bytes 0 and 1.
    const Ee ee{Family::Qel14E};
    std::vector<uint16_t> p;
    ee.set(p, ee.r.address, 1);
    ee.set(p, ee.r.data, 0x99);
    p.push_back(ee.con_bit(1, 2));
    ee.unlock(p);
    p.push_back(ee.con_bit(1, 1));
    p.push_back(0x0001);  // reset
    std::vector<uint8_t> bytes;
    for (uint16_t w : p) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    const std::string text = hex_record(0, 0, bytes) + hex_record(0, 4, {0x00, 0x01}) +
                             hex_record(0xE000, 0, {0x12, 0x00, 0x34, 0x00}) + kEnd;
    ASSERT_TRUE(parse_hex(text, c, img, error)) << error;
    Machine m(c);
    ASSERT_TRUE(m.load(img, error)) << error;
    EXPECT_EQ(m.eeprom(0), 0x12);
    EXPECT_EQ(m.eeprom(1), 0x34);
    EXPECT_EQ(m.eeprom(2), 0xFF);
    for (size_t i = 0; i + 1 < p.size(); ++i) ASSERT_EQ(m.step(), Stop::None) << m.describe_stop();
    EXPECT_TRUE(m.eeprom_busy());
    ASSERT_EQ(m.step(), Stop::None) << m.describe_stop();
    EXPECT_EQ(m.pc(), 0u);  // the reset
    EXPECT_FALSE(m.eeprom_busy());
    EXPECT_EQ(m.peek(static_cast<uint32_t>(ee.r.control)), 0x08);  // WRERR
    EXPECT_EQ(m.eeprom(1), 0x34);
}

// The simulator's register offsets are those the chip headers are made from.
TEST(SimEeprom, RegistersMatchTheChipHeadersTableAndTheChipFile) {
    const std::string table = qeltest::read_file(std::string(QEL_SOURCE_DIR) + "/clib/registers.tbl");
    std::istringstream lines(table);
    std::string line;
    std::map<std::string, std::map<std::string, int>> seen;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, family, name, address, flag;
        if (!(words >> kind >> family >> name >> address) || kind != "reg" || !(words >> flag) || flag != "eeprom")
            continue;
        ASSERT_EQ(address.rfind("D+", 0), 0u) << line;
        seen[family][name] = static_cast<int>(std::stoul(address.substr(2), nullptr, 0));
    }
    for (Family fam : kFamilies) {
        SCOPED_TRACE(family_name(fam));
        const EepromRegisters r = eeprom_registers(fam);
        const std::map<std::string, int> &regs = seen[family_name(fam)];
        const std::pair<const char *, int16_t> want[] = {
            {fam == Family::Qel14E ? "EEADRL" : "EEADR", r.address}, {"EEADRH", r.address_high},
            {fam == Family::Qel14E ? "EEDATL" : "EEDATA", r.data},   {"EEDATH", r.data_high},
            {fam == Family::Qel12 ? "EECON" : "EECON1", r.control},  {"EECON2", r.unlock}};
        size_t present = 0;
        for (const auto &[name, offset] : want) {
            const auto it = regs.find(name);
            EXPECT_EQ(it == regs.end() ? -1 : it->second, offset) << name;
            present += offset >= 0;
        }
        EXPECT_EQ(regs.size(), present);
    }
    // The chip file places them in DATABANK and sizes the EEPROM.
    ChipModel c;
    std::string error;
    ASSERT_TRUE(load_chip(kIni, "QL14C80", c, error)) << error;
    EXPECT_EQ(c.eeprom_size, 0x100u);
    EXPECT_EQ(c.eeprom_image, 0x2100u);
    EXPECT_TRUE(Machine(c).peek(0x10E).has_value());
    ASSERT_TRUE(load_chip(kIni, "QL14EC13", c, error)) << error;
    EXPECT_EQ(c.eeprom_image, 0xF000u);
    EXPECT_TRUE(Machine(c).peek(0x195).has_value());
    ASSERT_TRUE(load_chip(kIni, "QL12E25", c, error)) << error;
    EXPECT_TRUE(Machine(c).peek(0x28).has_value());
    ASSERT_TRUE(load_chip(kIni, "QL14M42", c, error)) << error;
    EXPECT_EQ(c.eeprom_size, 0u);
    EXPECT_FALSE(Machine(c).peek(0x10E).has_value());
}

// No chip of the chip file puts its oscillator calibration register on one
// of its EEPROM access registers: the start-up's calibration write would
// land in the unlock register and the chip header would name one address
// twice.
TEST(SimEeprom, NoChipPutsTheCalibrationRegisterOnAnAccessRegister) {
    std::istringstream lines(qeltest::read_file(kIni));
    std::string line;
    size_t checked = 0;
    while (std::getline(lines, line)) {
        if (line.size() < 3 || line[0] != '[' || line.back() != ']') continue;
        const std::string name = line.substr(1, line.size() - 2);
        SCOPED_TRACE(name);
        ChipModel c;
        std::string error;
        ASSERT_TRUE(load_chip(kIni, name, c, error)) << error;
        if (c.osccal == 0 || c.eeprom_size == 0) continue;
        const EepromRegisters r = eeprom_registers(c.family);
        const uint32_t base = c.family == Family::Qel12 ? 0 : c.eeprom_bank * family_bank_size(c.family);
        for (int16_t offset : {r.address, r.address_high, r.data, r.data_high, r.control, r.unlock})
            if (offset >= 0) {
                EXPECT_NE(c.osccal, base + static_cast<uint32_t>(offset)) << std::hex << c.osccal;
            }
        ++checked;
    }
    EXPECT_GE(checked, 3u);  // QL12E25, QL14A22, QL14C80, QL14D84
}

TEST(SimFrontEnd, RunsAnImageAndChecksGlobalsBySymbol) {
    ScratchDir dir;
    // Qel14: movlw 0x2A; movwf 0x20; movlw 1; movwf 0x21; goto 4
    qeltest::write_file(dir / "p.hex",
                        hex_record(0, 0, {0x2A, 0x30, 0xA0, 0x00, 0x01, 0x30, 0xA1, 0x00, 0x04, 0x28}) + kEnd);
    // Globals come before the segments and the module locals; a local of the
    // same name does not hide the global.
    qeltest::write_file(dir / "p.sym", "_answer 20 0 BANK0\n_word 20 0 BANK0\n%segments\nvars 20 21 BANK0 20\n"
                                       "%locals\n/work/p.obj\n_answer 40 0 BANK0\n");
    const std::string sim = QEL_SIM_PROGRAM;
    auto ok = qeltest::run_program(sim, {"--chip=QL14C80", "--ini=" + kIni, "--sym=" + (dir / "p.sym").string(),
                                         "--expect=_answer=42", "--read=_word:2", (dir / "p.hex").string()});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("idle loop"), std::string::npos);
    EXPECT_NE(ok.out.find("_word = 0x12A"), std::string::npos) << ok.out;
    auto wrong = qeltest::run_program(sim, {"--chip=QL14C80", "--ini=" + kIni,
                                            "--sym=" + (dir / "p.sym").string(), "--expect=_answer=41",
                                            (dir / "p.hex").string()});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("expected 0x29"), std::string::npos) << wrong.err;
    // The same image on a Qel12 chip: words wider than 12 bits.
    auto family = qeltest::run_program(sim, {"--chip=QL12C20", "--ini=" + kIni, (dir / "p.hex").string()});
    EXPECT_EQ(family.status, 1);
    EXPECT_NE(family.err.find("wider than 12 bits"), std::string::npos) << family.err;
    auto usage = qeltest::run_program(sim, {"--cycles=x", (dir / "p.hex").string()});
    EXPECT_EQ(usage.status, 1);
    EXPECT_NE(usage.err.find("bad cycle count"), std::string::npos);
}

// ------------------------------------------------------------ watchdog

TEST(SimWatchdog, TheChipHeaderNamesTheBitsThatTurnItOff) {
    EXPECT_EQ(parse_watchdog_off("#define _CONFIG_MASK 0x3FFF\n#define WDTDIS 0x3FE7\n"), 0x18);
    EXPECT_EQ(parse_watchdog_off("#define _CONFIG_MASK 0xFFF\n#define WDTDIS 0xFFB\n"), 0x4);
    EXPECT_EQ(parse_watchdog_off("#define WDTDIS 0x3FFB\n"), 0);  // no width
    EXPECT_EQ(parse_watchdog_off("#define _CONFIG_MASK 0x3FFF\n#define WDTDISX 0x3FFB\n"), 0);
}

// A loop that counts in a byte, with or without clrwdt in it, under a first
// configuration word that leaves the watchdog on or turns it off.
TEST(SimWatchdog, ResetsAChipThatDoesNotClearItInTime) {
    struct Case {
        bool configured, on, clears;
        unsigned resets;  // within two periods
    } cases[] = {{false, false, false, 0}, {true, false, false, 0}, {true, true, true, 0}, {true, true, false, 1}};
    for (Family fam : kFamilies) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(family_name(fam)) + (k.configured ? " configured" : "") + (k.on ? " on" : "") +
                         (k.clears ? " clears" : ""));
            ChipModel c = make_chip(fam, 0x800, 4);
            c.config_address = fam == Family::Qel12 ? 0xFFF : 0x2007;
            c.watchdog_off = fam == Family::Qel14E ? 0x18 : 0x04;
            const uint16_t mask = fam == Family::Qel12 ? 0xFFF : 0x3FFF;
            const unsigned reg = gpr(fam), kept = reg + 1;
            const uint16_t clrwdt = fam == Family::Qel12 ? 0x004 : 0x0064;
            // incf reg,f; clrwdt or nop; goto 0
            Image image;
            image.words = {static_cast<int32_t>(fop(fam, "incf", reg, true)), k.clears ? clrwdt : nop(),
                           goto_(fam, 0)};
            if (k.configured) image.extra[c.config_address] = k.on ? mask : (mask & ~c.watchdog_off);
            Machine m(c);
            std::string error;
            ASSERT_TRUE(m.load(image, error)) << error;
            EXPECT_EQ(m.watchdog_on(), k.on);
            ASSERT_TRUE(m.poke(kept, 0x77));
            EXPECT_EQ(m.run(limit(kWatchdogCycles - 8)), Stop::CycleLimit);
            EXPECT_EQ(m.watchdog_resets(), 0u);
            EXPECT_EQ(m.run(limit(2 * kWatchdogCycles - 8)), Stop::CycleLimit);
            EXPECT_EQ(m.watchdog_resets(), k.resets);
            // TO tells a time-out from a power-on start; data memory is kept.
            EXPECT_EQ((m.status() & 0x10) == 0, k.resets != 0);
            EXPECT_EQ(m.status() & 0x08, 0x08);
            EXPECT_EQ(m.peek(kept), 0x77);
        }
    }
}

}  // namespace
