#include "drivermain.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <strings.h>

#include "alert.h"
#include "arglist.h"
#include "check.h"
#include "chipopts.h"
#include "html.h"
#include "layout.h"
#include "memsummary.h"
#include "obj.h"
#include "options.h"
#include "outfile.h"
#include "osdep.h"
#include "passes.h"
#include "registry.h"
#include "startup.h"
#include "stringcache.h"
#include "usbdesc.h"
#include "util.h"

#include "qel_version.h"

DriverState driver_state;

namespace {

// ---- Interrupt ----------------------------------------------------------------
// The handler only sets the flag; the run ends at the next test of it, never
// inside the handler.

volatile sig_atomic_t g_interrupted = 0;

void on_interrupt(int) { g_interrupted = 1; }

void check_interrupt() {
    if (g_interrupted) program_exit(2);
}

// A pass failed, or an error was reported, so far.
bool failed_so_far() {
    check_interrupt();
    return pass_failure_count != 0 || alert_failed();
}

// ---- Services of driver modules still to come ------------------------------------

// The scan of the object files and libraries before code generation
// (symbols, function information, link order); the object list comes back in
// link order. An object the assembler has not made (no pass ran, or the
// sequence stopped before assembling) is not there to read: it keeps its
// place at the front.
void scan_objects() {
    DriverState &d = driver_state;
    std::vector<const char *> unmade;
    Vector *scanned = vec_new();
    for (const char *object : d.objects) {
        const bool from_source = std::any_of(d.asm_sources.begin(), d.asm_sources.end(), [object](const char *source) {
            return object_name(source, "obj") == object;
        });
        if (from_source && !os_exists(object))
            unmade.push_back(object);
        else
            vec_push(scanned, const_cast<char *>(object));
    }
    obj_set_library_order(build_library_order);
    obj_scan(scanned);
    d.objects = std::move(unmade);
    for (unsigned i = 0; i < vec_size(scanned); ++i) d.objects.push_back(static_cast<const char *>(vec_get(scanned, i)));
    vec_free(scanned);
}

// ---- Small helpers ------------------------------------------------------------------

// A directory of this build's own beside the temporary files, made at its
// first use (a failure is fatal, as for a temporary file) and removed with
// its contents by the exit hook (kept under --nodel).
const char *private_dir() {
    DriverState &d = driver_state;
    if (d.private_dir) return d.private_dir;
    char *temp = os_temp_name();
    const char *dir = sc_printf("%s.d", temp);
    std::free(temp);
    if (::mkdir(dir, 0700) != 0) {
        alert_report(141, "temp", dir);
        program_exit(1);
    }
    d.private_dir = dir;
    return dir;
}

std::vector<const char *> codegen_inputs() {
    std::vector<const char *> inputs = driver_state.tov_files;
    inputs.insert(inputs.end(), driver_state.plibs.begin(), driver_state.plibs.end());
    return inputs;
}

// The extension of a word's file name (after its last '.'), or "".
const char *extension_of(const char *word) {
    const char *base = os_basename(word);
    const char *dot = base ? std::strrchr(base, '.') : nullptr;
    return dot ? dot + 1 : "";
}

// The memory of a space that a program can use: the special-function
// register classes that the layout adds to every data bank do not count.
uint64_t usable_memory(const MemSpace *space) {
    uint64_t total = 0;
    for (const MemClass *mc = space ? space->classes : nullptr; mc; mc = mc->next) {
        const char *name = mc->name ? mc->name : "";
        const bool sfr = std::strncmp(name, "SFR", 3) == 0 && name[3] &&
                         std::strspn(name + 3, "0123456789") == std::strlen(name + 3);
        if (!sfr) total += mc_size(mc);
    }
    return total;
}

// Standard error becomes the -E file, or standard output; the passes inherit
// it.
void redirect_stderr() {
    std::fflush(stdout);
    std::fflush(stderr);
    const int fd = driver_options.error_file ? fileno(driver_options.error_file) : STDOUT_FILENO;
    if (fd >= 0 && fd != STDERR_FILENO) dup2(fd, STDERR_FILENO);
}

// The message formats that the passes take from the environment under
// --ide=torvik: with the column while the sources are compiled, without it
// for the link.
void set_torvik_formats(bool column) {
    const char *tail = column ? " (col %c)" : "";
    os_setenv("QOR_ERR_FORMAT", sc_printf("Error #%%n: %%f; %%l: %%s%s", tail));
    os_setenv("QOR_WARN_FORMAT", sc_printf("Warning #%%n: %%f; %%l: %%s%s", tail));
    os_setenv("QOR_MSG_FORMAT", sc_printf("Advisory #%%n: %%f; %%l: %%s%s", tail));
}

[[noreturn]] void end_run();

// ---- Stage timing ------------------------------------------------------------------

struct StageTimer {
    const char *name;
    uint32_t milliseconds;
};

std::vector<StageTimer> g_stages;
int g_running_stage = -1;
int64_t g_stage_start = 0;
timeval g_program_start{};

// Milliseconds since the start of the program.
int64_t elapsed_ms() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return (int64_t(now.tv_sec) - g_program_start.tv_sec) * 1000 + (int64_t(now.tv_usec) - g_program_start.tv_usec) / 1000;
}

