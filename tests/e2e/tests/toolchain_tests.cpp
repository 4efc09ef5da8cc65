// A hand-written assembly program per family goes through the staged
// assembler, linker and image converter, and runs in the simulator to known
// register and memory values: banked data in two banks, common RAM, a call
// into another page, indirect access and (Qel14E) the fsr instructions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim.h"
#include "testsupport.h"

namespace toolchain_tests {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

struct Expect {
    const char *name;
    uint8_t value;
};

struct FamilyProgram {
    const char *chip;
    const char *source;
    std::vector<std::string> placement;  // linker class ranges and psect placements
    uint8_t w;
    std::vector<Expect> globals;
};

const FamilyProgram kPrograms[] = {
    {"QL12C20",
     R"(	processor	QL12C20
	psect	entry,class=CODE,delta=2
	psect	far,class=CODE,delta=2
	psect	vars1,class=BANK1,space=1
	global	_count,_total,_copy,_tmp
_count:	ds	1
_total:	ds	1
	psect	vars3,class=BANK3,space=1
_copy:	ds	1
	psect	cvars,class=COMMON,space=1
_tmp:	ds	1
	psect	entry
start:
	movlw	4
	banksel	_count
	movwf	_count&1Fh
	clrw
loop:
	addwf	_count&1Fh,w
	decfsz	_count&1Fh,f
	goto	loop
	movwf	_total&1Fh
	fcall	triple
	movf	_tmp,w
	banksel	_copy
	movwf	_copy&1Fh
	movlw	_total
	movwf	4
	incf	0,f
	movf	0,w
done:
	ljmp	done
	psect	far
triple:
	movwf	_tmp
	addwf	_tmp,w
	addwf	_tmp,f
	return
	end	start
)",
     {"-ACODE=0h-7FEh", "-ABANK1=030h-03Fh", "-ABANK3=070h-07Fh", "-ACOMMON=08h-0Fh", "-pentry=0h", "-pfar=600h"},
     11,
     {{"_count", 0}, {"_total", 11}, {"_copy", 30}, {"_tmp", 30}}},
    {"QL14C80",
     R"(	processor	QL14C80
	psect	entry,class=CODE,delta=2
	psect	far,class=CODE,delta=2
	psect	vars1,class=BANK1,space=1
	global	_count,_total,_copy,_tmp
_count:	ds	1
_total:	ds	1
	psect	vars3,class=BANK3,space=1
_copy:	ds	1
	psect	cvars,class=COMMON,space=1
_tmp:	ds	1
	psect	entry
start:
	movlw	4
	banksel	_count
	movwf	_count&7Fh
	clrw
loop:
	addwf	_count&7Fh,w
	decfsz	_count&7Fh,f
	goto	loop
	movwf	_total&7Fh
	fcall	triple
	movf	_tmp,w
	banksel	_copy
	movwf	_copy&7Fh
	bsf	3,7
	movlw	low(_copy)
	movwf	4
	incf	0,f
	movf	0,w
done:
	ljmp	done
	psect	far
triple:
	movwf	_tmp
	addwf	_tmp,w
	addwf	_tmp,f
	return
	end	start
)",
     {"-ACODE=0h-1FFEh", "-ABANK1=0A0h-0EFh", "-ABANK3=0190h-01EFh", "-ACOMMON=070h-07Fh", "-pentry=0h",
      "-pfar=1800h"},
     31,
     {{"_count", 0}, {"_total", 10}, {"_copy", 31}, {"_tmp", 30}}},
    {"QL14EC13",
     R"(	processor	QL14EC13
	psect	entry,class=CODE,delta=2
	psect	far,class=CODE,delta=2
	psect	vars5,class=BANK5,space=1
	global	_count,_total,_copy,_tmp
_count:	ds	1
_total:	ds	1
	psect	vars12,class=BANK12,space=1
_copy:	ds	2
	psect	cvars,class=COMMON,space=1
_tmp:	ds	1
	psect	entry
start:
	movlw	4
	banksel	_count
	movwf	_count&7Fh
	clrw
loop:
	addwf	_count&7Fh,w
	decfsz	_count&7Fh,f
	bra	loop
	movwf	_total&7Fh
	fcall	triple
	movf	_tmp,w
	banksel	_copy
	movwf	_copy&7Fh
	lslf	_copy&7Fh,w
	movwf	(_copy+1)&7Fh
	movlw	low(_copy)
	movwf	4
	movlw	high(_copy)
	movwf	5
	moviw	fsr0++
	addwf	0,w
done:
	bra	done
	psect	far
triple:
	movwf	_tmp
	addwf	_tmp,w
	addwf	_tmp,f
	return
	end	start
)",
     {"-ACODE=0h-1FFFh", "-ABANK5=02A0h-02EFh", "-ABANK12=0620h-064Fh", "-ACOMMON=070h-07Fh", "-pentry=0h",
      "-pfar=1800h"},
     90,
     {{"_count", 0}, {"_total", 10}, {"_copy", 30}, {"_tmp", 30}}},
};

class Toolchain : public testing::TestWithParam<FamilyProgram> {};

TEST_P(Toolchain, AssembledLinkedConvertedAndRun) {
    const FamilyProgram &p = GetParam();
    for (const char *tool : {"vessik", "brolk", "fendrel"})
        if (!fs::exists(stage_program(tool))) GTEST_SKIP() << "the staged bin has no " << tool << " yet";
    const std::string ini = (stage_bin().parent_path() / "dat" / "korrin.ini").string();
    ScratchDir dir;
    write_file(dir / "p.as", p.source);
    RunOptions here;
    here.cwd = dir.path();

    RunResult r = run_program(stage_program("vessik"), {std::string("--chip=") + p.chip, "-C" + ini, "-op.obj", "p.as"},
                              here);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> link = {"-cs", "-h+p.sym", "-z", std::string("-Q") + p.chip, "-ol.obj", "-Mp.map"};
    link.insert(link.end(), p.placement.begin(), p.placement.end());
    link.insert(link.end(), {"-DCODE=2", "p.obj"});
    r = run_program(stage_program("brolk"), link, here);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = run_program(stage_program("fendrel"), {"-i", "-16,2", "l.obj", "p.hex"}, here);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::string error;
    qelsim::ChipModel chip;
    ASSERT_TRUE(qelsim::load_chip(ini, p.chip, chip, error)) << error;
    qelsim::Image image;
    ASSERT_TRUE(qelsim::load_hex((dir / "p.hex").string(), chip, image, error)) << error;
    qelsim::Symbols symbols;
    ASSERT_TRUE(symbols.load((dir / "p.sym").string(), error)) << error;
    qelsim::Machine m(chip);
    ASSERT_TRUE(m.load(image, error)) << error;
    qelsim::RunLimits limits;
    limits.max_cycles = 10000;
    EXPECT_EQ(m.run(limits), qelsim::Stop::SelfLoop) << m.describe_stop();
    EXPECT_EQ(m.w(), p.w);
    EXPECT_TRUE(m.stack().empty());
    for (const Expect &e : p.globals) {
        const auto address = symbols.value(e.name);
        ASSERT_TRUE(address.has_value()) << e.name << " is not in the symbol file";
        EXPECT_EQ(m.peek(*address).value_or(0xEE), e.value) << e.name << " at 0x" << std::hex << *address;
    }
}

std::string family_case_name(const testing::TestParamInfo<FamilyProgram> &info) { return info.param.chip; }

INSTANTIATE_TEST_SUITE_P(Families, Toolchain, testing::ValuesIn(kPrograms), family_case_name);

}  // namespace

}  // namespace toolchain_tests
