#include "startup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "alert.h"
#include "format.h"
#include "layout.h"
#include "options.h"
#include "symt.h"

#include "qel_version.h"

namespace {

constexpr size_t kCommentWidth = 70;

int g_argc;
const char *const *g_argv;

// Bank selections made while writing; a set one is undone at the end.
struct BankTrackers {
    bool rp0 = false;
    bool rp1 = false;
    bool irp = false;
    bool any() const { return rp0 || rp1 || irp; }
    void clear() { rp0 = rp1 = irp = false; }
};

struct Writer {
    const StartupSettings &s;
    std::string out;
    BankTrackers banks;
    bool has_interrupt;
    bool has_powerup;

    explicit Writer(const StartupSettings &settings)
        : s(settings),
          has_interrupt(symt_psect_size("intentry") != 0),
          has_powerup(symt_psect_size("powerup") != 0) {}

    bool runtime(uint32_t bit) const { return (s.runtime & bit) != 0; }
    uint32_t osccal() const { return s.chip->osccal; }

    void put(const char *text) { out += text; }
    template <typename... Args>
    void putf(const char *format, const Args &...args) {
        out += fmt(format, args...);
    }
    void lines(std::initializer_list<const char *> texts) {
        for (const char *t : texts) {
            out += t;
            out += '\n';
        }
    }

    void debugger_line() {
        if (s.debugger) put("\tnop\t; NOP inserted due to debugger requirements\n\n");
    }
    void resetbits_block() {
        if (!runtime(RUNTIME_RESETBITS)) return;
        put("\n\t; Save the TO, PD bit states before they are cleared by clrwdt instruction\n");
        put("\tglobal\t___resetbits\n\tglobal\t___powerdown\n\tglobal\t___timeout\n");
        putf("\t___resetbits\tequ\t%lu\n", s.resetbits_addr);
        put("\t___powerdown\tequ\t(___resetbits*8)+3\n");
        put("\t___timeout\tequ\t(___resetbits*8)+4\n");
        put("\tmovf STATUS,w\n\tmovwf ___resetbits\n");
    }
    void powerup_announcement() {
        put("\tglobal powerup\n\n; Power-up routine detected. Jumping to powerup - assumes powerup will jump back to start\n");
    }
    void start_label() { put("\n\n\tpsect\tinit\nstart\n_exit\n"); }