// ---- HTML pages ------------------------------------------------------------------------

bool g_index_open = false;

// A cell that links to a page, opened in a new window, shown as a picture of
// the installation's dat directory.
void html_picture_cell(const char *target, const char *picture) {
    html_table_cell("");
    std::string markup = "<a HREF=\"" + html_escape(target ? target : "") + "\" target=\"_blank\">" +
                         html_image_text(install_path(INSTALL_DAT, picture)) + "</A>";
    html_raw(markup.c_str());
}

// A cell holding a frame that shows another page.
void html_frame_cell(const char *name, const char *page, int width, int height) {
    html_table_cell("");
    html_printf("<iframe name=\"%s\" src=\"%s\" width=\"%d\" height=\"%d\" frameborder=\"0\" scrolling=\"auto\">\n", name,
                page, width, height);
    html_raw("</iframe>");
}

void html_page_open(const char *file, const char *title, unsigned columns) {
    html_open(sc_path_join("html", file), title, "", "udf_styles.css");
    html_table_open(columns);
}

void html_page_close() {
    html_table_close();
    html_close();
}

void html_index_close() {
    if (!g_index_open) return;
    g_index_open = false;
    html_page_close();
}

// The stage pages and the index page that combines them; the index stays
// open until the end of the compilation.
void html_pages() {
    DriverState &d = driver_state;
    d.html_dir = "html";
    os_mkdirs(d.html_dir);
    // The pages name their style sheet beside them: a copy of the installed one.
    {
        std::error_code ec;
        std::filesystem::copy_file(install_path(INSTALL_DAT, "udf_styles.css"),
                                   std::filesystem::path(d.html_dir) / "udf_styles.css",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }

    if (!d.c_sources.empty()) {
        html_page_open("first_stage_c.html", "First stage of compilation for C code", 5);
        for (auto it = d.c_sources.rbegin(); it != d.c_sources.rend(); ++it) {
            const char *name = os_basename(*it);
            html_picture_cell(sc_printf("%s.html", name), "c_source.png");
            html_picture_cell(replace_extension(name, "prexel.html"), "preprocessor.png");
            html_picture_cell(replace_extension(name, "pre.html"), "pre_file.png");
            html_picture_cell(replace_extension(name, "parser.html"), "parser.png");
            html_picture_cell(replace_extension(name, "tov.html"), "tov_file.png");
        }
        html_page_close();
    }

    html_page_open("second_stage_c.html", "Second stage of compilation for C code", 4);
    html_picture_cell(output_name("cgen.html"), "code_generator.png");
    html_picture_cell(output_name("as.html"), "as_file.png");
    html_picture_cell(output_name("assem.html"), "assembler.png");
    html_picture_cell(output_name("obj.dmp.html"), "obj_file.png");
    html_page_close();

    html_page_open("link.html", "Link stage of compilation for all code", 2);
    html_picture_cell(output_name("link.html"), "linker.png");
    html_picture_cell(output_name("hex.html"), "hex_file.png");
    html_page_close();

    html_page_open("assem_stage.html", "Compilation for assembly code", 3);
    html_picture_cell("startup.as.html", "as_source.png");
    html_picture_cell("startup.assem.html", "assembler.png");
    html_picture_cell("startup.obj.dmp.html", "obj_file.png");
    for (auto it = d.asm_sources.rbegin(); it != d.asm_sources.rend(); ++it) {
        const char *name = os_basename(*it);
        html_picture_cell(sc_printf("%s.html", name), "as_source.png");
        html_picture_cell(replace_extension(name, "assem.html"), "assembler.png");
        html_picture_cell(replace_extension(name, "obj.dmp.html"), "obj_file.png");
    }
    html_page_close();

    html_open(sc_path_join("html", "index.html"), "Universal Debug Resource", "", "udf_styles.css");
    html_set_class("flow_diagram");
    html_table_open(3);
    html_clear_class();
    html_frame_cell("First stage C", "first_stage_c.html", 500, 160);
    html_frame_cell("Second stage C", "second_stage_c.html", 455, 160);
    html_frame_cell("Link", "link.html", 320, 160);
    html_table_cell("");
    html_frame_cell("Link", "assem_stage.html", 320, 160);
    g_index_open = true;
}

// ---- The compilation sequence ----------------------------------------------------------

// One assembly source: its HTML listing, the preprocessor under -P or --pre,
// and the assembler.
void assemble_source(const char *path) {
    const DriverOptions &o = driver_options;
    const char *stem = object_name(path, "");
    if (o.html && !build_listing(html_page(path), path, true)) return;
    if (o.preprocess_asm || o.preprocess_only) {
        if (!build_preprocess(stem, path) || o.preprocess_only || o.scandep) return;
        build_assemble(stem, sc_printf("%spre", stem), true, false);
    } else if (!o.scandep) {
        build_assemble(stem, path, true, false);
    }
}

// The code generator's runs over the intermediate code: the scan for printf
// features (with the printf source compiled when any is used), the full run
// and the assembly of its output. The object file of the C code leads the
// object list.
void generate_code() {
    const DriverOptions &o = driver_options;
    DriverState &d = driver_state;
    bool go = true;
    if (static_cast<uint32_t>(o.runtime) & RUNTIME_CLIB) {
        uint32_t mask = 0;
        go = build_codegen(d.temp0, codegen_inputs(), true) && read_printf_features(d.temp0, mask);
        if (go && mask) {
            add_printf_macros(mask);
            const char *printf_source = install_path(INSTALL_LIB, "doprnt.c");
            if (!printf_source) printf_source = "doprnt.c";
            // The printf source's listing, preprocessed text and intermediate
            // code are this build's own: in the private directory, never over
            // a user's doprnt.* files nor another build's.
            const char *stem = sc_printf("%s/doprnt.", private_dir());
            d.c_sources.push_back(sc_intern(printf_source));
            d.tov_files.push_back(sc_printf("%stov", stem));
            ++d.input_count;
            go = compile_source(printf_source, stem);
        }
    }
    check_interrupt();
    if (go) {
        const char *stem = output_name("");
        // The C code's assembly file and object are named after the output:
        // an assembly source of the same name (main.c beside main.as, or
        // parts/main.as whose object is main.obj) would be written over or
        // lose its object to the C code's.
        const char *c_assembly = sc_printf("%sas", stem);
        const char *c_object = sc_printf("%sobj", stem);
        for (const char *source : d.asm_sources) {
            const char *clash = std::strcmp(source, c_assembly) == 0 || same_file(source, c_assembly) ? c_assembly
                                : object_name(source, "obj") == c_object                            ? c_object
                                                                                                    : nullptr;
            if (clash) {
                alert_report(1472, clash);
                go = false;
            }
        }
        if (go) {
            const char *assembly = build_codegen(stem, codegen_inputs(), false);
            const uint32_t opt = static_cast<uint32_t>(o.opt);
            if (assembly && (!o.asm_only || (opt & (OPTIM_ASM | OPTIM_ASMFILE))))
                build_assemble(stem, assembly, false, false);
        }
    }
    d.objects.insert(d.objects.begin(), output_name("obj"));
}

// The HEX file and the other outputs of a linked program, each only while
// nothing has failed.
void make_outputs() {
    const DriverState &d = driver_state;
    const char *hex = output_name("hex");
    if (!build_hex_convert(hex, OUTPUT_INTEL)) return;
    const uint32_t output = static_cast<uint32_t>(driver_options.output);
    for (uint32_t bit = 0x400; bit <= 0x80000; bit <<= 1)
        if ((output & bit) && (failed_so_far() || !build_debug_output(hex, d.symbol_file, bit))) return;
    auto image = [&](uint32_t bit) {
        return !(output & bit) || (!failed_so_far() && build_hex_convert(output_name(output_kind_extension(bit)), bit, hex));
    };
    for (uint32_t bit = 0x2; bit <= 0x200; bit <<= 1)
        if (!image(bit)) return;
    image(OUTPUT_INHX032);
}

// The summaries from the map file of a successful link.
void print_summaries() {
    const DriverState &d = driver_state;
    std::FILE *map = std::fopen(d.map_file, "r");
    if (!map) {
        alert_report(141, "map", d.map_file);
        return;
    }
    layout_drop_sfr_classes();
    map_read(map, &memory_spaces);
    std::fclose(map);
    write_summaries(memory_spaces, static_cast<uint32_t>(driver_options.summary) & SUMMARY_FILE);
}

// The link and what follows it. False when the link failed (the run then
// goes to its end).
bool link_step() {
    const DriverOptions &o = driver_options;
    DriverState &d = driver_state;
    // "l.obj", "funclist" and the start-up module are this build's until it ends.
    lock_build_directories(check_interrupt);
    d.symbol_file = o.symbol_file ? o.symbol_file : output_name("sym");
    if (o.ide == IDE_TORVIK) set_torvik_formats(false);
    if (o.map_file) {
        d.map_file = o.map_file;
    } else if (o.map_given) {
        d.map_file = output_name("map");
    } else {
        char *temp = os_temp_name();
        d.map_file = sc_printf("%s.map", temp);
        std::free(temp);
        d.map_is_temp = true;
    }

    const bool linked = link_program();
    if (linked && !failed_so_far()) make_outputs();

    // The object file of a single source is only a step to the HEX file.
    if (d.c_sources.size() + d.asm_sources.size() == 1 && d.input_count == 1 && d.objects.size() == 1)
        remove_file(d.objects.front());
    remove_file("l.obj");
    if (!linked) return false;

    // Without a run of the linker there is no map file to read.
    if (!o.getoption && !o.noexec) print_summaries();
    if (o.cross_ref && o.cr_listing) {
        if (!failed_so_far()) build_cross_reference();
        remove_file("morvid.tmp");
    }
    return true;
}

void compilation_sequence() {
    const DriverOptions &o = driver_options;
    DriverState &d = driver_state;
    if (d.system_include) driver_options.preprocessor_options.push_back(d.system_include);
    if (o.html) {
        lock_build_directories(check_interrupt);
        html_pages();
    }

    const bool echo_names = !o.quiet && !o.formatted && d.c_sources.size() + d.asm_sources.size() > 1;
    for (const char *source : d.c_sources) {
        check_interrupt();
        if (echo_names) alert_print("%s", source);
        compile_source(source);
    }
    if (!o.asm_only)
        for (const char *source : d.asm_sources) {
            check_interrupt();
            if (echo_names) alert_print("%s", source);
            assemble_source(source);
        }

    if (failed_so_far()) return;
    if (static_cast<uint32_t>(o.output) & OUTPUT_LPP) {
        build_library(true);
        return;
    }
    scan_objects();
    if (!failed_so_far() && !o.preprocess_only && !o.scandep && !d.tov_files.empty() && !o.pass1) generate_code();
    psect_descriptions();
    const bool library = static_cast<uint32_t>(o.output) & OUTPUT_LIB;
    if (!failed_so_far() && !o.asm_only && !o.compile_only && !o.scandep && !library && !link_step()) return;
    if (library && !failed_so_far()) build_library(false);
    html_index_close();
}

// A file the build writes that is one of the input words would be lost
// (a map named like the C source, a HEX file named like a HEX input that
// the image merges, an object given as "l.obj", which the link writes and
// the build deletes): message 3712 for each, and nothing runs.
void refuse_outputs_over_inputs(const std::vector<const char *> &inputs) {
    const DriverOptions &o = driver_options;
    struct Output {
        const char *what;
        const char *name;
    };
    std::vector<Output> outputs = {{"map", o.map_file}, {"symbol", o.symbol_file}, {"cross-reference", o.cr_listing}};
    for (const char *file : pass_settings.optset_file)
        if (o.getoption) outputs.push_back({"option-set", file});
    const uint32_t output = static_cast<uint32_t>(o.output);
    const bool links = !o.asm_only && !o.compile_only && !o.scandep && !(output & (OUTPUT_LIB | OUTPUT_LPP));
    if (links) {
        outputs.push_back({"linked object", "l.obj"});
        if (o.output_name) outputs.push_back({"HEX", output_name("hex")});
        const uint32_t runtime = static_cast<uint32_t>(o.runtime);
        if ((runtime & RUNTIME_KEEP) && !(runtime & RUNTIME_NO_STARTUP))
            for (const char *extension : {"as", "obj", "lst"})
                outputs.push_back({"start-up", object_name("startup", extension)});
    }
    for (const Output &out : outputs) {
        if (!out.name) continue;
        for (const char *input : inputs)
            if (same_file(input, out.name)) {
                alert_report(3712, out.what, out.name);
                break;
            }
    }
}

// Everything between the options and the passes: the checks, the input
// lists and the names.
void after_parsing() {
    DriverOptions &o = driver_options;
    DriverState &d = driver_state;

    if (o.echo) {
        std::fflush(stdout);
        std::fputs("Command line:\n", stderr);
        for (const char *word : d.command_line) std::fprintf(stderr, "%s\n", word);
    }
    if (o.nodel) os_keep_temps(1);
    options_finish();

    if (!o.output_dir) {
        if (!os_is_dir(".")) alert_report(1180, ".");
        char *cwd = os_abs_path(".");
        o.output_dir = sc_intern(cwd);
        std::free(cwd);
    }
    if (!o.object_dir) o.object_dir = o.output_dir;
    if (o.ide == IDE_TORVIK) set_torvik_formats(true);
    if (o.getoption && o.setoption) alert_report(895);

    layout_finish();
    // Without a processor its memory is not described at all: that was
    // reported already (902), so the empty spaces add nothing.
    if (!o.asm_only && !o.compile_only && !o.scandep && current_chip) {
        if (usable_memory(data_space) == 0) alert_report(896);
        if (usable_memory(program_space) == 0) alert_report(897);
    }

    const std::vector<const char *> words = std::move(d.input_words);
    d.input_words.clear();
    for (const char *word : words) classify_input(word);
    if (d.input_count == 0 && !o.setoption) alert_report(939);
    if (d.chip_rewritten) {
        alert_report(1207);
        alert_report(1208);
    }

    if (!o.output_name) {
        const char *first = nullptr;
        for (const auto *list : {&d.c_sources, &d.asm_sources, &d.tov_files, &d.objects, &d.hex_files})
            if (!first && !list->empty()) first = list->front();
        if (first)
            set_output_name(os_basename(first));
        else
            alert_report(836);
    }

    refuse_outputs_over_inputs(words);
    if (failed_so_far()) end_run();
    if (o.cross_ref) {
        // Every parser run of the build adds to the one record file.
        lock_build_directories(check_interrupt);
        if (std::FILE *f = std::fopen("morvid.tmp", "w")) std::fclose(f);
    }
    redirect_stderr();
    if (o.formatted) {
        static char out_buffer[512], err_buffer[512];
        std::fflush(stdout);
        std::fflush(stderr);
        std::setvbuf(stdout, out_buffer, _IOLBF, sizeof out_buffer);
        std::setvbuf(stderr, err_buffer, _IOLBF, sizeof err_buffer);
    }
    if (failed_so_far()) end_run();
}

void end_run() {
    check_interrupt();
    if (driver_options.time) {
        stage_start(nullptr);
        stage_report();
    }
    program_exit(pass_failure_count != 0 || alert_failed() ? 1 : 0);
}

bool g_banner_printed = false;

}  // namespace

