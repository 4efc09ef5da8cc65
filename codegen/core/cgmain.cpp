// genmar: the command line and the order of phases.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alert.h"
#include "check.h"
#include "genmar.h"
#include "getargs.h"
#include "html.h"
#include "outfile.h"
#include "pcreader.h"
#include "registry.h"
#include "stringcache.h"
#include "symtypes.h"
#include "asmwriter.h"
#include "targetmem.h"

#include "qel_version.h"

GenState gen;

namespace {

const char *const kFlagNames[15] = {nullptr,       nullptr,     nullptr,      "GLOBOPT",    "AUTOSTATIC",
                                    "IEEE_DBL",    "IEEE_FLT",  "FORCEBANK",  "QEL12",      "QEL14",
                                    "QEL14E",      "QELREGULAR", "QELMID",    "SPEEDOPT",   "SPACEOPT"};

char g_stderr_buffer[512];
// Outputs opened by name, removed again when the run fails.
std::string g_asm_output;  // the -o name, until the output is opened
// Outputs named by options, opened once the inputs are known: the symbolic
// debug file (-D) and the information page (--UDF).
std::string g_sdb_request;
std::string g_udf_request;
// The inputs named on the command line, known before the options are read.
std::vector<std::string> g_input_words;
// The assembly output (standard output, made the file's own descriptor) and
// the symbolic-debug file: each appears under its name only after a run
// without error; a failed run leaves what the names held.
OutFile g_asm_file;
OutFile g_sdb_file;

void remove_failed_outputs() {
    std::fflush(stdout);
    g_asm_file.discard();
    g_sdb_file.discard();
}

// A run ended by a signal leaves no partial output behind.
extern "C" void onInterrupt(int) {
    outfile_remove_pending_now();
    _exit(151);
}

void assertFailed(const char *expr, const char *module, int line) {
    std::fprintf(stderr, "Assertion failed - %s (%s, line %d)\n", expr, module, line);
    alert_report(1058, module, line);
    program_exit(1);
}

// Every output named on the command line against every input, before any
// output is opened: an output that names an input would destroy it (3503).
// An output that is itself a file of the kind genmar reads, a p-code library
// or intermediate code, comes from a command line in the wrong order
// ("genmar x.tov lib.lpp" without -A takes lib.lpp as the output, "-A x.tov"
// takes x.tov) and is refused as well (3537). Either ends the run.
void refuse_outputs_over_inputs(const std::vector<std::string> &outputs, const std::vector<std::string> &inputs) {
    bool clash = false;
    for (const std::string &out : outputs) {
        if (out.empty()) continue;
        bool named = false;
        for (const std::string &in : inputs) {
            if (same_file(out.c_str(), in.c_str())) {
                alert_report(3503, out.c_str());
                clash = named = true;
                break;
            }
        }
        if (!named && (isLibraryName(out) || isIntermediateCodeFile(out))) {
            alert_report(3537, out.c_str());
            clash = true;
        }
    }
    if (clash) program_exit(1);
}

// The files the named outputs write: the assembly output, the symbolic-debug
// file and the information page with its two frames.
std::vector<std::string> named_output_files(const std::string &assembly) {
    std::vector<std::string> files = {assembly, g_sdb_request};
    if (!g_udf_request.empty()) {
        for (std::string &page : html_report_files(g_udf_request.c_str())) files.push_back(std::move(page));
    }
    return files;
}

// Opens the assembly output on a name.
bool open_output(const char *name) {
    std::fflush(stdout);
    if (!g_asm_file.open(name, false) || ::dup2(::fileno(g_asm_file.stream()), STDOUT_FILENO) < 0) {
        g_asm_file.discard();
        alert_report(378, "output", name);
        return false;
    }
    return true;
}

// The outputs named by options.
void open_named_outputs() {
    if (!g_udf_request.empty() &&
        html_open(g_udf_request.c_str(), "Code generator information for ", g_udf_request.c_str(), "udf_styles.css")) {
        html_frames(3);
        gen.udfPage = true;
    }
    if (!g_sdb_request.empty() && !gen.fnListMode) {
        if (g_sdb_file.open(g_sdb_request, false)) {
            gen.sdbFile = g_sdb_file.stream();
        } else {
            gen.sdbFile = nullptr;
            alert_report(461, "symbol (SDB)", g_sdb_request.c_str());
        }
    }
}

uint8_t opt_number(const char *&p) {
    if (*p < '0' || *p > '9') {
        return 0;
    }
    unsigned long v = 0;
    if (p[1] == 'x' || p[1] == 'X') {
        p += 2;
        while (std::isxdigit(static_cast<unsigned char>(*p))) {
            v = v * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(*p))
                                                        ? *p - '0'
                                                        : (std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10));
            v &= 0xffff;
            ++p;
        }
    } else {
        while (*p >= '0' && *p <= '9') {
            v = (v * 10 + static_cast<unsigned long>(*p - '0')) & 0xffff;
            ++p;
        }
    }
    return static_cast<uint8_t>(v);
}

