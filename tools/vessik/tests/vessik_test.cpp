// vessik end to end: encodings of every instruction form, pseudo-instructions,
// the object module it writes, the start-up modules, listings and bad input.
#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "objfmt.h"
#include "testsupport.h"

namespace vessik_test {

namespace {

using namespace qeltest;

const char *kChipFile = QEL_SOURCE_DIR "/dat/korrin.ini";

struct ObjView {
    std::map<std::string, std::map<uint32_t, uint8_t>> text;   // psect -> byte offset -> byte
    struct Reloc { std::string psect; uint32_t offset; uint8_t type; std::vector<uint8_t> code; };
    std::vector<Reloc> relocs;
    struct Sym { uint32_t value; uint16_t flags; std::string psect, name; };
    std::vector<Sym> syms;
    std::vector<FnInfoEntry> fninfo;
    std::vector<std::pair<uint32_t, std::string>> signats;
    std::vector<std::vector<uint32_t>> reserves;
    std::map<std::string, uint16_t> psect_flags;
    std::vector<unsigned> types;
    bool ok = false;

    uint32_t word(const std::string &psect, uint32_t index) const {
        auto p = text.find(psect);
        if (p == text.end()) return 0xFFFFFFFF;
        auto lo = p->second.find(index * 2), hi = p->second.find(index * 2 + 1);
        if (lo == p->second.end() || hi == p->second.end()) return 0xFFFFFFFF;
        return lo->second | hi->second << 8;
    }
    const Sym *sym(const std::string &name) const {
        for (auto &s : syms)
            if (s.name == name) return &s;
        return nullptr;
    }
};

ObjView read_object(const fs::path &path) {
    ObjView v;
    std::vector<uint8_t> bytes;
    if (!objf_load_file(path.c_str(), bytes)) return v;
    std::vector<ObjRecord> recs;
    if (rec_parse_all(bytes, recs) != RecStatus::End) return v;
    std::string last_text;
    uint32_t last_offset = 0;
    for (const ObjRecord &r : recs) {
        v.types.push_back(r.type);
        BodyCursor c(r.body.data(), static_cast<unsigned>(r.body.size()), kLittleEndian);
        switch (r.type) {
        case REC_TEXT: {
            uint32_t off = c.u32();
            last_text = c.name_string();
            last_offset = off;
            v.text[last_text];
            while (!c.at_end()) v.text[last_text][off++] = static_cast<uint8_t>(c.byte());
            break;
        }
        case REC_PSECT: {
            uint16_t f = static_cast<uint16_t>(c.u16());
            v.psect_flags[c.name_string()] = f;
            break;
        }
        case REC_RELOC:
            while (!c.at_end()) {
                ObjView::Reloc e;
                e.psect = last_text;
                e.offset = last_offset + c.u16();
                e.type = static_cast<uint8_t>(c.byte());
                unsigned start = c.pos;
                if (!expr_walk(c, [](uint8_t, const char *) {})) return v;
                e.code.assign(r.body.data() + start, r.body.data() + c.pos);
                v.relocs.push_back(e);
            }
            break;
        case REC_SYM:
            while (!c.at_end()) {
                ObjView::Sym s;
                s.value = c.u32();
                s.flags = static_cast<uint16_t>(c.u16());
                s.psect = c.name_string();
                s.name = c.name_string();
                v.syms.push_back(s);
            }
            break;
        case REC_FNINFO: {
            FnInfoEntry e;
            while (fninfo_next(c, e) == FnInfoStatus::Ok) v.fninfo.push_back(e);
            break;
        }
        case REC_SIGNAT:
            while (!c.at_end()) {
                uint32_t sig = c.u16();
                v.signats.push_back({sig, c.name_string()});
            }
            break;
        case REC_RESERVE:
            while (!c.at_end()) {
                uint32_t space = c.byte(), addr = c.u32(), size = c.u32();
                v.reserves.push_back({space, addr, size});
            }
            break;
        default:
            break;
        }
    }
    v.ok = !recs.empty() && recs.back().type == REC_END;
    return v;
}

struct Assembled {
    RunResult run;
    ObjView obj;
};

Assembled assemble(ScratchDir &dir, const std::string &chip, const std::string &source,
                   std::vector<std::string> extra = {}) {
    write_file(dir / "t.as", source);
    fs::remove(dir / "t.obj");
    std::vector<std::string> args = {"--chip=" + chip, std::string("-C") + kChipFile, "-ot.obj"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("t.as");
    RunOptions o;
    o.cwd = dir.path();
    Assembled a;
    a.run = run_program(stage_program("vessik"), args, o);
    if (fs::exists(dir / "t.obj")) a.obj = read_object(dir / "t.obj");
    return a;
}

// ---- Encodings, written from the instruction set reference --------------------

struct Enc {
    const char *line;
    uint32_t word;
};

// Byte-oriented: Qel14 (op << 8) | d << 7 | f; Qel12 (op12 << 6) | d << 5 | f.
constexpr uint32_t b14(uint32_t op, uint32_t d, uint32_t f) { return (op << 8) | (d << 7) | f; }
constexpr uint32_t b12(uint32_t op, uint32_t d, uint32_t f) { return (op << 6) | (d << 5) | f; }
constexpr uint32_t bit14(uint32_t op, uint32_t b, uint32_t f) { return (op << 10) | (b << 7) | f; }
constexpr uint32_t bit12(uint32_t op, uint32_t b, uint32_t f) { return (op << 8) | (b << 5) | f; }

const Enc kQel14[] = {
    {"addwf 0x25,f", b14(0x07, 1, 0x25)}, {"addwf 0x25,w", b14(0x07, 0, 0x25)},
    {"andwf 0x7F,f", b14(0x05, 1, 0x7F)}, {"clrf 0x20", 0x0180 | 0x20}, {"clrw", 0x0103},
    {"comf 0x21,w", b14(0x09, 0, 0x21)},  {"decf 0x22", b14(0x03, 1, 0x22)},
    {"decfsz 0x23,w", b14(0x0B, 0, 0x23)}, {"incf 0x24,f", b14(0x0A, 1, 0x24)},
    {"incfsz 0x25,w", b14(0x0F, 0, 0x25)}, {"iorwf 0x26,f", b14(0x04, 1, 0x26)},
    {"movf 0x27,w", b14(0x08, 0, 0x27)},  {"movwf 0x28", 0x0080 | 0x28}, {"nop", 0x0000},
    {"rlf 0x29,f", b14(0x0D, 1, 0x29)},   {"rrf 0x2A,w", b14(0x0C, 0, 0x2A)},
    {"subwf 0x2B,f", b14(0x02, 1, 0x2B)}, {"swapf 0x2C,w", b14(0x0E, 0, 0x2C)},
    {"xorwf 0x2D,f", b14(0x06, 1, 0x2D)}, {"bcf 0x03,5", bit14(0x04, 5, 0x03)},
    {"bsf 0x03,6", bit14(0x05, 6, 0x03)}, {"btfsc 0x03,2", bit14(0x06, 2, 0x03)},
    {"btfss 0x03,0", bit14(0x07, 0, 0x03)}, {"addlw 0x12", 0x3E00 | 0x12}, {"andlw 0xF0", 0x3900 | 0xF0},
    {"iorlw 0x0F", 0x3800 | 0x0F},        {"movlw 0x5A", 0x3000 | 0x5A}, {"retlw 0x33", 0x3400 | 0x33},
    {"sublw 0x01", 0x3C00 | 0x01},        {"xorlw 0xFF", 0x3A00 | 0xFF}, {"movlw -1", 0x3000 | 0xFF},
    {"call 0x123", 0x2000 | 0x123},       {"goto 0x456", 0x2800 | 0x456}, {"return", 0x0008},
    {"retfie", 0x0009},                   {"clrwdt", 0x0064}, {"sleep", 0x0063}, {"option", 0x0062},
    {"tris 6", 0x0060 | 6},
};

const Enc kQel14E[] = {
    {"addwfc 0x30,f", 0x3D00 | 1 << 7 | 0x30}, {"subwfb 0x31,w", 0x3B00 | 0x31},
    {"lslf 0x32,f", 0x3500 | 1 << 7 | 0x32},   {"lsrf 0x33,w", 0x3600 | 0x33},
    {"asrf 0x34,f", 0x3700 | 1 << 7 | 0x34},   {"movlb 5", 0x0020 | 5}, {"movlp 0x12", 0x3180 | 0x12},
    {"brw", 0x000B}, {"callw", 0x000A}, {"reset", 0x0001}, {"addfsr 1,-3", 0x3100 | 1 << 6 | (-3 & 0x3F)},
    {"addfsr 0,31", 0x3100 | 31},
    {"moviw ++fsr0", 0x0010 | 0 << 2 | 0}, {"moviw --fsr1", 0x0010 | 1 << 2 | 1},
    {"moviw fsr0++", 0x0010 | 0 << 2 | 2}, {"moviw fsr1--", 0x0010 | 1 << 2 | 3},
    {"moviw 5[fsr1]", 0x3F00 | 1 << 6 | 5}, {"moviw [-2]fsr0", 0x3F00 | (-2 & 0x3F)},
    {"movwi ++fsr1", 0x0018 | 1 << 2 | 0}, {"movwi fsr0--", 0x0018 | 0 << 2 | 3},
    {"movwi -32[fsr0]", 0x3F80 | (-32 & 0x3F)}, {"movwi [7]fsr1", 0x3F80 | 1 << 6 | 7},
    {"addwf 0x7F,w", b14(0x07, 0, 0x7F)}, {"return", 0x0008}, {"retfie", 0x0009},
};

const Enc kQel12[] = {
    {"addwf 0x15,f", b12(0x07, 1, 0x15)}, {"andwf 0x15,w", b12(0x05, 0, 0x15)}, {"clrf 0x1F", 0x060 | 0x1F},
    {"clrw", 0x040},                      {"comf 0x10,f", b12(0x09, 1, 0x10)}, {"decf 0x11,w", b12(0x03, 0, 0x11)},
    {"decfsz 0x12,f", b12(0x0B, 1, 0x12)}, {"incf 0x13,w", b12(0x0A, 0, 0x13)},
    {"incfsz 0x14,f", b12(0x0F, 1, 0x14)}, {"iorwf 0x16,w", b12(0x04, 0, 0x16)},
    {"movf 0x17,f", b12(0x08, 1, 0x17)},  {"movwf 0x18", 0x020 | 0x18}, {"nop", 0x000},
    {"rlf 0x19,w", b12(0x0D, 0, 0x19)},   {"rrf 0x1A,f", b12(0x0C, 1, 0x1A)},
    {"subwf 0x1B,w", b12(0x02, 0, 0x1B)}, {"swapf 0x1C,f", b12(0x0E, 1, 0x1C)},
    {"xorwf 0x1D,w", b12(0x06, 0, 0x1D)}, {"bcf 0x03,5", bit12(0x04, 5, 0x03)},
    {"bsf 0x04,6", bit12(0x05, 6, 0x04)}, {"btfsc 0x03,2", bit12(0x06, 2, 0x03)},
    {"btfss 0x03,0", bit12(0x07, 0, 0x03)}, {"andlw 0x1F", 0xE00 | 0x1F}, {"iorlw 0x80", 0xD00 | 0x80},
    {"movlw 0x42", 0xC00 | 0x42},         {"retlw 7", 0x800 | 7}, {"xorlw 0xAA", 0xF00 | 0xAA},
    {"call 0x0FF", 0x900 | 0xFF},         {"goto 0x1FF", 0xA00 | 0x1FF}, {"return", 0x800},
    {"clrwdt", 0x004}, {"sleep", 0x003}, {"option", 0x002}, {"tris 7", 0x000 | 7},
};

void check_table(const std::string &chip, const Enc *rows, size_t count) {
    ScratchDir dir;
    std::string src = "\tpsect\tcode,abs,class=CODE,delta=2\n";
    for (size_t i = 0; i < count; ++i) src += std::string("\t") + rows[i].line + "\n";
    Assembled a = assemble(dir, chip, src);
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    EXPECT_EQ(a.run.err, "");
    ASSERT_TRUE(a.obj.ok);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(a.obj.word("code", static_cast<uint32_t>(i)), rows[i].word) << chip << ": " << rows[i].line;
}

TEST(VessikEncoding, EveryFormOfEveryFamily) {
    check_table("QL14C80", kQel14, std::size(kQel14));
    check_table("QL14EC13", kQel14E, std::size(kQel14E));
    check_table("QL14EC13", kQel14, std::size(kQel14) - 1);   // the shared forms, less tris' last row
    check_table("QL12C20", kQel12, std::size(kQel12));
}

// Pseudo-instructions with absolute targets: sizes by chip, bits by address.
TEST(VessikEncoding, PseudoInstructionsFollowTheChip) {
    struct Case {
        const char *chip;
        const char *line;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        // Qel14 with 4 pages (8K): pclath bits 3 and 4 from address bits 11 and 12.
        {"QL14C80", "pagesel 0x1800", {bit14(0x05, 3, 0x0A), bit14(0x05, 4, 0x0A)}},
        {"QL14C80", "pagesel 0x0800", {bit14(0x05, 3, 0x0A), bit14(0x04, 4, 0x0A)}},
        {"QL14C80", "ljmp 0x1001", {bit14(0x04, 3, 0x0A), bit14(0x05, 4, 0x0A), 0x2800 | 0x001}},
        {"QL14C80", "fcall 0x0802", {bit14(0x05, 3, 0x0A), bit14(0x04, 4, 0x0A), 0x2000 | 0x002}},
        // one-page chip: no page bits at all
        {"QL14A22", "ljmp 0x123", {0x2800 | 0x123}},
        // banksel: status bits 5 and 6 from address bits 7 and 8 (4 banks)
        {"QL14C80", "banksel 0x1A0", {bit14(0x05, 5, 0x03), bit14(0x05, 6, 0x03)}},
        {"QL14B40", "banksel 0x0A0", {bit14(0x05, 5, 0x03)}},
        // Qel14E: movlp high part and movlb bank
        {"QL14EC13", "pagesel 0x1234", {0x3180 | 0x12}},
        {"QL14EC13", "banksel 0x2A0", {0x0020 | 5}},
        {"QL14EC13", "fcall 0x0900", {0x3180 | 0x09, 0x2000 | 0x100}},
        // Qel12, 4 pages of 512: status bits 5 and 6 from address bits 9 and 10
        {"QL12C20", "pagesel 0x600", {bit12(0x05, 5, 0x03), bit12(0x05, 6, 0x03)}},
        {"QL12C20", "banksel 0x70", {bit12(0x05, 5, 0x04), bit12(0x05, 6, 0x04)}},
        {"QL12B10", "banksel 0x30", {bit12(0x05, 5, 0x04)}},
        {"QL12A05", "banksel 0x10", {}},
        // nop2 is a jump to the next word
        {"QL14C80", "nop2", {0x2800 | 0x001}},
        {"QL12C20", "nop2", {0xA00 | 0x001}},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        Assembled a = assemble(dir, c.chip, std::string("\tpsect\tcode,abs,class=CODE,delta=2\n\t") + c.line + "\n\tnop\n");
        ASSERT_EQ(a.run.status, 0) << c.chip << " " << c.line << "\n" << a.run.err;
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(a.obj.word("code", static_cast<uint32_t>(i)), c.words[i]) << c.chip << " " << c.line << " word " << i;
        // the nop after it stands right behind the sequence: the size is fixed
        EXPECT_EQ(a.obj.word("code", static_cast<uint32_t>(c.words.size())), 0u) << c.chip << " " << c.line;
        EXPECT_EQ(a.obj.word("code", static_cast<uint32_t>(c.words.size()) + 1), 0xFFFFFFFFu) << c.chip << " " << c.line;
    }
}

// ---- The object module ---------------------------------------------------------

TEST(VessikObject, RelocatableReferencesBecomeFixups) {
    ScratchDir dir;
    Assembled a = assemble(dir, "QL14C80",
                           "\tglobal\t_main,_ext\n"
                           "\tpsect\ttext0,local,class=CODE,delta=2\n"
                           "_main:\n"
                           "\tpagesel\t_ext\n"
                           "\tcall\t_ext\n"
                           "loop:\tgoto\tloop\n"
                           "\tmovlw\tlow(_ext)\n"
                           "\tpsect\tbss,class=BANK0,space=1\n"
                           "_v:\tds\t3\n"
                           "\tpsect\ttext0\n"
                           "\tmovwf\t(_v+1)&07Fh\n"
                           "\tbanksel\t_v\n"
                           "\tend\t_main\n");
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    ASSERT_TRUE(a.obj.ok);
    // psect flags: local text psect, global data psect
    EXPECT_EQ(a.obj.psect_flags["text0"] & 0x10, 0);
    EXPECT_EQ(a.obj.psect_flags["bss"] & 0x10, 0x10);
    // symbols: _main global label at 0 in text0, _ext an external reference
    const ObjView::Sym *m = a.obj.sym("_main");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags, 0x10);
    EXPECT_EQ(m->psect, "text0");
    const ObjView::Sym *e = a.obj.sym("_ext");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags & 0x1F, 0x16);
    const ObjView::Sym *v = a.obj.sym("_v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->psect, "bss");
    // every relocatable operand has a fix-up at its word: pagesel (2), call, goto, movlw, movwf,
    // banksel (2); the goto without pagesel also carries the two page checks
    std::vector<uint32_t> offsets;
    for (auto &r : a.obj.relocs) offsets.push_back(r.offset);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2, 4, 6, 6, 6, 8, 10, 12, 14}));
    // the bss psect's size travels as the end of its (empty) TEXT
    EXPECT_TRUE(a.obj.text.count("bss"));
    // the start record is written before END
    EXPECT_EQ(a.obj.types.back(), unsigned{REC_END});
    EXPECT_EQ(a.obj.types[a.obj.types.size() - 2], unsigned{REC_START});
}