// ---- Interfaces ----------------------------------------------------------------------

void classify_input(const char *word) {
    if (!word) return;
    DriverState &d = driver_state;
    word = sc_intern(word);
    ++d.input_count;
    const char *ext = extension_of(word);
    auto is = [ext](const char *candidate) { return strcasecmp(ext, candidate) == 0; };
    if (is("as") || is("asm")) {
        d.asm_sources.push_back(word);
        d.objects.push_back(object_name(word, "obj"));
    } else if (is("c") || is("usb")) {
        d.c_sources.push_back(word);
        d.tov_files.push_back(object_name(word, "tov"));
    } else if (is("tov")) {
        d.tov_files.push_back(word);
    } else if (is("lpp")) {
        d.plibs.push_back(word);
    } else if (is("obj") || is("lib")) {
        d.objects.push_back(word);
    } else if (is("hex")) {
        d.hex_files.push_back(word);
    } else {
        alert_report(894, word);
    }
}

void add_input_word(const char *word) {
    if (word) driver_state.input_words.push_back(sc_intern(word));
}

bool compile_source(const char *path, const char *stem) {
    const DriverOptions &o = driver_options;
    if (!stem) stem = object_name(path, "");
    const char *source = path;
    if (sc_iends_with(path, ".usb")) {
        if (!usb_compile(path, driver_state.temp1)) return false;
        source = driver_state.temp1;
    } else if (!o.asmlist && !build_listing(stem, source, false)) {
        return false;
    }
    if (o.html && !build_listing(html_page(path), source, true)) return false;
    if (!build_preprocess(stem, source) || o.preprocess_only || o.scandep) return false;
    return build_parse(stem);
}