void opt_letters(const char *p) {
    bool &levelSet = gen.optLevelSet;
    while (*p != '\0') {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        ++p;
        uint8_t n = opt_number(p);
        switch (letter) {
        case 'A':
            gen.mFlags |= MF_AUTOSTATIC;
            break;
        case 'F':
            gen.mFlags |= MF_SPEEDOPT;
            break;
        case 'G':
        case 'U':
            gen.mFlags |= MF_GLOBOPT;
            if (!levelSet) {
                gen.globOptLevel = n != 0 ? n : 1;
                levelSet = true;
            }
            break;
        case 'K':
        case 'L':
            break;
        case 'S':
            gen.mFlags |= MF_SPACEOPT;
            break;
        case 'V':
            if (n != 0) {
                gen.optControlMask = static_cast<int8_t>(n);
            }
            break;
        default:
            alert_report(747, letter);
            break;
        }
    }
}

// "-PMS<number>:<space>@<class>=<ranges>"
void memory_class_option(const char *text) {
    const char *colon = std::strchr(text, ':');
    const char *at = colon != nullptr ? std::strchr(colon, '@') : nullptr;
    const char *eq = at != nullptr ? std::strchr(at, '=') : nullptr;
    if (colon == nullptr || at == nullptr || eq == nullptr) {
        alert_report(3504, text);
        return;
    }
    int number = std::atoi(text);
    std::string space(colon + 1, at);
    std::string cls(at + 1, eq);
    MemSpace *ms = ms_new(&gen.optionSpaces, number, space.c_str(), space.c_str(), 2);
    MemClass *mc = ms_class(ms, cls.c_str(), 2, 0, 0);
    mc_parse_ranges(mc, at + 1);
}

void option_flag_name(char *text) {
    for (char *p = text; *p != '\0'; ++p) {
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    if (*text >= '0' && *text <= '9') {
        long n = std::strtol(text, nullptr, 10);
        if (n >= 0 && n <= 14) {
            gen.mFlags |= 1u << n;
        } else {
            alert_report(716, text);
        }
        return;
    }
    for (int bit = 3; bit < 15; ++bit) {
        if (std::strcmp(kFlagNames[bit], text) == 0) {
            gen.mFlags |= 1u << bit;
            return;
        }
    }
    alert_report(716, text);
}

bool long_option(const char *arg) {
    const char *body = arg + 2;
    auto value = [&](const char *word) -> const char * {
        size_t n = std::strlen(word);
        return strncasecmp(body, word, n) == 0 ? body + n : nullptr;
    };
    const char *v = nullptr;
    if ((v = value("edf=")) != nullptr) {
        if (!alert_load_msgfile(v)) {
            std::fprintf(stderr, "Could not open error description file %s\n", v);
        }
    } else if ((v = value("udf=")) != nullptr) {
        g_udf_request = v;
    } else if ((v = value("msgdisable=")) != nullptr) {
        alert_disable_list(v);
    } else if ((v = value("addrqual=")) != nullptr) {
        setAddrQual(v);
    } else if ((v = value("emax=")) != nullptr) {
        alert_set_limit(static_cast<unsigned>(std::strtoul(v, nullptr, 10)));
    } else if ((v = value("runtime=")) != nullptr) {
        if (strcasecmp(v, "keep") == 0) {
            gen.runtimeFlags |= RT_KEEP;
        } else if (strcasecmp(v, "init") == 0) {
            gen.runtimeFlags |= RT_INIT;
        } else if (strcasecmp(v, "clear") == 0) {
            gen.runtimeFlags |= RT_CLEAR;
        }
    } else if (strcasecmp(body, "ver") == 0) {
        version_banner();
        program_exit(0);
    } else if ((v = value("test=")) != nullptr) {
        gen.testText = v;
    } else {
        alert_report(717, '-');
    }
    return true;
}

}  // namespace