TEST(VessikObject, CallGraphSignaturesAndReservations) {
    ScratchDir dir;
    Assembled a = assemble(dir, "QL14C80",
                           "\tFNCALL\t_main,_f\n"
                           "\tFNCALL\tintlevel1,_isr\n"
                           "\tFNROOT\t_main\n"
                           "\tFNSIZE\t_f,4,2\n"
                           "\tsignat\t_f,4217\n"
                           "\tDABS\t1,0x7E,2\t;btemp\n");
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    ASSERT_EQ(a.obj.fninfo.size(), 4u);
    EXPECT_EQ(a.obj.fninfo[0].code, 1u);
    EXPECT_EQ(a.obj.fninfo[0].name1, "_main");
    EXPECT_EQ(a.obj.fninfo[0].name2, "_f");
    EXPECT_EQ(a.obj.fninfo[1].name1, "intlevel1");
    EXPECT_EQ(a.obj.fninfo[2].code, 6u);
    EXPECT_EQ(a.obj.fninfo[3].code, 5u);
    EXPECT_EQ(a.obj.fninfo[3].num1, 4u);
    EXPECT_EQ(a.obj.fninfo[3].num2, 2u);
    ASSERT_EQ(a.obj.signats.size(), 1u);
    EXPECT_EQ(a.obj.signats[0], (std::pair<uint32_t, std::string>{4217, "_f"}));
    ASSERT_EQ(a.obj.reserves.size(), 1u);
    EXPECT_EQ(a.obj.reserves[0], (std::vector<uint32_t>{1, 0x7E, 2}));
    // no frame configuration is made up
    for (unsigned t : a.obj.types) EXPECT_NE(t, unsigned{REC_FNCONF});
}