void stage_start(const char *name) {
    if (name && g_running_stage >= 0 && std::strcmp(g_stages[g_running_stage].name, name) == 0) return;
    const int64_t now = elapsed_ms();
    if (g_running_stage >= 0) g_stages[g_running_stage].milliseconds += static_cast<uint32_t>(now - g_stage_start);
    g_stage_start = now;
    g_running_stage = -1;
    if (!name) return;
    for (size_t i = 0; i < g_stages.size(); ++i)
        if (std::strcmp(g_stages[i].name, name) == 0) g_running_stage = static_cast<int>(i);
    if (g_running_stage < 0) {
        g_stages.push_back({sc_intern(name), 0});
        g_running_stage = static_cast<int>(g_stages.size() - 1);
    }
}

void stage_report() {
    int width = 0;
    for (const StageTimer &s : g_stages) width = std::max(width, static_cast<int>(std::strlen(s.name)));
    alert_print("Compilation stage times:");
    for (const StageTimer &s : g_stages) alert_print("%-*s%9.2f", width, s.name, s.milliseconds / 1000.0);
    alert_print("%-*s%9.2f secs", width, "TOTAL", elapsed_ms() / 1000.0);
}

void print_banner() {
    if (g_banner_printed) return;
    g_banner_printed = true;
    if (!driver_options.quiet) {
        std::printf("Zarvo C Compiler for Qel10/12/16 MCUs  V%s\n", driver_state.version.c_str());
        std::printf("Copyright (C) Zarvo Software. All rights reserved.\n");
        std::fflush(stdout);
    }
    redirect_stderr();
}