const char *gen_flag_name(int bit) { return bit >= 3 && bit < 15 ? kFlagNames[bit] : nullptr; }

void genmarExitHook(int status) {
    if (status != 0) {
        remove_failed_outputs();
    }
    _exit(status);
}

void setAddrQual(const char *keyword) {
    static const struct {
        const char *word;
        int mode;
    } modes[] = {{"require", 2}, {"ignore", 0}, {"request", 1}, {"reject", 3}};
    for (const auto &m : modes) {
        if (strcasecmp(keyword, m.word) == 0) {
            gen.addrQualMode = m.mode;
            return;
        }
    }
    alert_report(923, keyword);
}

void gen_read_options(int argc, char **argv) {
    g_sdb_request.clear();
    g_udf_request.clear();
    int i = 1;
    // The inputs follow the options ("-A" alone takes the next word).
    for (; i < argc && argv[i] != nullptr && argv[i][0] == '-'; ++i) {
        if (std::toupper(static_cast<unsigned char>(argv[i][1])) == 'A' && argv[i][2] == '\0' && i + 1 < argc &&
            argv[i + 1][0] != '\0' && argv[i + 1][0] != '-')
            ++i;
    }
    g_input_words.assign(argv + i, argv + argc);
    i = 1;
    for (; i < argc; ++i) {
        char *arg = argv[i];
        if (arg == nullptr || arg[0] != '-') {
            break;
        }
        char letter = arg[1];
        char *rest = arg[1] != '\0' ? arg + 2 : arg + 1;
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        if (letter == '-') {
            long_option(arg);
            continue;
        }
        switch (upper) {
        case 'A': {
            gen.haveAsmOption = true;
            const char *name = rest;
            if (*name == '\0') {
                if (i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-') {
                    name = argv[++i];
                } else {
                    break;
                }
            }
            if (name[0] != '-') {
                // The inputs are known only after the options: checked there.
                g_asm_output = name;
            }
            gen.asmFileName = sc_intern(name);
            break;
        }
        case 'B':
            if (*rest != '\0') {
                std::string text(rest);
                size_t colon = text.find(':');
                std::string name = text.substr(0, colon);
                uint32_t count = colon == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
                gen.objRefTable[name] = ObjRef{name, count != 0 ? count : 1};
                requestName(name.c_str());
            }
            break;
        case 'C':
            break;
        case 'D':
            if (letter != 'D') {
                alert_report(717, letter);
                break;
            }
            gen.lineDirectives = true;
            // The inputs are known only after the options: opened there.
            if (*rest != '\0') g_sdb_request = rest;
            break;
        case 'E':
            if (*rest == '\0') {
                gen.msgFormat = 1;
                alert_use_formats(1);
            } else if (rest[0] >= '0' && rest[0] <= '9' && rest[1] == '\0') {
                gen.msgFormat = static_cast<unsigned>(rest[0] - '0');
                alert_use_formats(static_cast<int>(gen.msgFormat));
            } else {
                // Messages are appended there from now on: never to an input.
                refuse_outputs_over_inputs({rest}, g_input_words);
                if (std::freopen(rest, "a", stderr) != nullptr) {
                    std::setvbuf(stderr, g_stderr_buffer, _IOLBF, sizeof g_stderr_buffer);
                }
                alert_use_formats(static_cast<int>(gen.msgFormat));
            }
            break;
        case 'F':
            gen.fnListMode = true;
            break;
        case 'M':
            if (letter != 'M') {
                alert_report(717, letter);
                break;
            }
            option_flag_name(rest);
            break;
        case 'N':
            if (letter != 'N') {
                alert_report(717, letter);
                break;
            }
            if (*rest != '\0') {
                std::string text(rest);
                size_t c1 = text.find(':');
                FuncSizeRecord rec;
                rec.name = text.substr(0, c1);
                if (c1 != std::string::npos) {
                    rec.autoSize = static_cast<uint32_t>(std::strtoul(text.c_str() + c1 + 1, nullptr, 10));
                    size_t c2 = text.find(':', c1 + 1);
                    if (c2 != std::string::npos) {
                        rec.argSize = static_cast<uint32_t>(std::strtoul(text.c_str() + c2 + 1, nullptr, 10));
                    }
                }
                requestName(rec.name.c_str());
                gen.funcSizeTable[rec.name] = rec;
            }
            break;
        case 'O':
        case 'Z':
            if (letter != upper) {
                alert_report(717, letter);
                break;
            }
            opt_letters(rest);
            break;
        case 'P':
            if (std::strncmp(rest, "MS", 2) == 0) {
                memory_class_option(rest + 2);
            } else if (*rest != '\0') {
                parseProcessorSpec(rest);
            }
            break;
        case 'Q':
            if (letter != 'Q') {
                alert_report(717, letter);
                break;
            }
            if (*rest != '\0') {
                std::string text(rest);
                size_t colon = text.find(':');
                ObjCallRecord rec;
                rec.caller = text.substr(0, colon);
                if (colon != std::string::npos) {
                    rec.callee = text.substr(colon + 1);
                }
                requestName(rec.caller.c_str());
                gen.objCallTable[rec.caller] = rec;
            }
            break;
        case 'R':
            if (letter != 'R') {
                alert_report(717, letter);
                break;
            }
            if (std::strcmp(rest, "D") == 0) {
                gen.constFormat = "%ld";
            }
            break;
        case 'S':
            if (letter != 'S') {
                alert_report(717, letter);
                break;
            }
            gen.asmComments = true;
            break;
        case 'U':
            if (letter != 'U') {
                alert_report(717, letter);
            }
            break;
        case 'W': {
            if (std::strchr(arg, '!') != nullptr) {
                alert_warnings_are_errors(1);
            }
            gen.warnLevel = static_cast<int8_t>(std::atoi(rest));
            alert_set_level(gen.warnLevel);
            break;
        }
        default:
            alert_report(717, letter);
            break;
        }
    }
    for (; i < argc; ++i) {
        gen.inputs.emplace_back(argv[i]);
    }
}

