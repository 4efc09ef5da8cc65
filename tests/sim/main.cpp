// The simulator's command line (a test tool, not installed):
//
//   qel_sim --chip=<name> [options] image.hex
//
//   --ini=<file>        chip configuration file (default: the staged korrin.ini)
//   --sym=<file>        symbol file, for --read, --expect and symbolic --break
//   --cycles=<n>        cycle limit (default 10000000)
//   --break=<address>   stop before executing the word at the address, or at
//                       a symbol's address (repeatable)
//   --interrupt=<cycle> raise an interrupt at the cycle (repeatable)
//   --read=<name>[:<size>]          print a global after the run (repeatable)
//   --expect=<name>[:<size>]=<value> fail unless the global holds the value
//
// Numbers take C notation (0x for hexadecimal). The run ends normally on an
// idle loop or a breakpoint; the status is 0 then and every expectation
// holds, else 1 with the reason on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "sim.h"

#ifndef QEL_DEFAULT_INI
#define QEL_DEFAULT_INI "korrin.ini"
#endif

namespace {

void sim_exit_hook(int) {}

struct Run {
    std::string chip, ini = QEL_DEFAULT_INI, sym, hex;
    qelsim::RunLimits limits;
    std::vector<std::string> break_names;
    std::vector<uint64_t> interrupts;
    struct Global {
        std::string name;
        unsigned size = 1;
        bool expect = false;
        uint32_t value = 0;
    };
    std::vector<Global> globals;
};

int usage(const char *why) {
    std::fprintf(stderr, "qel_sim: %s\nusage: qel_sim --chip=<name> [--ini=<file>] [--sym=<file>] [--cycles=<n>] "
                         "[--break=<address|symbol>] [--interrupt=<cycle>] [--read=<name>[:<size>]] "
                         "[--expect=<name>[:<size>]=<value>] image.hex\n",
                 why);
    return 1;
}

bool number(const std::string &text, uint64_t &out) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    out = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0' && text[0] != '-';
}

// "name[:size]" into a global; false when the size is not 1-4.
bool global_spec(const std::string &text, Run::Global &g) {
    const size_t colon = text.find(':');
    g.name = text.substr(0, colon);
    if (colon == std::string::npos) return !g.name.empty();
    uint64_t size = 0;
    if (!number(text.substr(colon + 1), size) || size < 1 || size > 4) return false;
    g.size = static_cast<unsigned>(size);
    return !g.name.empty();
}

bool starts(const std::string &s, const char *prefix, std::string &rest) {
    const std::string p(prefix);
    if (s.compare(0, p.size(), p) != 0) return false;
    rest = s.substr(p.size());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    set_exit_hook(sim_exit_hook);
    Run r;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string v;
        uint64_t n = 0;
        if (starts(a, "--chip=", v)) {
            r.chip = v;
        } else if (starts(a, "--ini=", v)) {
            r.ini = v;
        } else if (starts(a, "--sym=", v)) {
            r.sym = v;
        } else if (starts(a, "--cycles=", v)) {
            if (!number(v, n)) return usage(("bad cycle count: " + v).c_str());
            r.limits.max_cycles = n;
        } else if (starts(a, "--break=", v)) {
            if (number(v, n) && n <= 0xFFFFFFFF)
                r.limits.breakpoints.push_back(static_cast<uint32_t>(n));
            else if (!v.empty())
                r.break_names.push_back(v);
            else
                return usage("empty --break");
        } else if (starts(a, "--interrupt=", v)) {
            if (!number(v, n)) return usage(("bad interrupt cycle: " + v).c_str());
            r.interrupts.push_back(n);
        } else if (starts(a, "--read=", v)) {
            Run::Global g;
            if (!global_spec(v, g)) return usage(("bad --read: " + v).c_str());
            r.globals.push_back(g);
        } else if (starts(a, "--expect=", v)) {
            Run::Global g;
            const size_t eq = v.rfind('=');
            if (eq == std::string::npos || !global_spec(v.substr(0, eq), g) || !number(v.substr(eq + 1), n) ||
                n > 0xFFFFFFFF)
                return usage(("bad --expect: " + v).c_str());
            g.expect = true;
            g.value = static_cast<uint32_t>(n);
            r.globals.push_back(g);
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else if (r.hex.empty()) {
            r.hex = a;
        } else {
            return usage("more than one image");
        }
    }
    if (r.chip.empty()) return usage("no --chip given");
    if (r.hex.empty()) return usage("no image given");
    if ((!r.globals.empty() || !r.break_names.empty()) && r.sym.empty())
        return usage("--read, --expect and symbolic --break need --sym");

    std::string error;
    qelsim::ChipModel chip;
    if (!qelsim::load_chip(r.ini, r.chip, chip, error)) {
        std::fprintf(stderr, "qel_sim: %s\n", error.c_str());
        return 1;
    }
    qelsim::Image image;
    if (!qelsim::load_hex(r.hex, chip, image, error)) {
        std::fprintf(stderr, "qel_sim: %s\n", error.c_str());
        return 1;
    }
    qelsim::Symbols symbols;
    if (!r.sym.empty() && !symbols.load(r.sym, error)) {
        std::fprintf(stderr, "qel_sim: %s\n", error.c_str());
        return 1;
    }
    for (const std::string &name : r.break_names) {
        auto value = symbols.value(name);
        if (!value) {
            std::fprintf(stderr, "qel_sim: no symbol %s for --break\n", name.c_str());
            return 1;
        }
        r.limits.breakpoints.push_back(*value);
    }
    qelsim::Machine m(chip);
    if (!m.load(image, error)) {
        std::fprintf(stderr, "qel_sim: %s: %s\n", r.hex.c_str(), error.c_str());
        return 1;
    }
    for (uint64_t c : r.interrupts) m.interrupt_at(c);
    const qelsim::Stop stop = m.run(r.limits);
    std::printf("%s\n", m.describe_stop().c_str());
    std::printf("w=0x%02X status=0x%02X cycles=%llu interrupts=%u watchdog resets=%u\n", m.w(), m.status(),
                static_cast<unsigned long long>(m.cycles()), m.interrupts_taken(), m.watchdog_resets());
    int status = stop == qelsim::Stop::SelfLoop || stop == qelsim::Stop::Breakpoint ? 0 : 1;
    if (status) std::fprintf(stderr, "qel_sim: %s\n", m.describe_stop().c_str());
    for (const Run::Global &g : r.globals) {
        auto address = symbols.value(g.name);
        if (!address) {
            std::fprintf(stderr, "qel_sim: no symbol %s\n", g.name.c_str());
            status = 1;
            continue;
        }
        auto value = m.peek_value(*address, g.size);
        if (!value) {
            std::fprintf(stderr, "qel_sim: %s (0x%X) is not in data memory\n", g.name.c_str(), *address);
            status = 1;
            continue;
        }
        std::printf("%s = 0x%X\n", g.name.c_str(), *value);
        if (g.expect && *value != g.value) {
            std::fprintf(stderr, "qel_sim: %s is 0x%X, expected 0x%X\n", g.name.c_str(), *value, g.value);
            status = 1;
        }
    }
    return status;
}
