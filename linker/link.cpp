#include "link.h"

#include <cstdio>
#include <filesystem>

#include "alert.h"
#include "av.h"
#include "callgraph.h"
#include "check.h"
#include "classes.h"
#include "finish.h"
#include "html.h"
#include "io.h"
#include "lib.h"
#include "listfix.h"
#include "lkhost.h"
#include "map.h"
#include "options.h"
#include "outfile.h"
#include "place.h"
#include "psect.h"
#include "reloc.h"
#include "segments.h"
#include "stringcache.h"
#include "sym.h"
#include "symfile.h"
#include "text.h"

LinkState g_link;

namespace {

char g_in_buffer[IO_STREAM_BUFFER];
char g_out_buffer[IO_STREAM_BUFFER];

// ---- Handlers of this module ---------------------------------------------------

void nothing() {}

// Every module starts with its own object-code version (0.0 until its
// IDENT is read in pass 0; in passes 1 and 2, which skip IDENT, the version
// its IDENT gave) and with no current source file.
void begin_module() {
    InputRecord *m = current_module();
    io_set_version(g_link.pass == 0 || !m ? 0 : m->version);
    sym_module_start();
    text_module_start();
}

void ident_pass0() {
    ident_record();
    if (InputRecord *m = current_module()) m->version = io_version();
}

void end_pass2() {
    sym_clear_source_file();
    map_module();
    psect_end_record();
}

// End of pass 1: placement, then final symbol values, the records of the
// output object, the segment lines of the symbol file and the head of the
// map.
void end_of_link_pass1() {
    end_of_pass1();
    finish_pass1();
    symfile_segments();
    map_head();
}

// End of pass 2: the closing records, then the rest of the map.
void end_of_link_pass2() {
    finish_pass2();
    map_end_of_pass2();
}

// The record dispatch table: row 0 module start, rows 1-23 the record types,
// row 24 the end of the pass; one handler per pass.
const RecHandler kDispatch[DISPATCH_ROWS][PASS_COUNT] = {
    /* module start */ {nothing, nothing, symfile_module_start},
    /* TEXT       */ {rec_skip_body, text_scan, text_record},
    /* PSECT      */ {psect_record, rec_skip_body, rec_skip_body},
    /* RELOC      */ {rec_skip_body, rec_skip_body, reloc_record},
    /* SYM        */ {sym_record_pass0, sym_record_pass1, sym_record_pass2},
    /* START      */ {rec_skip_body, rec_skip_body, start_record},
    /* END        */ {rec_skip_body, psect_end_record, end_pass2},
    /* IDENT      */ {ident_pass0, rec_skip_body, rec_skip_body},
    /* XPSECT     */ {xpsect_record, rec_skip_body, rec_skip_body},
    /* SEGMENT    */ {rec_skip_body, rec_skip_body, rec_skip_body},
    /* XSYM       */ {rec_skip_body, rec_skip_body, rec_skip_body},
    /* SIGNAT     */ {signat_record, rec_skip_body, rec_skip_body},
    /* FNINFO     */ {fninfo_record, rec_skip_body, rec_skip_body},
    /* FNCONF     */ {fnconf_record, rec_skip_body, rec_skip_body},
    /* SEGSTART   */ {rec_skip_body, rec_skip_body, segstart_record},
    /* PSECTLIM   */ {psectlim_record, rec_skip_body, rec_skip_body},
    /* LISTRELOC  */ {rec_skip_body, rec_skip_body, list_fixup},
    /* LISTTEXT   */ {rec_skip_body, rec_skip_body, rec_skip_body},
    /* LISTFIX    */ {rec_skip_body, rec_skip_body, rec_skip_body},
    /* CONDSKIP   */ {condskip_record, condskip_record, condskip_record},
    /* RESERVE    */ {reserve_record, rec_skip_body, rec_skip_body},
    /* SPACELIM   */ {spacelim_record, rec_skip_body, rec_skip_body},
    /* FNGROUP    */ {fngroup_record, rec_skip_body, rec_skip_body},
    /* PSECTBOUND */ {psectbound_record, rec_skip_body, rec_skip_body},
    /* end of pass */ {nothing, end_of_link_pass1, end_of_link_pass2},
};

// ---- Message position --------------------------------------------------------

struct MessagePosition {
    std::string file;
    unsigned line = 0;
    bool one_shot = false;   // a source line for the next message only
    std::string shot_file;
    unsigned shot_line = 0;
};
MessagePosition g_pos;

// The position of the current record: the input (or library module) and
// the record count as the line. It is kept current as records are read, so
// that once-only reports compare the right positions.
void standard_position() {
    if (g_link.current_library) {
        g_pos.file = g_link.current_name ? fmt("%s(%s)", g_link.current_library, g_link.current_name)
                                         : std::string(g_link.current_library);
    } else if (g_link.current_name) {
        g_pos.file = g_link.current_name;
    } else {
        alert_set_position(nullptr, nullptr, nullptr, nullptr);
        return;
    }
    alert_set_position(g_pos.file.c_str(), &g_in.count, nullptr, nullptr);
}

// Before each message: a source line found by relocation is shown once.
void position_hook() {
    if (!g_pos.one_shot) {
        standard_position();
        return;
    }
    g_pos.one_shot = false;
    g_pos.file = g_pos.shot_file;
    g_pos.line = g_pos.shot_line;
    alert_set_position(g_pos.file.c_str(), &g_pos.line, nullptr, nullptr);
}

// An output file that would overwrite an input is refused, so that no input
// is ever truncated: message 398 for every input it equals.
bool overwrites_input(const std::string &name) {
    bool hit = false;
    std::vector<std::string> read = g_opt.inputs;
    if (!g_opt.avmap_file.empty()) read.push_back(g_opt.avmap_file);
    for (const std::string &in : read) {
        if (same_file(in.c_str(), name.c_str())) {
            alert_report(398, in);
            hit = true;
        }
    }
    return hit;
}

// The output, map and symbol file, each written under a temporary name and
// put under its own name at the end of the link (a device or standard output
// is written in place).
OutFile g_out_file, g_map_file, g_sym_file;

void open_outputs() {
    // The map is printed on standard output, which becomes the map's file.
    if (g_opt.map && !g_opt.map_file.empty() && !overwrites_input(g_opt.map_file) &&
        !(g_map_file.open(g_opt.map_file, false) && lk_redirect_stream(stdout, g_map_file.stream()))) {
        g_map_file.discard();
        alert_report(378, "map", g_opt.map_file);
    }

    const char *out_name = sc_intern(g_opt.out_file.c_str());
    if (!overwrites_input(g_opt.out_file)) {
        if (!g_out_file.open(out_name, true)) {
            alert_report(378, "output", g_opt.out_file);
        } else {
            std::setvbuf(g_out_file.stream(), g_out_buffer, _IOFBF, sizeof g_out_buffer);
            io_set_output(g_out_file.stream(), out_name);
        }
    }

    if (!g_opt.sym_file.empty() && !overwrites_input(g_opt.sym_file)) {
        if (g_sym_file.open(g_opt.sym_file, false))
            g_link.sym_out = g_sym_file.stream();
        else
            alert_report(378, "sym", g_opt.sym_file);
    }
}

// Puts each output under its name; one whose writing failed (message 413)
// is dropped, so a full disk leaves no empty or cut file under the name.
void close_outputs() {
    const bool out_ok = io_finish_output();
    if (g_out_file.is_open()) {
        if (!out_ok)
            g_out_file.discard();
        else if (!g_out_file.commit())
            alert_report(413, g_opt.out_file);
    }
    if (g_link.sym_out) {
        const bool ok = std::fflush(g_link.sym_out) == 0 && !std::ferror(g_link.sym_out);
        g_link.sym_out = nullptr;
        if (!ok) {
            g_sym_file.discard();
            alert_report(413, g_opt.sym_file);
        } else if (!g_sym_file.commit()) {
            alert_report(413, g_opt.sym_file);
        }
    }
    if (g_map_file.is_open()) {
        // A map whose writing failed was reported at its end (413).
        const bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
        if (!ok) {
            std::clearerr(stdout);
            g_map_file.discard();
        } else if (!g_map_file.commit()) {
            alert_report(413, g_opt.map_file);
        }
    }
}

// Every input is checked once before anything is read or written: a file
// that cannot be opened (or a directory) is reported once, and there is no
// link to do without it.
bool inputs_readable() {
    bool ok = true;
    for (const std::string &name : g_opt.inputs) {
        std::error_code ec;
        FILE *in = std::filesystem::is_directory(name, ec) ? nullptr : std::fopen(name.c_str(), "rb");
        if (in) {
            std::fclose(in);
            continue;
        }
        alert_report(141, is_library_name(name) ? "library" : "object", name);
        ok = false;
    }
    return ok;
}

void make_input_records() {
    size_t n = g_opt.inputs.size();
    g_link.records.assign(n, InputRecord());
    g_link.lib_modules.assign(n, {});
    g_link.libraries = 0;
    for (size_t k = 0; k < n; ++k) {
        g_link.records[k].name = sc_intern(g_opt.inputs[k].c_str());
        if (is_library_name(g_opt.inputs[k])) ++g_link.libraries;
    }
    lib_set_count(g_link.libraries);
}

void run_pass(int pass) {
    g_link.pass = pass;
    g_link.library_count = 0;
    size_t n = g_opt.inputs.size();
    for (g_link.input_index = 0; g_link.input_index < n; ++g_link.input_index) {
        const std::string &name = g_opt.inputs[g_link.input_index];
        bool library = is_library_name(name);
        g_link.module_index = 0;
        g_link.current_name = g_link.records[g_link.input_index].name;
        standard_position();
        FILE *in = std::fopen(name.c_str(), "rb");
        if (!in) {
            alert_report(141, library ? "library" : "object", name);
            g_link.current_name = nullptr;
            continue;
        }
        std::setvbuf(in, g_in_buffer, _IOFBF, sizeof g_in_buffer);
        g_in.stream = in;
        g_in.eof = false;
        if (library) {
            lib_read(pass);
            ++g_link.library_count;
        } else {
            read_module(is_symbol_module_name(name));
        }
        std::fclose(in);
        g_in.stream = nullptr;
        g_in.count = 0;
        g_link.current_name = nullptr;
    }
    standard_position();
    g_in.length = 0;
    kDispatch[ROW_END_OF_PASS][pass]();
}

}  // namespace

