// The linker's placement options, the fill, break and checksum settings of
// the image tools and the library names, for chips of our korrin.ini.
#include <string>
#include <vector>

#include "optionrun.h"
#include "placement.h"
#include "registry.h"
#include "symt.h"
#include "util.h"

using optionrun::Case;
using optionrun::OptionRun;

namespace {

// The arguments of a list, blank-separated; configurable ones marked with
// a leading "*" when asked for. The list is freed.
std::string take(ArgList *list, bool mark = false) {
    std::string out;
    for (LListNode *n = llist_first(list->items); n; n = llist_next(n)) {
        auto *item = static_cast<ArgItem *>(llist_data(n));
        if (!out.empty()) out += ' ';
        if (mark && (item->flags & ARG_CONFIGURABLE)) out += '*';
        out += item->text;
    }
    arglist_free(list);
    return out;
}

template <typename Fn>
std::string args_of(Fn fn) {
    ArgList *list = arglist_new(TOOL_BROLK);
    fn(list);
    return take(list);
}

std::string placement() { return args_of(link_placement_options); }
// The placement, then the CODE class after the reservations it made.
std::string placement_and_code() {
    std::string p = placement();
    return p + " | " + mc_ranges_text(ms_find_class(program_space, "CODE"), "", "CODE");
}

// What every family ends with.
const std::string kDeltas = " -DCODE=2 -DSTRCODE=2 -DSTRING=2 -DCONST=2 -DENTRY=2";

class PlacementTest : public OptionRun {
protected:
    void SetUp() override {
        OptionRun::SetUp();
        symt_new();
        absolute_function_placement_reset();
    }
    void TearDown() override {
        symt_clear();
        OptionRun::TearDown();
    }
    // Reads a symbol file of the given lines, as after a prelink.
    void prelink_symbols(const std::string &lines) {
        const auto path = dir_ / "prelink.sym";
        qeltest::write_file(path, lines);
        symt_new();
        qeltest::CurrentDir here(dir_.path());  // the reading writes "funclist" beside it
        ASSERT_TRUE(symt_read(path.c_str()));
    }
};

}  // namespace

TEST_F(PlacementTest, LinkPlacementByFamily) {
    run_cases(
        "QL14D84",
        {
            // The oscillator constant takes the top word of the last page.
            {{},
             placement_and_code,
             "-preset_vec=00h,intentry,init,end_init -ppowerup=CODE -pfunctab=CODE "
             "-ACONFIG=02007h-02007h -pconfig=CONFIG -DCONFIG=2 "
             "-AIDLOC=02000h-02003h -pidloc=IDLOC -DIDLOC=2 "
             "-AEEDATA=00h-07Fh/02100h -peeprom_data=EEDATA -DEEDATA=2 -posccal=0FFFh" +
                 kDeltas + " -k | CODE=00h-07FFh,0800h-0FFEh",
             {}},
            {{"--codeoffset=800", "--runtime=+download"},
             [] { return placement().substr(0, 52); },
             "-preset_vec=0800h,intentry=0804h,init,end_init -ppow",
             {}},
            // The checksum and the serial number come first; with --html the
            // memory sizes follow the deltas.
            {{"--checksum=0-7FF@FFC", "--serial=1234@FF0", "--html"},
             [] {
                 std::string p = placement();
                 return p.substr(0, 31) + " ... " + p.substr(p.find("-DENTRY=2"));
             },
             "-pchecksum=0FFCh -pserial=0FF0h ... -DENTRY=2 --ms=program,0,1000,800 --ms=data,0,200,80 -k",
             {}},
        });
    // Qel12: the reset vector in the last word, in lower-case digits; no
    // EEPROM; strings placed in STRING.
    run_cases("QL12B10", {{{},
                           placement_and_code,
                           "-preset_vec=03ffh,reset_wrap=0h,init,end_init,cinit,clrtext -ppowerup=CODE "
                           "-pfunctab=ENTRY -ACONFIG=0FFFh-0FFFh -pconfig=CONFIG -DCONFIG=2 "
                           "-AIDLOC=0400h-0403h -pidloc=IDLOC -DIDLOC=2 -pstrings=-STRING" +
                               kDeltas + " -k | CODE=00h-01FFh,0200h-03FEh",
                           {}}});
    // Qel14E: EEPROM, no oscillator constant.
    run_cases("QL14EA4", {{{},
                           [] {
                               std::string p = placement();
                               return p.substr(p.find("-AEEDATA"));
                           },
                           "-AEEDATA=00h-0FFh/0F000h -peeprom_data=EEDATA -DEEDATA=2" + kDeltas + " -k",
                           {}}});
    // A Qel12 chip with EEPROM: the EEPROM has no place in the HEX image, so
    // nothing is placed there.
    ASSERT_EQ(run({"--chip=QL12E25"}), 0);
    EXPECT_EQ(placement().find("EEDATA"), std::string::npos) << placement();
}

