#include "qel_version.h"
#include "passes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "alert.h"
#include "arglist.h"
#include "check.h"
#include "chipconfig.h"
#include "chipopts.h"
#include "drivermain.h"
#include "layout.h"
#include "obj.h"
#include "options.h"
#include "osdep.h"
#include "outfile.h"
#include "placement.h"
#include "registry.h"
#include "startup.h"
#include "stringcache.h"
#include "symt.h"
#include "util.h"

namespace {

// The object the linker writes and the object-to-HEX converter reads.
constexpr const char *kLinkedObject = "l.obj";
// The cross-reference records that every parser run appends to.
constexpr const char *kCrossRefRecords = "morvid.tmp";
// The directory of the --html pages.
constexpr const char *kHtmlDir = "html";
// The identifier length that needs no option.
constexpr int32_t kDefaultIdentLength = 31;

const DriverOptions &opts() { return driver_options; }
bool runtime(uint32_t keyword) { return (static_cast<uint32_t>(opts().runtime) & keyword) != 0; }
bool optimise(uint32_t keyword) { return (static_cast<uint32_t>(opts().opt) & keyword) != 0; }

// A library named with -L, in the form of `form` (clib_name, plib_name) in
// the installation's lib directory; an absolute name is the library itself.
// Object code differs between the families: an object library that the
// chip's family directory (lib/qel12, lib/qel14, lib/qel14e) holds is taken
// before one of the same name in lib.
InternedString library_file(const char *name, InternedString (*form)(const char *), const char *extension) {
    if (sc_is_absolute(name)) return sc_printf("%s.%s", name, extension);
    const char *file = sc_printf("%s.%s", form(name), extension);
    const uint32_t arch = current_chip ? current_chip->arch : CHIP_ARCH_NONE;
    const char *family = arch == CHIP_ARCH_QEL12 ? "qel12" : arch == CHIP_ARCH_QEL14 ? "qel14"
                         : arch == CHIP_ARCH_QEL14E ? "qel14e" : nullptr;
    if (family && std::strcmp(extension, "lib") == 0) {
        InternedString own = install_path(INSTALL_LIB, sc_printf("%s/%s", family, file));
        if (own && os_exists(own)) return own;
    }
    InternedString path = install_path(INSTALL_LIB, file);
    return path ? path : file;
}

// Adds the texts of a Vector and frees it (null: nothing).
void append_texts(ArgList *list, Vector *texts) {
    if (!texts) return;
    for (unsigned i = 0; i < vec_size(texts); ++i) arglist_add_text(list, static_cast<const char *>(vec_get(texts, i)));
    vec_free(texts);
}

// "-E1" in formatted message mode.
void formatted_option(ArgList *list) {
    if (opts().formatted) arglist_add_text(list, "-E1");
}

// The family name the debug-format converter knows the chip by.
const char *family_name(const ChipInfo *chip) {
    switch (chip ? chip->arch : CHIP_ARCH_NONE) {
    case CHIP_ARCH_QEL12: return "QEL12";
    case CHIP_ARCH_QEL14: return "QEL14";
    case CHIP_ARCH_QEL14E: return "QEL14E";
    default: return "";
    }
}

// The base name of a stem without its final '.'.
std::string stem_base(const char *stem) {
    std::string base = sc_basename(stem);
    if (!base.empty() && base.back() == '.') base.pop_back();
    return base;
}

}  // namespace

InternedString html_page(const char *name) { return sc_path_join(kHtmlDir, sc_basename(name)); }

// ---- Listing utility ---------------------------------------------------------------

bool build_listing(const char *name, const char *source, bool html) {
    ArgList *list = arglist_new(TOOL_TAVLIN);
    if (html) {
        arglist_add_text(list, "-h");
        arglist_add_text(list, source);
        arglist_addf(list, "%s.html", name);
    } else {
        arglist_add_text(list, source);
        arglist_addf(list, "%slst", name);
    }
    return run_pass(list);
}

