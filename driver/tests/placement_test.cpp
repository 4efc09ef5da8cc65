// The linker's placement options, the fill, break and checksum settings of
// the image tools and the library names, for chips of our korrin.ini.
#include <string>
#include <vector>

#include "optionrun.h"
#include "placement.h"
#include "registry.h"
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
        util_settings.linker_options.clear();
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
             "-pchecksum=0FFCh -pserial=0FF0h ... -DENTRY=2 --MS=program,0,1000,800 --MS=data,0,200,80 -k",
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
}

TEST_F(PlacementTest, UserPlacementTakesThePlaceOfTheDrivers) {
    run_cases("QL14D84", {{{"-L-Pinit=100h", "-L-ACONFIG=2007-2007", "-L-posccal=FFEh"},
                           [] {
                               util_settings.linker_options = driver_options.linker_options;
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

    auto velcof = [](uint32_t kind) {
        ArgList *list = arglist_new(TOOL_DRAVIN);
        arglist_add_text(list, "-m");
        debug_velcof_option(list, kind);
        return take(list);
    };
    EXPECT_EQ(velcof(OUTPUT_VELCOF), "-k -m");
    EXPECT_EQ(velcof(OUTPUT_COFF), "-m");
}