TEST(VessikObject, MacrosConditionalsAndExpressions) {
    ScratchDir dir;
    Assembled a = assemble(dir, "QL14C80",
                           "skipz\tmacro\n\tbtfss\t3,2\n\tendm\n"
                           "twice\tmacro\n\tskipz\n\tskipz\n\tendm\n"
                           "N\tequ\t3\n"
                           "cnt\tset\t1\n"
                           "cnt\tset\tcnt+1\n"
                           "\tpsect\tcode,abs,class=CODE,delta=2\n"
                           "\torg\t0x10\n"
                           "start\n"
                           "\ttwice\n"
                           "\tif\tN == 3\n\tmovlw\tcnt\n\telse\n\tmovlw\t99\n\tendif\n"
                           "\tif\t0\n\tbogus instruction here\n\tendif\n"
                           "\tmovlw\thigh 0x1234 + low 0x1234 * 2\n"
                           "\tmovlw\t(0x8F ^ 0x80) | 1 << 4\n"
                           "\tmovlw\tlow highword(0x12345678)\n"
                           "\tmovlw\t0Ah + 10b + 'A' - 65\n"
                           "size\tequ\tend_ - start\n"
                           "end_:\tmovlw\tsize\n"
                           "here\tequ\t$\n"
                           "\tnop\n"
                           "\tmovlw\t$ - here\n");
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    std::vector<uint32_t> expect = {bit14(0x07, 2, 3), bit14(0x07, 2, 3), 0x3000 | 2, 0x3000 | (0x12 + 0x34 * 2),
                                    0x3000 | 0x1F, 0x3000 | 0x34, 0x3000 | 12, 0x3000 | 7, 0, 0x3000 | 1};
    for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(a.obj.word("code", 0x10 + static_cast<uint32_t>(i)), expect[i]) << i;
}