    void qel12();
    void qel14();
    void qel14e();
    void body();
};

void Writer::qel12() {
    putf("\tSTATUS\tequ\t3\n\tFSR\tequ\t4\nOSCCAL\tequ\t0x%lX\n\n", osccal());
    lines({"\tpsect\treset_wrap,class=ENTRY,delta=2", "\tpsect\ttext,class=CODE,delta=2",
           "\tpsect\tfunctab,class=ENTRY,delta=2", "\tpsect\tinit,class=ENTRY,delta=2",
           "\tpsect\tcinit,class=ENTRY,delta=2", "\tpsect\tend_init,class=ENTRY,delta=2",
           "\tpsect\tclrtext,class=ENTRY,delta=2", "\tpsect\tjmp_tab,class=ENTRY,delta=2",
           "\tpsect\tstrings,class=STRING,delta=2", ""});
    put("\tpsect\treset_vec,class=CODE,delta=2\nreset_vec:\n");
    if (runtime(RUNTIME_OSCVAL)) {
        putf("\tmovlw 0%Xh\t;user defined oscillator calibration value\n", s.oscval);
    } else {
        put("\t;oscillator constant would be pre-programmed here\n");
    }
    put("\tpsect\treset_wrap\nreset_wrap:\n");
    debugger_line();
    // A chip without a calibration register has nothing to store W into.
    if (runtime(RUNTIME_OSCCAL) && osccal() != 0) putf("\tmovwf\t%ld\t\t;calibrate oscillator\n", osccal());
    put("\tclrf FSR\n");
    if (has_powerup) {
        powerup_announcement();
        put("\tgoto\tpowerup & 0x1FF | (reset_wrap & not 0x1FF)\n");
    } else {
        put("\t; No powerup routine\n");
    }
    start_label();
    resetbits_block();
    put("\tpsect\tend_init\n");
    if (banks.any()) {
        put("\tclrf\tFSR\n");
        banks.clear();
    }
}

void Writer::qel14() {
    const char *osccal_head = "\tpsect\tosccal,class=CODE,delta=2\n\tglobal\t___osccal_val\n___osccal_val:\n";
    if (osccal() != 0) {
        putf("\tOSCCAL\tequ\t0x%lX\n", osccal());
        put(osccal_head);
        if (runtime(RUNTIME_OSCVAL)) {
            putf("\tretlw\t0x%X\t;user defined oscillator constant\n", s.oscval);
        } else {
            put("\t;oscillator constant would be pre-programmed here\n");
        }
    }
    put("\tSTATUS\tequ\t3\n\tPCLATH\tequ\t0Ah\n\n");
    lines({"\tpsect\teeprom_data,class=EEDATA,delta=2,space=2", "\tpsect\tintentry,class=CODE,delta=2",
           "\tpsect\tfunctab,class=CODE,delta=2",
           "\tglobal\tintlevel0,intlevel1,intlevel2, intlevel3, intlevel4, intlevel5", "intlevel0:", "intlevel1:",
           "intlevel2:", "intlevel3:", "intlevel4:", "intlevel5:", "\tpsect\tinit,class=CODE,delta=2",
           "\tpsect\tcinit,class=CODE,delta=2", "\tpsect\ttext,class=CODE,delta=2",
           "\tpsect\tend_init,class=CODE,delta=2", "\tpsect\tclrtext,class=CODE,delta=2", "\tFSR\tset\t4",
           "\tpsect\tstrings,class=STRING,delta=2", ""});
    put("\tpsect\treset_vec\nreset_vec:\n");
    debugger_line();
    if (has_powerup) {
        powerup_announcement();
        put("\tgoto\tpowerup & 0x7FF | (reset_vec & not 0x7FF)\n\n");
    } else {
        put("\t; No powerup routine\n");
        if (has_interrupt || runtime(RUNTIME_DOWNLOAD)) {
            put("\tglobal start\n\n; jump to start\n");
            put("\tgoto\tstart & 0x7FF | (reset_vec & not 0x7FF)\n\n");
        }
    }
    if (!has_interrupt) put("\t; No interrupt routine\n");
    start_label();
    resetbits_block();
    put("\tpsect\tend_init\n");
    if (banks.any()) {
        put("\tclrf\tSTATUS\n");
        banks.clear();
    }
    if (osccal() != 0 && runtime(RUNTIME_OSCCAL)) {
        uint32_t reg = osccal();
        // RP1:RP0 select the 128-byte bank that holds the register.
        if ((reg >= 128 && reg < 256) || reg >= 384) {
            banks.rp0 = true;
            put("\tbsf\t3,5\n");
        }
        if (reg >= 256) {
            banks.rp1 = true;
            put("\tbsf\t3,6\n");
        }
        uint32_t base = reg < 128 ? 0 : reg < 256 ? 128 : reg < 384 ? 256 : 384;
        putf("\tfcall\t___osccal_val\n\tmovwf\t0x%lX ^ 0x%X\n", reg, base);
    }
    if (banks.rp0 || banks.rp1) {
        put("\tclrf\tSTATUS\n");
        banks.clear();
    }
}

void Writer::qel14e() {
    put("\tSTATUS\tequ\t3\n\tBSR\tequ\t8\n\tPCLATH\tequ\t0Ah\n");
    lines({"\tpsect\teeprom_data,class=EEDATA,delta=2,space=2", "\tpsect\tstrings,class=STRING,delta=2",
           "\tpsect\tintentry,class=CODE,delta=2", "\tpsect\tfunctab,class=CODE,delta=2",
           "\tglobal\tintlevel0,intlevel1,intlevel2, intlevel3, intlevel4, intlevel5", "intlevel0:", "intlevel1:",
           "intlevel2:", "intlevel3:", "intlevel4:", "intlevel5:", "\tpsect\tinit,class=CODE,delta=2",
           "\tpsect\tcinit,class=CODE,delta=2", "\tpsect\ttext,class=CODE,delta=2",
           "\tpsect\tend_init,class=CODE,delta=2", "\tpsect\tclrtext,class=CODE,delta=2", "\tINDF0\tset\t0",
           "\tINDF1\tset\t1", "\tPCL\tset\t2", "\tSTATUS\tset\t3", "\tFSR0L\tset\t4", "\tFSR0H\tset\t5",
           "\tFSR1L\tset\t6", "\tFSR1H\tset\t7", "\tBSR\tset\t8", "\tWREG\tset\t9", "\tPCLATH\tset\t10",
           "\tINTCON\tset\t11", ""});
    put("\tpsect\treset_vec\nreset_vec:\n");
    debugger_line();
    if (has_powerup) {
        powerup_announcement();
        put("\tljmp\tpowerup\n\n");
    } else {
        put("\t; No powerup routine\n\tglobal start\n\n; jump to start\n\tljmp\tstart\n");
    }
    if (!has_interrupt) put("\t; No interrupt routine\n");
    start_label();
    resetbits_block();
    put("\tpsect\tend_init\n\tclrf\tBSR\n");
}

void Writer::body() {
    putf("\tprocessor\t%s\n\n", s.chip->chip_name);
    lines({"\tglobal\t_main,start,_exit,reset_vec", "\tfnroot\t_main", "\tpsect\tconfig,class=CONFIG,delta=2"});
    // The psects of further configuration words, placed by the linker options.
    for (uint32_t n = 2; n <= s.config_words; ++n) putf("\tpsect\tconfig%u,class=CONFIG,delta=2\n", n);
    lines({"\tpsect\tidloc,class=IDLOC,delta=2", "\tpsect\tcode,class=CODE,delta=2",
           "\tpsect\tpowerup,class=CODE,delta=2", "\tpsect\treset_vec,class=CODE,delta=2",
           "\tpsect\tmaintext,class=CODE,delta=2", "\tC\tset\t0", "\tZ\tset\t2", "\tPCL\tset\t2", "\tINDF\tset\t0",
           ""});
    if (s.checksum) put("\tPSECT\tchecksum,class=CODE,space=0\n\tGLOBAL\t__checksum0\n__checksum0:\n\n");
    if (s.serial) put("\tPSECT\tserial,class=CODE,space=0\n\tGLOBAL\t__serial0\n__serial0:\n\n");
    switch (s.chip->arch) {
    case CHIP_ARCH_QEL12: qel12(); break;
    case CHIP_ARCH_QEL14: qel14(); break;
    case CHIP_ARCH_QEL14E: qel14e(); break;
    default: break;
    }
    put("\tglobal start_initialization\n\tljmp start_initialization\t;jump to C runtime clear & initialization\n");
}

}  // namespace