void exitHook(int status) {
    if (status == 0 && (pass_failure_count != 0 || alert_failed())) status = 1;
    html_index_close();
    const DriverState &d = driver_state;
    if (d.initialised) {
        for (const char *temp : {d.temp0, d.temp1, d.temp2}) remove_file(temp);
        if (d.map_is_temp) remove_file(d.map_file);
        for (const char *file : d.delete_at_exit) remove_file(file);
        if (d.private_dir && !driver_options.nodel) {
            std::error_code ec;
            std::filesystem::remove_all(d.private_dir, ec);
        }
    }
    // Output that could not be written (a full disk, a closed pipe) fails
    // the run; the report goes to standard error, as standard output is
    // the stream that failed.
    const bool out_failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (out_failed) {
        std::fputs("(1446) error writing standard output\n", stderr);
        status = 1;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = 1;
    std::exit(status);
}

void message_line_out(const char *line) {
    std::fflush(stdout);
    std::fputs(line ? line : "", stderr);
}

void driver_init() {
    DriverState &d = driver_state;
    if (const char *include = install_dir(INSTALL_INCLUDE)) d.system_include = sc_printf("-I%s", include);
    for (const char **temp : {&d.temp0, &d.temp1, &d.temp2}) {
        char *name = os_temp_name();
        *temp = sc_intern(name);
        std::free(name);
    }
    d.delete_at_exit.clear();
    d.initialised = true;
}

bool read_printf_features(const char *path, uint32_t &mask) {
    mask = 0;
    std::FILE *f = path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        alert_report(141, "temp", path ? path : "");
        return false;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        char *save = nullptr;
        const char *name = strtok_r(line, " \t\n", &save);
        if (!name) continue;
        const char *macro = sc_upper(name);
        if (macro[0] == '_') ++macro;
        if (*macro) driver_options.preprocessor_options.push_back(sc_printf("-D%s", macro));
        if (const char *number = strtok_r(nullptr, " \t\n", &save))
            mask |= static_cast<uint32_t>(std::strtoul(number, nullptr, 10));
    }
    std::fclose(f);
    return true;
}