// ---- Start-up modules of the driver ------------------------------------------------

TEST(VessikStartup, EveryStartupGoldenAssemblesSilently) {
    fs::path dir = fs::path(QEL_SOURCE_DIR) / "driver/tests/data/startup";
    int seen = 0;
    for (auto &entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".as") continue;
        std::string text = read_file(entry.path());
        size_t p = text.find("processor");
        ASSERT_NE(p, std::string::npos);
        size_t b = text.find_first_not_of(" \t", p + 9);
        std::string chip = text.substr(b, text.find_first_of(" \t\n", b) - b);
        ScratchDir scratch;
        Assembled a = assemble(scratch, chip, text, {"-lt.lst", "-v", "-I", "-no_bankop", "--opt=space", "-ver=V1.00"});
        EXPECT_EQ(a.run.status, 0) << entry.path() << "\n" << a.run.err;
        EXPECT_EQ(a.run.err, "") << entry.path();
        EXPECT_TRUE(a.obj.ok) << entry.path();
        EXPECT_TRUE(fs::exists(scratch / "t.lst"));
        // the fix-up file is a record file: listing pieces and fields, ended by END
        std::vector<uint8_t> fix;
        ASSERT_TRUE(objf_load_file((scratch / "t.rlf").c_str(), fix));
        std::vector<ObjRecord> recs;
        EXPECT_EQ(rec_parse_all(fix, recs), RecStatus::End) << entry.path();
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs.back().type, unsigned{REC_END});
        bool fields = false;
        for (auto &r : recs) {
            EXPECT_TRUE(r.type == REC_LISTTEXT || r.type == REC_LISTFIX || r.type == REC_CONDSKIP || r.type == REC_END)
                << r.type;
            fields = fields || r.type == REC_LISTFIX;
        }
        EXPECT_TRUE(fields) << entry.path();
        EXPECT_NE(std::find(a.obj.types.begin(), a.obj.types.end(), unsigned{REC_LISTRELOC}), a.obj.types.end());
        ++seen;
    }
    EXPECT_GE(seen, 7);
}