RecHandler dispatch_handler(unsigned row, int pass) {
    QEL_CHECK(row < DISPATCH_ROWS && pass >= 0 && pass < PASS_COUNT, "link");
    return kDispatch[row][pass];
}

void read_module(bool symbol_only) {
    const int pass = g_link.pass;
    g_link.skip = false;
    begin_module();
    if (!symbol_only) kDispatch[ROW_MODULE_START][pass]();
    for (;;) {
        HeaderResult r = rec_read_header();
        standard_position();  // after a one-shot line, the record's own position again
        if (r == HeaderResult::EndOfFile) break;
        const unsigned type = g_in.type;
        if (r == HeaderResult::Bad) {
            rec_skip_body();
        } else if (g_link.skip && type != REC_END) {
            rec_skip_body();
        } else if (symbol_only && (type == REC_TEXT || type == REC_RELOC || type == REC_XPSECT)) {
            rec_skip_body();
        } else {
            kDispatch[type][pass]();
        }
        // A module ends at its END record, or where its input ends.
        if (type == REC_END || g_in.eof) break;
    }
}

InputRecord *current_module() {
    if (g_link.input_index >= g_link.records.size()) return nullptr;
    if (g_link.module_index != 0 || g_link.current_library) {
        const auto &mods = g_link.lib_modules[g_link.input_index];
        if (g_link.module_index < mods.size() && mods[g_link.module_index]) return mods[g_link.module_index];
    }
    return &g_link.records[g_link.input_index];
}