// ---- Preprocessor ----------------------------------------------------------------------

bool build_preprocess(const char *stem, const char *source) {
    stage_start(kStagePreprocessor);
    const DriverOptions &o = opts();
    ArgList *list = arglist_new(TOOL_PREXEL);
    for (const char *option : o.preprocessor_options) arglist_add_text(list, option);
    if (o.html) arglist_addf(list, "--UDF=%s", html_page(replace_extension(stem, "prexel.html")));
    formatted_option(list);
    if (o.ide == IDE_TORVIK)
        arglist_addf(list, "-LM-%sd", stem);
    else if (o.scandep)
        arglist_add_text(list, "-L");
    arglist_add_text(list, "-D_SARV_CODE_");
    arglist_addf(list, "-D_QOR_VER_MAJOR_=%d", QEL_VERSION_MAJOR);
    arglist_addf(list, "-D_QOR_VER_MINOR_=%d", QEL_VERSION_MINOR);
    arglist_addf(list, "-D_QOR_VER_PATCH_=%d", QEL_VERSION_PATCH);
    // Assembly sources keep long labels whole.
    if (o.ident_length != kDefaultIdentLength)
        arglist_addf(list, "-N%d", o.ident_length);
    else if (is_assembly_source(source))
        arglist_add_text(list, "-N255");
    chip_macro_options(list);
    if (o.ide == IDE_DRAXON) {
        char *absolute = os_abs_path(source);
        arglist_add_interned(list, absolute);
        std::free(absolute);
    } else {
        arglist_add_text(list, source);
    }
    arglist_addf(list, "%s%s", stem, o.scandep && o.ide != IDE_TORVIK ? "dep" : "pre");
    const bool ok = run_pass(list);
    if (o.html) {
        const char *preprocessed = sc_printf("%spre", stem);
        build_listing(html_page(preprocessed), preprocessed, true);
    }
    return ok;
}

// ---- Parser --------------------------------------------------------------------------------

bool build_parse(const char *stem) {
    stage_start(kStageParser);
    const DriverOptions &o = opts();
    ArgList *list = arglist_new(TOOL_TOV);
    arglist_add_text(list, "-v");
    if (o.html) arglist_addf(list, "--UDF=%s", html_page(replace_extension(stem, "parser.html")));
    if (o.ident_length != kDefaultIdentLength) arglist_addf(list, "-N%d", o.ident_length);
    formatted_option(list);
    if (o.shroud)
        arglist_add_text(list, "--shroud");
    else if (o.asm_only || o.asmlist)
        arglist_add_text(list, "-S");
    if (o.cross_ref) arglist_addf(list, "-c%s", kCrossRefRecords);
    if (o.strict) arglist_add_text(list, "-strict");
    const char *prototypes = o.proto ? sc_printf("%spro", stem) : nullptr;
    if (prototypes) arglist_addf(list, "-p%s", prototypes);
    arglist_add_text(list, "-u");
    arglist_add_text(list, "-fp");
    if (o.ide == IDE_TORVIK) arglist_addf(list, "--fipath=%s", o.object_dir);
    parser_chip_options(list);
    const char *code = sc_printf("%stov", stem);
    arglist_addf(list, "%spre", stem);
    arglist_add_text(list, code);
    arglist_add_text(list, driver_state.temp2);
    const bool ok = run_pass(list);
    if (!ok && o.pass1) remove_file(code);
    // The parser writes the prototypes as it meets the functions; a finished
    // file becomes a header (nothing was written when no pass ran).
    if (ok && prototypes && !o.getoption && !o.noexec) rewrite_prototype_file(prototypes, stem_base(stem).c_str());
    if (o.html) build_listing(html_page(code), code, true);
    return ok;
}

// ---- Prototype file ------------------------------------------------------------------------