// ---- Listings ----------------------------------------------------------------------

// The linker rewrites the listing from the fix-up file: every byte of a
// relocated data word gets its final value, and the lines of a branch not
// assembled, which the assembler's own listing shows, are left out.
TEST(VessikListing, FixupFileGivesTheLinkedValues) {
    ScratchDir dir;
    Assembled a = assemble(dir, "QL14C80",
                           "\tpsect\tcode,class=CODE,delta=2\n"
                           "\tnop\n\tnop\n"
                           "lab:\tgoto\tlab\n"
                           "\tpsect\ttab,class=CONST,delta=1\n"
                           "\tdw\tlab,0x1234\n"
                           "\tif\t0\n\tdb\t1\t; not assembled\n\telse\n\tdb\tlow(lab)\n\tendif\n",
                           {"-lt.lst"});
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    const std::string own = read_file(dir / "t.lst");
    EXPECT_NE(own.find(" 0002 2800 "), std::string::npos) << own;
    EXPECT_NE(own.find(" 0000 00 00 34 12 "), std::string::npos) << own;
    EXPECT_NE(own.find("not assembled"), std::string::npos) << own;

    RunOptions o;
    o.cwd = dir.path();
    RunResult r = run_program(stage_program("brolk"), {"-Pcode=345h,tab=200h", "t.obj"}, o);
    EXPECT_EQ(message_numbers(r.err), std::vector<unsigned>{528}) << r.err;   // no start address
    const std::string linked = read_file(dir / "t.lst");
    EXPECT_NE(linked.find(" 0347 2B47 "), std::string::npos) << linked;
    EXPECT_NE(linked.find(" 0200 47 03 34 12 "), std::string::npos) << linked;
    EXPECT_NE(linked.find(" 0204 47 "), std::string::npos) << linked;
    EXPECT_EQ(linked.find("not assembled"), std::string::npos) << linked;
    EXPECT_NE(linked.find("\telse\n"), std::string::npos) << linked;
}