TEST_F(PlacementTest, InterruptEntryAndAbsoluteFunctionsFromThePrelink) {
    ASSERT_EQ(run({"--chip=QL14D84", "--codeoffset=800"}), 0);
    const std::string symbols =
        "__Lintentry 804 0 CODE\n__Hintentry 810 0 CODE\n"
        "_isr_absaddr 900\n_isr_absaddr2 A00\n_isr2_absaddr A00\n"
        "__L_isr_text 900 0 CODE\n__H_isr_text 920 0 CODE\n";
    // The prelink: empty tables, and no absolute placements.
    auto reset_vector = [] {
        std::string p = placement();
        return p.substr(0, p.find(' '));
    };
    EXPECT_EQ(reset_vector(), "-preset_vec=0800h,intentry,init,end_init");
    EXPECT_EQ(args_of(absolute_function_placement), "");
    prelink_symbols(symbols);
    EXPECT_EQ(reset_vector(), "-preset_vec=0800h,intentry=0804h,init,end_init");
    // The final link: _isr_text is placed and its 0x20 words reserved (as
    // are the words below the code offset and the oscillator constant); the
    // psect of _isr2 has no size and reserves nothing; _isr_absaddr2 is no
    // placement.
    std::string abs = args_of(absolute_function_placement);
    EXPECT_TRUE(abs == "-p_isr_text=900h -p_isr2_text=A00h" || abs == "-p_isr2_text=A00h -p_isr_text=900h") << abs;
    EXPECT_STREQ(mc_ranges_text(ms_find_class(program_space, "CODE"), "", "CODE"),
                 "CODE=0800h-08FFh,0920h-0FFEh");
}

TEST_F(PlacementTest, UserPlacementTakesThePlaceOfTheDrivers) {
    run_cases("QL14D84", {{{"-L-Pinit=100h", "-L-ACONFIG=2007-2007", "-L-posccal=FFEh"},
                           [] {
                               ArgList *list = arglist_new(TOOL_BROLK);
                               link_placement_options(list);
                               std::string p = take(list, true);
                               return p.substr(0, p.find(" *-AIDLOC")) + " ..." + p.substr(p.find(" -DEEDATA"));
                           },
                           "*-preset_vec=00h,intentry *-ppowerup=CODE *-pfunctab=CODE *-pconfig=CONFIG "
                           "-DCONFIG=2 ... -DEEDATA=2" +
                               kDeltas + " -k",
                           {}}});
}

TEST_F(PlacementTest, FillOptionForBinaryOutput) {
    auto fill = [](uint32_t kind) { return [kind] { return args_of([kind](ArgList *l) { fill_option(l, kind); }); }; };
    run_cases("QL14D84", {
                             {{}, fill(OUTPUT_BINARY), "-F03FFFh", {}},
                             {{}, fill(OUTPUT_INTEL), "", {}},
                             {{"--fill=off"}, fill(OUTPUT_BINARY), "", {}},
                             {{"--fill=Off"}, fill(OUTPUT_BINARY), "", {}},
                             {{"--fill=1234"}, fill(OUTPUT_BINARY), "-F01234h", {}},
                             {{"--fill=3FFF@0-7FF"}, fill(OUTPUT_BINARY), "-F03FFFh", {}},
                         });
    run_cases("QL12A05", {{{}, fill(OUTPUT_BINARY), "-F00FFFh", {}}});
}

TEST_F(PlacementTest, HexFillAndBreakOptions) {
    auto hex = [] { return args_of(hex_fill_and_break_options); };
    // Default ID locations and configuration word on Qel14: breaks at both.
    run_cases("QL14D84", {
                             {{}, hex, "-break=2000 -break=2007", {}},
                             {{"--runtime=+download"}, hex, "-FILL=FF3F@0-FFE,data -break=2000 -break=2007", {}},
                             {{"--runtime=+download", "--fill=3FFF"}, hex, "-break=2000 -break=2007", {}},
                         });
    run_cases("QL14S36", {{{"--runtime=+download"}, hex, "-FILL=FF3F@0-7FF,data -break=2000 -break=2007", {}}});
    // From the chip file: no breaks.
    run_cases("QL14B40", {{{}, hex, "", {}}});
    run_cases("QL12A05", {{{"--runtime=+download"}, hex, "-FILL=FF0F@0-1FE,data", {}}});
}

TEST_F(PlacementTest, ChecksumCodeLibrariesAndVelcof) {
    auto code = [] { return std::to_string(checksum_code_default()); };
    run_cases("QL12A05", {{{}, code, "8", {}}});
    run_cases("QL14D84", {{{}, code, "52", {}}});
    run_cases("QL14EA4", {{{}, code, "0", {}}});

    auto names = [] { return std::string(clib_name("c")) + " " + plib_name("eep"); };
    run_cases("QL14D84", {
                             {{}, names, "zvqel--c zvqel--eep", {}},
                             {{"--double=32"}, names, "zvqel-dc zvqel-deep", {}},
                         });

    auto eeprom = [] {
        Vector *v = eeprom_plib_names();
        std::string out;
        for (unsigned i = 0; i < vec_size(v); ++i) out += std::string(sc_basename(static_cast<const char *>(vec_get(v, i))));
        vec_free(v);
        return out;
    };
    run_cases("QL14S36", {{{}, eeprom, "", {}}});
    EXPECT_EQ(run({"--chip=QL14EA4"}), 0);
    // Without a known installation directory there is nothing to name.
    const bool installed = install_dir(INSTALL_LIB) != nullptr;
    EXPECT_EQ(eeprom(), installed ? "qeleep14e-p.lpp" : "");
    EXPECT_EQ(run({"--chip=QL14D84"}), 0);
    EXPECT_EQ(eeprom(), installed ? "qeleep-p.lpp" : "");
    EXPECT_EQ(run({"--chip=QL12E25"}), 0);
    EXPECT_EQ(eeprom(), installed ? "qeleep12-p.lpp" : "");
    EXPECT_EQ(run({"--chip=QL12C20"}), 0);
    EXPECT_EQ(eeprom(), "");

    auto velcof = [](uint32_t kind) {
        ArgList *list = arglist_new(TOOL_DRAVIN);
        arglist_add_text(list, "-m");
        debug_velcof_option(list, kind);
        return take(list);
    };
    EXPECT_EQ(velcof(OUTPUT_VELCOF), "-k -m");
    EXPECT_EQ(velcof(OUTPUT_COFF), "-m");
}