namespace {

// A prototype line with an empty parameter list: cut at the '(' that opens
// the group closing last before the final ';'. Unchanged without either.
std::string parameterless(const std::string &line) {
    const size_t semicolon = line.rfind(';');
    if (semicolon == std::string::npos) return line;
    const size_t close = line.rfind(')', semicolon);
    if (close == std::string::npos) return line;
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (line[i] == ')') ++depth;
        if (line[i] == '(' && --depth == 0) return line.substr(0, i) + "();\n";
    }
    return line;
}

void prototype_block(std::string &out, const std::vector<std::string> &lines, size_t from, size_t to) {
    out += "#if        PROTOTYPES\n";
    for (size_t i = from; i < to; ++i) out += lines[i];
    out += "#else /* PROTOTYPES */\n";
    for (size_t i = from; i < to; ++i) out += parameterless(lines[i]);
    out += "#endif /* PROTOTYPES */\n\n";
}

}  // namespace

std::string prototype_header(std::vector<std::string> lines, const char *base) {
    for (std::string &line : lines)
        if (line.empty() || line.back() != '\n') line += '\n';
    std::sort(lines.begin(), lines.end());
    size_t statics = 0;
    while (statics < lines.size() && lines[statics][0] != 's') ++statics;
    std::string out = fmt("/* Prototypes from %s.c */\n\n", base);
    out += "/* extern functions - include these in a header file */\n\n";
    prototype_block(out, lines, 0, statics);
    if (statics < lines.size()) {
        out += fmt("/* static functions - include these in %s.c only */\n\n", base);
        prototype_block(out, lines, statics, lines.size());
    }
    return out;
}