// ---- Bad input ---------------------------------------------------------------------

// 66 macros, each expanding the one before: the 65th nested expansion (m1) is refused.
const std::string kDeepMacros = [] {
    std::string s = "m0\tmacro\n\tnop\n\tendm\n";
    for (int i = 1; i < 66; ++i) s += "m" + std::to_string(i) + "\tmacro\n\tm" + std::to_string(i - 1) + "\n\tendm\n";
    return s + "\tm65\n";
}();

TEST(VessikErrors, NumberedMessageWithLineAndNoObject) {
    struct Case {
        const char *chip;
        const char *body;   // after a code psect line (line 1)
        unsigned number;
        unsigned line;
    };
    const Case cases[] = {
        {"QL14C80", "\tmovx\t1\n", 3001, 2},
        {"QL14C80", "\tnop\n\tmovwf\t0x85\n", 3005, 3},
        {"QL12C20", "\tmovwf\t0x20\n", 3005, 2},
        {"QL14C80", "\tmovlw\t256\n", 3006, 2},
        {"QL14C80", "\tmovlw\t-129\n", 3006, 2},
        {"QL14C80", "\tbsf\t3,8\n", 3007, 2},
        {"QL14C80", "\tgoto\t0x900\n", 3008, 2},
        {"QL12C20", "\tcall\t0x250\n", 3008, 2},
        {"QL14C80", "\tgoto\tnowhere\n", 3003, 2},
        {"QL14C80", "\tpsect\tcode,abs,class=DATA,delta=2\n", 3009, 2},
        {"QL14C80", "m\tmacro\n\tm\n\tendm\n\tm\n", 3010, 3},
        {"QL14C80", "a1\tmacro\n\tb1\n\tendm\nb1\tmacro\n\ta1\n\tendm\n\ta1\n", 3010, 6},
        {"QL14C80", kDeepMacros.c_str(), 3043, 9},   // m2 calls m1 on line 9
        {"QL12C20", "\taddlw\t1\n", 3012, 2},
        {"QL14C80", "\tmoviw\tfsr0++\n", 3012, 2},
        {"QL14C80", "\tpsect\tx,class=CODE,speed=9\n", 3011, 2},
        {"QL14C80", "x\tequ\t1\nx\tequ\t2\n", 3004, 3},
        {"QL14C80", "l:\tnop\nl:\tnop\n", 3004, 3},
        {"QL14C80", "\tif\t1\n\tnop\n", 3016, 3},
        {"QL14C80", "\tendif\n", 3015, 2},
        {"QL14C80", "\tmovf\t0x20,x\n", 3026, 2},
        {"QL14C80", "\tmovlw\t(1\n", 3002, 2},
        {"QL14C80", "\tmovlw\t12z\n", 3031, 2},
        {"QL14C80", "\tmovlw\t1/0\n", 3014, 2},
        {"QL14C80", "a\tequ\tb\nb\tequ\ta\n\tmovlw\ta\n", 3032, 2},
        {"QL14C80", "\tgoto\t0x3000\n", 3038, 2},
        {"QL12C20", "\tcall\t0x1F0\n", 3040, 2},
        {"QL14EC13", "\tbra\tfar\n\tds\t300\nfar:\tnop\n", 3024, 2},
        {"QL14C80", "\tds\tlater\nlater\tequ\t2\n", 3027, 2},
        {"QL14C80", "\tmovlw\t1,2\n", 3030, 2},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        Assembled a = assemble(dir, c.chip, std::string("\tpsect\tcode,abs,class=CODE,delta=2\n") + c.body);
        EXPECT_EQ(a.run.status, 1) << c.body;
        EXPECT_FALSE(a.run.signalled);
        std::vector<unsigned> nums = message_numbers(a.run.err);
        ASSERT_FALSE(nums.empty()) << c.body << a.run.err;
        EXPECT_EQ(nums[0], c.number) << c.body << a.run.err;
        EXPECT_NE(a.run.err.find("t.as: " + std::to_string(c.line) + ":"), std::string::npos) << c.body << a.run.err;
        EXPECT_FALSE(fs::exists(dir / "t.obj")) << c.body;
    }
}