std::string startup_body(const StartupSettings &settings) {
    Writer w(settings);
    w.body();
    return w.out;
}

std::string startup_text(bool prelink, const StartupSettings &settings) {
    std::string out;
    out += fmt("\n\t; Zarvo C Compiler for Qel10/12/16 MCUs V%s\n", settings.version ? settings.version : "");
    out += "\t; Copyright (C) Zarvo Software. Generated for this build; changes are lost at the next.\n";
    out += fmt("\n\t; Auto-generated runtime startup code for %s stage.\n\n\t;\n\t; Compiler options:\n\t;\n\t;",
               prelink ? "prelink" : "final link");
    size_t count = 0;
    for (int i = 0; i < settings.argc; ++i) {
        const char *word = settings.argv[i];
        size_t width = std::strlen(word) + 1;
        if (count + width > kCommentWidth) {
            out += " \\\n\t;";
            count = width;
        } else {
            count += width;
        }
        out += ' ';
        out += word;
    }
    out += "\n\t;\n\n\n";
    out += startup_body(settings);
    if (settings.data_space) {
        out += '\n';
        for (const MemClass *mc = settings.data_space->classes; mc; mc = mc->next)
            out += fmt("\tpsect %s,class=%s,space=1\n", sc_lower(mc->name), mc->name);
        out += '\n';
    }
    out += "\n\tend\tstart\n";
    return out;
}

bool startup_write(bool prelink, const char *path, const StartupSettings &settings) {
    // A kept start-up module is replaced on every build; a file of that name
    // that this driver did not write is the user's and stays as it is.
    std::error_code ec;
    if (FILE *old = std::filesystem::is_regular_file(path, ec) ? std::fopen(path, "rb") : nullptr) {
        char head[512];
        const size_t n = std::fread(head, 1, sizeof head, old);
        std::fclose(old);
        if (std::string_view(head, n).find("Auto-generated runtime startup code") == std::string_view::npos) {
            alert_report(1426, path);
            return false;
        }
    }
    const std::string text = startup_text(prelink, settings);
    FILE *f = std::fopen(path, "w");
    if (!f) {
        alert_report(141, "runtime startup", path);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) alert_report(141, "runtime startup", path);
    return ok;
}

void startup_command_line(int argc, const char *const *argv) {
    g_argc = argc;
    g_argv = argv;
}

StartupSettings startup_settings() {
    const DriverOptions &o = driver_options;
    StartupSettings s{};
    s.chip = current_chip;
    s.version = QEL_VERSION_NUMBER;
    s.argc = g_argc;
    s.argv = g_argv;
    s.runtime = static_cast<uint32_t>(o.runtime);
    s.oscval = chip_oscillator_value;
    s.debugger = o.debugger != 0 && static_cast<uint32_t>(o.debugger) != DEBUGGER_NONE;
    s.checksum = o.checksum != nullptr;
    s.serial = o.serial != nullptr;
    s.resetbits_addr = resetbits_address;
    s.data_space = data_space;
    s.config_words = config_word_count();
    return s;
}

bool startup_write(bool prelink, const char *path) {
    if (!current_chip) return false;
    return startup_write(prelink, path, startup_settings());
}