void add_printf_macros(uint32_t mask) {
    static constexpr const char *kMacros[25] = {
        "SPCSIGN", "MANSIGN", "FILL",      "LEFT",      "LONG",       "ALTERN",        "UPCASE",
        "TEN",     "EIGHT",   "COUNT",     "UNSIGN",    "EFMT",       "GFMT",          "FFMT",
        "POINTER", "WIDTH",   "PRECISION", "STAR",      "STRING",     "CHAR",          "PERCPERC",
        "HEXUPCASE", "HEXLOWCASE", "CUSTOM_PRINTF", "RETVALUE",
    };
    for (unsigned bit = 0; bit < 25; ++bit)
        if (mask & (1u << bit)) driver_options.preprocessor_options.push_back(sc_printf("-D%s", kMacros[bit]));
}


// An -E file that names one of the source words would be truncated before it
// is read: the run stops before the error file is opened.
static void refuse_error_file_over_input(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (a[0] != '-' || a[1] != 'E' || !a[2]) continue;
        const char *name = a[2] == '+' ? a + 3 : a + 2;
        for (int j = 1; j < argc; ++j)
            if (argv[j][0] != '-' && argv[j][0] != '@' && same_file(argv[j], name)) {
                alert_report(1445, name);
                program_exit(1);
            }
    }
}