void rewrite_prototype_file(const char *path, const char *base) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::perror(path);
        return;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    in.close();
    const std::string text = prototype_header(std::move(lines), base);
    std::FILE *out = std::fopen(path, "wb");
    if (!out) {
        std::perror(path);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

// ---- Code generator -----------------------------------------------------------------------

const char *build_codegen(const char *output, const std::vector<const char *> &inputs, bool scan) {
    stage_start(kStageCodegen);
    const DriverOptions &o = opts();
    const DriverState &d = driver_state;
    ArgList *list = arglist_new(TOOL_GENMAR);
    for (int level = 9; level >= 1; --level) {
        if (!optimise(OPTIM_LEVEL1 << (level - 1))) continue;
        arglist_addf(list, "-Og%d%s", level, optimise(OPTIM_SPACE) ? "s" : optimise(OPTIM_SPEED) ? "f" : "");
        break;
    }
    if (o.html) arglist_addf(list, "--UDF=%s", html_page(output_name("cgen.html")));
    formatted_option(list);
    if (scan)
        arglist_add_text(list, "-w9");
    else
        arglist_addf(list, "-D%ssdb", output);
    for (const MemSpace *space = memory_spaces; space; space = space->next)
        for (const MemClass *mc = space->classes; mc; mc = mc->next) {
            InternedString ranges = mc_ranges_text(mc, "", mc->name);
            if (ranges && *ranges) arglist_addf(list, "-PMS%d:%s@%s", space->number, space->name, ranges);
        }
    codegen_chip_options(list);

    const char *result;
    if (scan) {
        arglist_add_text(list, "-fp");
        arglist_addf(list, "-A%s", output);
        result = output;
    } else {
        // Under -S an optimised assembly is written by the assembler under the
        // output's name, so the code generator's own goes to a temporary file.
        const bool kept = o.asm_only ? !optimise(OPTIM_ASM | OPTIM_ASMFILE) : runtime(RUNTIME_KEEP) != 0;
        result = kept ? sc_printf("%sas", output) : d.temp0;
        arglist_addf(list, "-A%s", result);
    }
    switch (static_cast<uint32_t>(o.addrqual)) {
    case ADDRQUAL_IGNORE: arglist_add_text(list, "--addrqual=ignore"); break;
    case ADDRQUAL_REQUEST: arglist_add_text(list, "--addrqual=request"); break;
    case ADDRQUAL_REQUIRE: arglist_add_text(list, "--addrqual=require"); break;
    case ADDRQUAL_REJECT: arglist_add_text(list, "--addrqual=reject"); break;
    default: break;
    }
    if (runtime(RUNTIME_KEEP)) arglist_add_text(list, "--runtime=keep");
    if (runtime(RUNTIME_INIT)) arglist_add_text(list, "--runtime=init");
    if (runtime(RUNTIME_CLEAR)) arglist_add_text(list, "--runtime=clear");

    // What the scanned objects and libraries tell of the program.
    Vector *undefined = obj_codegen_undefined();
    for (unsigned i = 0; i < vec_size(undefined); ++i)
        arglist_addf(list, "-B%s", static_cast<const char *>(vec_get(undefined, i)));
    vec_free(undefined);
    const Vector *sizes = obj_fn_sizes();
    for (unsigned i = 0; i < vec_size(sizes); ++i) {
        const auto *f = static_cast<const ObjFnSize *>(vec_get(sizes, i));
        arglist_addf(list, "-N%s:%lu:%lu", f->name, f->auto_size, f->arg_size);
    }
    const Vector *calls = obj_fn_calls();
    for (unsigned i = 0; i < vec_size(calls); ++i) {
        const auto *edge = static_cast<const ObjCallEdge *>(vec_get(calls, i));
        arglist_addf(list, "-Q%s:%s", edge->caller, edge->callee);
    }

    for (const char *input : inputs) arglist_add_text(list, input);
    if (!o.pass1) {
        append_texts(list, eeprom_plib_names());
        if (runtime(RUNTIME_CLIB)) {
            for (const char *name : o.codegen_libraries) arglist_add_text(list, library_file(name, plib_name, "lpp"));
            arglist_add_text(list, library_file("c", plib_name, "lpp"));
        }
        append_texts(list, extra_codegen_plibs());
    }
    const bool ok = run_pass(list);
    if (!scan && o.html) build_listing(html_page(sc_printf("%sas", output)), result, true);
    return ok ? result : nullptr;
}

// ---- Assembler -----------------------------------------------------------------------------

bool build_assemble(const char *stem, const char *source, bool assembly_source, bool startup) {
    stage_start(kStageAssembler);
    const DriverOptions &o = opts();
    const bool asm_only = o.asm_only != 0;
    const char *object = sc_printf("%s%s", stem, asm_only ? "as" : "obj");
    if (std::strcmp(object, source) == 0 || same_file(object, source)) {
        alert_report(1472, object);
        return false;
    }
    ArgList *list = arglist_new(TOOL_VESSIK);
    if (assembly_source) arglist_add_text(list, "-v");
    if (o.strip_locals) arglist_add_text(list, "-x");
    formatted_option(list);
    if (asm_only) arglist_add_text(list, "-a");
    if (!startup && optimise(assembly_source ? OPTIM_ASMFILE : OPTIM_ASM)) arglist_add_text(list, "-o");
    arglist_addf(list, "-C%s", o.chip_file);
    arglist_addf(list, "-ver=V%s", driver_state.version.c_str());
    if (o.html)
        arglist_addf(list, "--UDF=%s",
                     html_page(assembly_source ? replace_extension(stem, "assem.html") : output_name("assem.html")));
    for (const char *word : o.assembler_words) arglist_add_text(list, word);
    if (o.asmlist) arglist_addf(list, "-l%slst", stem);
    arglist_addf(list, "--opt=%s%s", optimise(OPTIM_DEBUG) ? "debug," : "",
                 optimise(OPTIM_SPACE) ? "space" : optimise(OPTIM_SPEED) ? "speed" : "");
    assembler_chip_options(list, assembly_source, startup);
    arglist_addf(list, "-o%s", object);
    arglist_add_text(list, source);
    const bool ok = run_pass(list);
    if (o.html && !asm_only) {
        const char *dump = sc_printf("%s.dmp", object);
        ArgList *dump_list = arglist_new(TOOL_KASVEL);
        arglist_add_text(dump_list, object);
        arglist_addf(dump_list, "-O%s", dump);
        run_pass(dump_list);
        build_listing(html_page(dump), dump, true);
    }
    if (!ok && !asm_only) remove_file(object);
    return ok;
}

// ---- Debug-format converter ----------------------------------------------------------------

bool build_debug_output(const char *hex, const char *symbols, uint32_t bit) {
    static const struct {
        uint32_t bit;
        const char *key;
    } kKeys[] = {
        {OUTPUT_COD, "cod"},   {OUTPUT_COFF, "cof"},   {OUTPUT_VELCOF, "velcof"}, {OUTPUT_ELF, "elf"},
        {OUTPUT_OMF, "omf"}, {OUTPUT_EOMF, "eomf"}, {OUTPUT_HTK, "htk"},
    };
    const char *key = nullptr;
    for (const auto &k : kKeys)
        if (k.bit == bit) key = k.key;
    if (!key) return true;
    stage_start(kStageConversion);
    const ChipInfo *chip = current_chip;
    const bool omf = bit == OUTPUT_OMF || bit == OUTPUT_EOMF;
    ArgList *list = arglist_new(TOOL_DRAVIN);
    if (omf) {
        arglist_add_text(list, "-e");
    } else {
        arglist_add_text(list, "-m");
        const char *name = chip ? chip->chip_name : "";
        if (bit == OUTPUT_VELCOF)
            arglist_addf(list, "-P%s,%s,%s", name, chip && chip->procid ? chip->procid : "", family_name(chip));
        else
            arglist_addf(list, "-P%s,%s", name, family_name(chip));
        std::string classes;
        for (const MemClass *mc = program_space ? program_space->classes : nullptr; mc; mc = mc->next) {
            if (!classes.empty()) classes += ',';
            classes += mc->name;
        }
        arglist_addf(list, "-N%s", classes.c_str());
    }
    arglist_add_text(list, hex);
    arglist_add_text(list, symbols);
    arglist_addf(list, "-o%s", key);
    formatted_option(list);
    if (omf) arglist_add_text(list, output_name("omf"));
    debug_velcof_option(list, bit);
    return run_pass(list);
}

// ---- Object-to-HEX converter and HEX editor ------------------------------------------------

bool build_hex_convert(const char *output, uint32_t bits, const char *image) {
    stage_start(kStageConversion);
    const char *kind;
    if (bits & OUTPUT_UBROF)
        kind = "-ub";
    else if (bits & OUTPUT_TEK)
        kind = "-t";
    else if (bits & OUTPUT_AAHEX)
        kind = "-ma";
    else if (bits & OUTPUT_MOTOROLA)
        kind = "-m";
    else if (bits & (OUTPUT_TASK | OUTPUT_HTK))
        kind = "-h";
    else if (bits & OUTPUT_BINARY)
        kind = "-b";
    else {
        kind = "-i";
        bits |= OUTPUT_INTEL;
        driver_options.output |= OUTPUT_INTEL;
    }
    // An image that the HEX editor rewrites is converted into a temporary
    // file: the output's name only ever holds the edited image.
    const bool edited = (bits & (OUTPUT_INTEL | OUTPUT_INHX032)) != 0;
    const char *converted = output;
    if (edited) {
        char *temp = os_temp_name();
        converted = sc_intern(temp);
        std::free(temp);
    }
    ArgList *list = arglist_new(TOOL_FENDREL);
    arglist_add_text(list, kind);
    if (bits & (OUTPUT_INTEL | OUTPUT_AAHEX | OUTPUT_MOTOROLA | OUTPUT_INHX032)) arglist_add_text(list, "-16,2");
    fill_option(list, bits);
    // Another image kind holds the bytes of the edited HEX file, not only the linked object's.
    if (image && !edited) arglist_addf(list, "--image=%s", image);
    arglist_add_text(list, kLinkedObject);
    arglist_add_text(list, converted);
    if (!run_pass(list)) return false;
    if (edited && !build_hex_edit(converted, output, bits)) return false;
    // The page shows the file the build leaves.
    return !opts().html || build_listing(html_page(output), output, true);
}

namespace {

// --fill: the text as given when it names its range, else one option per
// range of the first program class (message 941 when there is none).
void hex_fill_options(ArgList *list) {
    const char *fill = opts().fill;
    if (!fill || sc_lower(fill) == sc_intern("off")) return;
    if (std::strchr(fill, '@')) {
        arglist_addf(list, "-fill=%s", fill);
        return;
    }
    const MemClass *first = program_space ? program_space->classes : nullptr;
    const MemRange *range = first ? first->lists[MC_RANGES] : nullptr;
    if (!range) alert_report(941, "--FILL", "--FILL", "=hexcode@start-end");
    for (; range; range = range->next) arglist_addf(list, "-fill=%s@%lX-%lX", fill, range->lo, range->hi);
}

}  // namespace

bool build_hex_edit(const char *image, const char *hex, uint32_t bits) {
    if (!image || !hex) return true;
    stage_start(kStageConversion);
    const DriverOptions &o = opts();
    ArgList *list = arglist_new(TOOL_MOSKEL);
    arglist_add_text(list, image);
    for (const char *input : driver_state.hex_files) arglist_add_text(list, input);
    formatted_option(list);
    arglist_addf(list, "-O%s", hex);
    arglist_addf(list, "-logfile=%s", output_name("hxl"));
    if (bits & OUTPUT_INHX032) arglist_add_text(list, "-format=INHX032");
    arglist_add_text(list, "-addressing=2");
    if (o.serial) arglist_addf(list, "-serial=%s", o.serial);
    hex_fill_options(list);
    if (o.checksum) {
        const uint32_t code = o.checksum_code_given ? o.checksum_code : checksum_code_default();
        arglist_addf(list, "-ck=%lX-%lX@%lX+%lXw%it%02Xg%i", o.checksum_start, o.checksum_end, o.checksum_dest,
                     o.checksum_offset, o.checksum_width, code, o.checksum_algorithm);
    }
    hex_fill_and_break_options(list);
    return run_pass(list);
}

// ---- Librarian and cross-reference lister --------------------------------------------------

bool build_library(bool pcode) {
    stage_start(kStageLibrary);
    ArgList *list = arglist_new(TOOL_ZEMLOR);
    arglist_add_text(list, "r");
    arglist_add_text(list, output_name(pcode ? "lpp" : "lib"));
    for (const char *file : pcode ? driver_state.tov_files : driver_state.objects) arglist_add_text(list, file);
    return run_pass(list);
}

bool build_library_order(const char *library, Vector *names) {
    stage_start(kStageLibrary);
    ArgList *list = arglist_new(TOOL_ZEMLOR);
    arglist_add_text(list, "o");
    arglist_add_text(list, library);
    for (unsigned i = 0; names && i < vec_size(names); ++i)
        arglist_add_text(list, static_cast<const char *>(vec_get(names, i)));
    return run_pass(list);
}

bool build_cross_reference() {
    stage_start(kStageCrossRef);
    ArgList *list = arglist_new(TOOL_MORVID);
    if (opts().cr_listing) arglist_addf(list, "-o%s", opts().cr_listing);
    arglist_addf(list, "-h%s", output_name("crf"));
    arglist_add_text(list, kCrossRefRecords);
    return run_pass(list);
}

// ---- Linker --------------------------------------------------------------------------------

bool link_program() {
    const char *stem;
    if (runtime(RUNTIME_KEEP)) {
        stem = object_name("startup", "");
    } else {
        char *temp = os_temp_name();
        stem = sc_printf("%s.", temp);
        std::free(temp);
    }
    if (!runtime(RUNTIME_NO_STARTUP) && !build_link(true, stem)) return false;
    if (!build_link(false, stem)) return false;
    symt_new();
    symt_read(driver_state.symbol_file);
    return true;
}

namespace {

// The start-up module of one link: written, listed with --html and
// assembled. False when it cannot be written or listed; a failed assembly
// ends the driver.
bool startup_module(bool prelink, const char *stem) {
    DriverOptions &o = driver_options;
    DriverState &d = driver_state;
    const bool keep = runtime(RUNTIME_KEEP);
    const char *source = sc_printf("%sas", stem);
    if (prelink && !keep) {
        d.delete_at_exit.push_back(source);
        d.delete_at_exit.push_back(sc_printf("%sobj", stem));
    }
    if (!startup_write(prelink, source)) return false;
    if (o.html && !build_listing(sc_path_join(kHtmlDir, "startup.as"), source, true)) return false;
    // The start-up module is listed exactly when it is kept.
    const int32_t asmlist = o.asmlist;
    o.asmlist = keep;
    const bool assembled = build_assemble(stem, source, keep, true);
    o.asmlist = asmlist;
    if (!assembled) program_exit(1);
    return true;
}

}  // namespace

bool build_link(bool prelink, const char *startup_stem) {
    stage_start(kStageLinker);
    const DriverOptions &o = opts();
    const DriverState &d = driver_state;
    symt_new();
    if (prelink)
        std::remove(d.symbol_file);
    else
        symt_read(d.symbol_file);

    ArgList *list = arglist_new(TOOL_BROLK);
    if (!prelink && o.html) arglist_addf(list, "--udf=%s", html_page(output_name("link.html")));
    arglist_add_text(list, "-cs");
    arglist_addf(list, "-h+%s", d.symbol_file);
    arglist_add_text(list, "-z");
    if (prelink) {
        arglist_add_text(list, "-w9");
        if (!o.debug_build) arglist_add_text(list, "--norlf");
    }
    arglist_addf(list, "-Q%s", current_chip ? current_chip->chip_name : "");
    if (!prelink) arglist_addf(list, "-o%s", kLinkedObject);
    // The user's linker options; "-X=" with nothing after it only takes the
    // driver's option of that name away.
    for (const char *option : o.linker_options) {
        const char *equals = std::strchr(option, '=');
        if (!equals)
            arglist_add_text(list, option);
        else if (equals[1])
            arglist_add(list, ARG_CONFIGURABLE, option);
    }
    arglist_addf(list, "-M%s", d.map_file);
    formatted_option(list);
    absolute_function_placement(list);
    class_range_options(program_space, list);
    if (data_space != program_space) class_range_options(data_space, list);
    if (const char *bank0 = layout_bank0_link_option()) merge_linker_option_text(list, bank0);

    const bool with_startup = !runtime(RUNTIME_NO_STARTUP);
    if (!with_startup) {
        final_link_placement_options(list);
    } else {
        if (!startup_module(prelink, startup_stem)) {
            arglist_free(list);
            return false;
        }
        if (prelink)
            link_placement_options(list);
        else
            final_link_placement_options(list);
        stage_start(kStageLinker);
    }
    if (o.runtime != 0 && with_startup) arglist_addf(list, "%sobj", startup_stem);
    for (const char *object : d.objects) arglist_add_text(list, object);
    append_texts(list, extra_link_objects());
    if (runtime(RUNTIME_CLIB))
        for (const char *name : o.linker_libraries) arglist_add_text(list, library_file(name, clib_name, "lib"));
    append_texts(list, extra_link_libraries());
    return run_pass(list);
}

const char *output_kind_extension(uint32_t bit) {
    static const struct {
        uint32_t mask;
        const char *extension;
    } kKinds[] = {
        {0x1, "hex"}, {0x2, "tek"}, {0x4, "aahex"}, {0x8, "s19"}, {0x10, "ubr"}, {0x20, "bin"}, {0x20040, "tsk"},
    };
    for (const auto &k : kKinds)
        if (k.mask & bit) return k.extension;
    return "hex";
}