// Long operator chains, names that an expression reaches on many paths and
// deep chains of names: folded in time, or refused with a message.
TEST(VessikErrors, ExpressionSizeAndDepth) {
    auto joined = [](int n, const std::string &op, auto term) {
        std::string s = term(0);
        for (int i = 1; i < n; ++i) s += op + term(i);
        return s;
    };
    auto one = [](int) { return std::string("1"); };
    auto ext = [](int i) { return "e" + std::to_string(i); };
    std::string shared, shared_reloc = "\tglobal\text\nr0\tequ\text\n", deep;
    for (int i = 1; i <= 40; ++i) {
        // every name used three times by the next: 3^40 paths
        shared += "s" + std::to_string(i) + "\tequ\ts" + std::to_string(i + 1) + "+s" + std::to_string(i + 1) +
                  "-s" + std::to_string(i + 1) + "\n";
        shared_reloc += "r" + std::to_string(i) + "\tequ\tr" + std::to_string(i - 1) + "^r" + std::to_string(i - 1) + "\n";
    }
    shared += "s41\tequ\t7\n";
    for (int i = 1; i <= 1200; ++i) deep += "d" + std::to_string(i) + "\tequ\td" + std::to_string(i + 1) + "\n";
    deep += "d1201\tequ\t1\n";
    std::string many_externs = "\tglobal\t" + joined(300, ",", ext) + "\n\tdw\t" + joined(300, "+", ext) + "\n";
    struct Case {
        std::string body;   // after an absolute code psect at 0
        unsigned number;    // 0: assembles, the first word is `word`
        uint32_t word;
    };
    const Case cases[] = {
        {"x\tequ\t" + joined(2000, "+", one) + "\n\tdw\tx\n", 0, 2000},
        {"\tdw\t" + joined(1000, "-", one) + "+1000\n", 0, 2},
        {shared + "\tdw\ts1\n", 0, 7},
        {shared_reloc + "\tdw\tr40\n", 3035, 0},
        {many_externs, 3035, 0},
        {deep + "\tdw\td1\n", 3042, 0},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        const auto started = std::chrono::steady_clock::now();
        Assembled a = assemble(dir, "QL14C80", "\tpsect\tcode,abs,class=CODE,delta=2\n" + c.body);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.body.substr(0, 80);
        EXPECT_FALSE(a.run.signalled) << c.body.substr(0, 80);
        if (c.number == 0) {
            ASSERT_EQ(a.run.status, 0) << c.body.substr(0, 80) << a.run.err;
            EXPECT_EQ(a.obj.word("code", 0), c.word) << c.body.substr(0, 80);
        } else {
            EXPECT_EQ(a.run.status, 1) << c.body.substr(0, 80);
            std::vector<unsigned> nums = message_numbers(a.run.err);
            EXPECT_FALSE(nums.empty()) << c.body.substr(0, 80);
            for (unsigned n : nums) EXPECT_EQ(n, c.number) << c.body.substr(0, 80) << a.run.err;
        }
    }
}

