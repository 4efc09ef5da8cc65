#include "passes.h"

#include <cstdlib>

#include "arglist.h"
#include "drivermain.h"
#include "options.h"
#include "osdep.h"
#include "stringcache.h"
#include "util.h"

namespace {

// The object the linker writes and the object-to-HEX converter reads.
constexpr const char *kLinkedObject = "l.obj";

}  // namespace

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

bool build_preprocess(const char *stem, const char *source) {
    stage_start(kStagePreprocessor);
    ArgList *list = arglist_new(TOOL_PREXEL);
    for (const char *option : driver_options.preprocessor_options) arglist_add_text(list, option);
    arglist_add_text(list, source);
    arglist_addf(list, "%s%s", stem, driver_options.scandep ? "dep" : "pre");
    return run_pass(list);
}

bool build_parse(const char *stem) {
    stage_start(kStageParser);
    ArgList *list = arglist_new(TOOL_TOV);
    arglist_addf(list, "%spre", stem);
    arglist_addf(list, "%stov", stem);
    arglist_add_text(list, driver_state.temp2);
    return run_pass(list);
}

const char *build_codegen(const char *output, const std::vector<const char *> &inputs, bool scan) {
    stage_start(kStageCodegen);
    const DriverOptions &o = driver_options;
    ArgList *list = arglist_new(TOOL_GENMAR);
    const char *result;
    if (scan) {
        arglist_add_text(list, "-fp");
        arglist_addf(list, "-A%s", output);
        result = output;
    } else {
        const uint32_t opt = static_cast<uint32_t>(o.opt);
        const bool keep_named = (o.asm_only && !(opt & (OPTIM_ASM | OPTIM_ASMFILE))) ||
                                (static_cast<uint32_t>(o.runtime) & RUNTIME_KEEP);
        result = keep_named ? sc_printf("%sas", output) : driver_state.temp0;
        arglist_addf(list, "-A%s", result);
    }
    for (const char *input : inputs) arglist_add_text(list, input);
    return run_pass(list) ? result : nullptr;
}

bool build_assemble(const char *stem, const char *source, bool assembly_source, bool startup) {
    stage_start(kStageAssembler);
    const bool asm_only = driver_options.asm_only != 0;
    const char *object = sc_printf("%s%s", stem, asm_only ? "as" : "obj");
    ArgList *list = arglist_new(TOOL_VESSIK);
    arglist_addf(list, "-o%s", object);
    arglist_add_text(list, source);
    bool ok = run_pass(list);
    if (!ok && !asm_only) remove_file(object);
    return ok;
}

bool build_debug_output(const char *hex, const char *symbols, uint32_t bit) {
    static const struct {
        uint32_t bit;
        const char *key;
    } kKeys[] = {
        {0x400, "cod"}, {0x800, "cof"}, {0x1000, "velcof"}, {0x4000, "elf"},
        {0x8000, "omf"}, {0x10000, "eomf"}, {0x20000, "htk"},
    };
    const char *key = nullptr;
    for (const auto &k : kKeys)
        if (k.bit == bit) key = k.key;
    if (!key) return true;
    stage_start(kStageConversion);
    ArgList *list = arglist_new(TOOL_DRAVIN);
    arglist_add_text(list, hex);
    arglist_add_text(list, symbols);
    arglist_addf(list, "-o%s", key);
    return run_pass(list);
}

bool build_hex_convert(const char *output, uint32_t bits) {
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
    else if (bits & (0x40 | 0x20000))
        kind = "-h";
    else if (bits & OUTPUT_BINARY)
        kind = "-b";
    else {
        kind = "-i";
        bits |= OUTPUT_INTEL;
        driver_options.output |= OUTPUT_INTEL;
    }
    ArgList *list = arglist_new(TOOL_FENDREL);
    arglist_add_text(list, kind);
    arglist_add_text(list, kLinkedObject);
    arglist_add_text(list, output);
    if (!run_pass(list)) return false;
    if (bits & (OUTPUT_INTEL | OUTPUT_INHX032)) return build_hex_edit(output, bits);
    return true;
}

bool build_hex_edit(const char *hex, uint32_t bits) {
    if (!hex) return true;
    stage_start(kStageConversion);
    ArgList *list = arglist_new(TOOL_MOSKEL);
    arglist_add_text(list, hex);
    for (const char *input : driver_state.hex_files) arglist_add_text(list, input);
    arglist_addf(list, "-O%s", hex);
    return run_pass(list);
}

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
    if (driver_options.cr_listing) arglist_addf(list, "-o%s", driver_options.cr_listing);
    arglist_addf(list, "-h%s", output_name("crf"));
    arglist_add_text(list, "morvid.tmp");
    return run_pass(list);
}

bool link_program() {
    const char *stem;
    if (static_cast<uint32_t>(driver_options.runtime) & RUNTIME_KEEP) {
        stem = object_name("startup", "");
    } else {
        char *temp = os_temp_name();
        stem = sc_printf("%s.", temp);
        std::free(temp);
    }
    if (!(static_cast<uint32_t>(driver_options.runtime) & RUNTIME_NO_STARTUP) && !build_link(true, stem))
        return false;
    return build_link(false, stem);
}

bool build_link(bool prelink, const char *startup_stem) {
    stage_start(kStageLinker);
    const DriverState &d = driver_state;
    ArgList *list = arglist_new(TOOL_BROLK);
    arglist_addf(list, "-h+%s", d.symbol_file);
    if (!prelink) arglist_addf(list, "-o%s", kLinkedObject);
    arglist_addf(list, "-M%s", d.map_file);
    for (const char *object : d.objects) arglist_add_text(list, object);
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