int genmar_main(int argc, char **argv) {
    alert_set_limit(10);
    gen.addrQualMode = 2;
    getargs_main(argc, argv, "GENMAR");
    std::vector<std::string> programArgs(argv, argv + argc);
    (void)std::getenv("CHIPINFO");
    gen.optControlMask = -1;
    std::string pendingAsm;
    gen_read_options(argc, argv);
    pendingAsm = g_asm_output;
    g_asm_output.clear();

    // After the options.
    if (gen.fnListMode) {
        gen.asmComments = false;
    }
    if (gen.globOptLevel == 0) {
        gen.globOptLevel = 1;
    }
    // The phases move gen.curSrcFile as they take up a function or an object
    // of another file: each message reads it at the moment it is reported.
    // Without a file (a function or object of a module compiled apart, the
    // program as a whole) a message has no position.
    auto position = [] {
        alert_set_position(gen.curSrcFile, gen.curSrcFile != nullptr ? &gen.curSrcLine : nullptr, nullptr, nullptr);
    };
    position();
    alert_set_pre_hook(position);
    if (gen.haveAsmOption) {
        refuse_outputs_over_inputs(named_output_files(pendingAsm), gen.inputs);
        open_named_outputs();
        if (!pendingAsm.empty()) {
            open_output(pendingAsm.c_str());
        }
    } else if (!gen.inputs.empty()) {
        std::string input = gen.inputs[0];
        std::string output = gen.inputs.size() > 1 ? gen.inputs[1] : std::string();
        // The words after the output are not read; an output is still held
        // against them, as a command line in the wrong order may name there
        // what it meant to read.
        std::vector<std::string> others = gen.inputs;
        if (others.size() > 1) others.erase(others.begin() + 1);
        refuse_outputs_over_inputs(named_output_files(output), others);
        open_named_outputs();
        bool opened = getargs_reopen_stdin(input.c_str());
        if (!opened) {
            alert_report(141, "input", input.c_str());
        } else if (!output.empty()) {
            open_output(output.c_str());
        }
        gen.inputs.clear();
    } else {
        refuse_outputs_over_inputs(named_output_files(std::string()), {});
        open_named_outputs();
    }
    if (gen.udfPage) {
        html_anchor("CGEN");
        std::vector<const char *> raw;
        for (const std::string &a : programArgs) {
            raw.push_back(a.c_str());
        }
        html_args(raw.data(), static_cast<int>(raw.size()), "Code generator");
    }
    gen.mFlags = (gen.mFlags | 4u) & ~3u;
    asmwriter().fnListMode = gen.fnListMode;
    asmwriter().family = targetmodel().family;
    asmwriter().bankCount = targetmodel().bankCount;

    // Headers.
    if (!gen.fnListMode) {
        std::string title = "opt subtitle \"Zarvo Software Sarvane Code Generator build ";
        title += QEL_BUILD_NUMBER;
        title += "\"\n\nopt pagewidth 120\n";
        gen.phases.asmWrite(title.c_str());
        gen.phases.asmHead();
        if (gen.sdbFile != nullptr) {
            std::string head = "[p ";
            for (int bit = 3; bit < 15; ++bit) {
                if (gen.mFlags & (1u << bit)) {
                    head += kFlagNames[bit];
                    head += ' ';
                }
            }
            head += "]\n[d version 1.1 ]\n[d chip ";
            head += targetmodel().chipName;
            head += " ]\n";
            std::fputs(head.c_str(), gen.sdbFile);
        }
    } else if (gen.sdbFile != nullptr) {
        g_sdb_file.discard();
        gen.sdbFile = nullptr;
    }
    // The code rules see the family and optimisation bits: the file head
    // has added the family's.
    gen.phases.flagsFinal();
    symReset(gen.mFlags);
    gen.phases.setupSpaces();

    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        struct sigaction act {};
        act.sa_handler = onInterrupt;
        sigaction(sig, &act, &old);
        if (old.sa_handler == SIG_IGN) sigaction(sig, &old, nullptr);
    }

    readInputs(gen.haveAsmOption ? &gen.inputs : nullptr);

    if (!alert_failed()) {
        gen.phases.genProgram();
        if (gen.fnListMode) {
            gen.phases.printfFeatureList();
        } else {
            gen.phases.asmEnd();
        }
    }
    if (gen.udfPage) {
        html_close();
    }
    gen.sdbFile = nullptr;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::clearerr(stdout);
        alert_report(739, g_asm_file.is_open() ? g_asm_file.name().c_str() : "(assembly output)");
    }
    if (alert_failed()) {
        remove_failed_outputs();
        return 1;
    }
    if (g_asm_file.is_open() && !g_asm_file.commit()) alert_report(739, g_asm_file.name().c_str());
    if (g_sdb_file.is_open() && !g_sdb_file.commit()) alert_report(739, g_sdb_file.name().c_str());
    return alert_failed() ? 1 : 0;
}

void gen_install_handlers() {
    set_exit_hook(genmarExitHook);
    set_assert_handler(assertFailed);
}