InputRecord *module_record(unsigned input_index, unsigned module_index) {
    if (input_index >= g_link.records.size()) return nullptr;
    const auto &mods = g_link.lib_modules[input_index];
    if (module_index < mods.size() && mods[module_index]) return mods[module_index];
    return module_index == 0 ? &g_link.records[input_index] : nullptr;
}

std::string module_origin(unsigned input_index, unsigned module_index) {
    if (input_index >= g_link.records.size()) return std::string();
    const auto &mods = g_link.lib_modules[input_index];
    if (module_index < mods.size() && mods[module_index])
        return fmt("%s: %s", g_link.records[input_index].name, mods[module_index]->name);
    return g_link.records[input_index].name;
}

void link_set_message_line(const char *file, unsigned line) {
    g_pos.one_shot = true;
    g_pos.shot_file = file ? file : "";
    g_pos.shot_line = line;
}

void link_install_hooks() {
    place_set_hooks({.frames = callgraph_end_of_pass1, .avmap = avmap_load, .finish = nullptr});
}

void link_exit_hook(int) {}

int link_main(const std::vector<std::string> &argv) {
    g_link = LinkState();
    io_reset();
    sym_init();
    sym_set_writer(symfile_write);
    psect_init();
    text_reset();
    reloc_reset();
    callgraph_reset();
    avmap_reset();
    symfile_reset();
    classes_init();
    place_init();
    segments_init();
    alert_set_limit(30);
    alert_set_pre_hook(position_hook);
    options_parse(argv);
    options_check();
    // An output that names an input ends the link before any output is
    // opened (398), as an error file that names one does.
    const bool map_file = g_opt.map && !g_opt.map_file.empty();
    for (const std::string *out : {&g_opt.out_file, map_file ? &g_opt.map_file : nullptr, &g_opt.sym_file, &g_opt.udf_file})
        if (out && !out->empty() && overwrites_input(*out)) g_opt.output_over_input = true;
    if (g_opt.output_over_input) return 1;
    // The classes first: a class option without "=" ends the link before
    // any output is opened.
    for (const std::string &a : g_opt.class_ranges) class_range_option(a);
    for (const std::string &d : g_opt.class_deltas) class_delta_option(d);
    for (const std::string &b : g_opt.class_bounds) class_bounds_option(b);

    if (!g_opt.udf_file.empty()) {
        // A page that cannot be created ends the link.
        html_open(g_opt.udf_file.c_str(), "Linker information for ", g_opt.udf_file.c_str(), "udf_styles.css");
        html_frames(3);
        std::vector<const char *> v;
        for (size_t k = 1; k < g_opt.args.size(); ++k) v.push_back(g_opt.args[k].c_str());
        html_anchor("LINK");
        html_args(v.data(), static_cast<int>(v.size()), "Linker");
    }

    io_configure({g_opt.symbols_only, g_opt.binary, g_opt.binary_base});
    io_set_ident_hooks({g_opt.map, g_opt.machine_given ? sc_intern(g_opt.machine.c_str()) : nullptr});
    if (!inputs_readable()) return 1;
    open_outputs();
    if (g_opt.map) options_print_banner();

    for (const std::string &u : g_opt.undefined) sym_enter(u.c_str(), SYM_GLOBAL);
    // The default psect holds the symbols of an empty psect name.
    sym_enter("", SYM_PSECT | SYM_GLOBAL | SYM_OVERLAID | SYM_ABSOLUTE);
    for (const std::string &c : g_opt.psect_classes) psect_class_option(c);
    psect_collect_placement_names(g_opt.placements);
    make_input_records();

    for (int pass = 0; pass < PASS_COUNT; ++pass) run_pass(pass);

    if (!g_opt.udf_file.empty()) html_close();
    close_outputs();
    std::fflush(stdout);
    return alert_failed() ? 1 : 0;
}