TEST(VessikErrors, PageselBeforeAFarJumpIsAccepted) {
    ScratchDir dir;
    Assembled a = assemble(dir, "QL14C80",
                           "\tpsect\tcode,abs,class=CODE,delta=2\n\tpagesel\t0x900\n\tgoto\t0x900\n\tfcall\t0x1000\n");
    EXPECT_EQ(a.run.status, 0) << a.run.err;
}

TEST(VessikErrors, CommandLineAndFiles) {
    ScratchDir dir;
    RunOptions o;
    o.cwd = dir.path();
    RunResult r = run_program(stage_program("vessik"), {"--chip=QL14C80", "missing.as"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{3000}));
    write_file(dir / "a.as", "\tnop\n");
    r = run_program(stage_program("vessik"), {"--chip=QL14C80", "-bogus", "a.as"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{3023}));
    r = run_program(stage_program("vessik"), {"--chip=QL14C80", "-oa.as", "a.as"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{3033}));
    EXPECT_EQ(read_file(dir / "a.as"), "\tnop\n");
    r = run_program(stage_program("vessik"), {"--chip=NOSUCH", std::string("-C") + kChipFile, "a.as"}, o);
    EXPECT_EQ(r.status, 1);
    // an instruction without any chip
    r = run_program(stage_program("vessik"), {"a.as"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(message_numbers(r.err), (std::vector<unsigned>{3020}));
}

// -a (korrin -S with assembly optimisation): the checked assembly text is the
// output, and a source with an error leaves no output.
TEST(VessikAssemblyOutput, TextIsWrittenInsteadOfAnObject) {
    ScratchDir dir;
    RunOptions o;
    o.cwd = dir.path();
    const std::string text = "\tpsect\ttext,class=CODE,delta=2\nstart:\tnop\n\tgoto\tstart\n";
    write_file(dir / "gen.tmp", text);
    RunResult r = run_program(stage_program("vessik"), {"--chip=QL14C80", "-a", "-o", "-omain.as", "gen.tmp"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "main.as"), text);
    write_file(dir / "bad.tmp", "\tpsect\ttext,class=CODE,delta=2\n\tbogus\t1\n");
    r = run_program(stage_program("vessik"), {"--chip=QL14C80", "-a", "-obad.as", "bad.tmp"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir / "bad.as"));
}

}  // namespace

}  // namespace vessik_test