void driver_main(int argc, char **argv) {
    alert_set_component("driver");
    set_exit_hook(exitHook);
    gettimeofday(&g_program_start, nullptr);
    DriverState &d = driver_state;

    // A dash followed by a digit is the old form of a chip name.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-' || !std::isdigit(static_cast<unsigned char>(argv[i][1]))) continue;
        char word[64];
        std::snprintf(word, sizeof word, "--chip=%s", argv[i] + 1);
        argv[i] = const_cast<char *>(sc_intern(word));
        d.chip_rewritten = true;
    }
    for (int i = 0; i < argc; ++i) d.command_line.push_back(sc_intern(argv[i]));
    startup_command_line(argc - 1, d.command_line.data() + 1);

    d.version = fmt("%d.%02d", QEL_VERSION_MAJOR, QEL_VERSION_MINOR);
    options_set_program_hooks({.init = driver_init,
                               .banner = print_banner,
                               .interrupt = on_interrupt,
                               .chip_listing = chip_info_listing,
                               .memory_map = memory_map_summaries});
    run_pass_set_check(check_interrupt);
    alert_set_output_hook(message_line_out);
    alert_set_limit(20);

    if (argc <= 1) {
        print_banner();
        if (isatty(STDIN_FILENO)) {
            alert_report(880, "KORRIN");
            end_run();
        }
        std::printf("Enter KORRIN --HELP for help\n");
        std::fflush(stdout);
    }
    refuse_error_file_over_input(argc, argv);
    if (options_parse(argc, argv, add_input_word) == 1) program_exit(0);
    after_parsing();
    compilation_sequence();
    end_run();
}
