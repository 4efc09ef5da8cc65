// vessik: the assembler of the Qel families.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "alert.h"
#include "outfile.h"
#include "check.h"
#include "getargs.h"
#include "registry.h"
#include "vessik.h"

namespace {

void exit_hook(int) {}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool istarts(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

bool signed_number(std::string_view s, long &out) {
    if (s.empty()) return false;
    std::string t(s);
    char *end = nullptr;
    out = std::strtol(t.c_str(), &end, 10);
    return end && *end == '\0';
}

// Options that are accepted and change nothing in the output.
bool ignored_option(std::string_view a) {
    static const char *const kExact[] = {"-v", "-x", "-I", "-ostik", "-no_split", "-no_bankop",
                                         "-no_gotobits"};
    for (const char *e : kExact)
        if (a == e) return true;
    return istarts(a, "-ver=") || istarts(a, "--opt=") || istarts(a, "--prog=") || istarts(a, "--udf=");
}

}  // namespace

int main(int argc, char **argv) {
    alert_set_component("assembler");
    set_exit_hook(exit_hook);
    getargs_main(argc, argv, "vessik");
    vessik::Options opt;
    bool bad = false;
    std::vector<std::string> inputs;
    // The files the run reads, known before the options are taken.
    std::vector<std::string> read_files;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.size() < 2 || a[0] != '-')
            read_files.emplace_back(a);
        else if (a[1] == 'C' && a.size() > 2)
            read_files.emplace_back(a.substr(2));
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.size() < 2 || a[0] != '-') {
            inputs.emplace_back(a);
            continue;
        }
        if (ignored_option(a)) continue;
        if (a == "-a") {
            opt.assembly_out = true;
            continue;
        }
        if (a == "-o") {
            opt.optimise = true;
            continue;
        }
        if (istarts(a, "--chip=")) {
            opt.chip = std::string(a.substr(7));
        } else if (istarts(a, "--edf=")) {
            std::string f(a.substr(6));
            if (!alert_load_msgfile(f.c_str())) {
                std::fprintf(stderr, "Could not open error description file %s\n", f.c_str());
                std::fflush(stderr);
            }
        } else if (istarts(a, "--emax=")) {
            long n = 0;
            if (!signed_number(a.substr(7), n) || n < 0) {
                alert_report(vessik::M_OPTION, std::string(a));
                bad = true;
            } else {
                alert_set_limit(static_cast<unsigned>(n));
            }
        } else if (istarts(a, "--msgdisable=")) {
            std::string list(a.substr(13));
            alert_disable_list(list.c_str());
        } else if (iequals(a, "--ver")) {
            version_banner();
            program_exit(0);
        } else if (a[1] == 'C' && a.size() > 2) {
            opt.chip_file = std::string(a.substr(2));
        } else if (a[1] == 'R' && a.size() > 2) {
            std::string t(a.substr(2));
            char *end = nullptr;
            unsigned long v = std::strtoul(t.c_str(), &end, 16);
            if (!end || *end || v == 0 || v > 0x100000) {
                alert_report(vessik::M_OPTION, std::string(a));
                bad = true;
            } else {
                opt.rom = static_cast<uint32_t>(v);
                opt.rom_given = true;
            }
        } else if (a[1] == 'o') {
            opt.object = std::string(a.substr(2));
        } else if (a[1] == 'l' && a.size() > 2) {
            opt.listing = std::string(a.substr(2));
        } else if (a[1] == 'E') {
            std::string_view rest = a.substr(2);
            if (rest.empty()) alert_use_formats(1);
            else if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) alert_use_formats(rest[0] - '0');
            else {
                // Messages are appended there from now on: never to a file
                // the run reads (the inputs and the chip file).
                std::string f(rest);
                for (const std::string &in : read_files)
                    if (same_file(f.c_str(), in.c_str())) {
                        alert_report(vessik::M_SAME_FILE, f);
                        program_exit(1);
                    }
                if (!std::freopen(f.c_str(), "a", stderr)) {
                    alert_report(vessik::M_OPTION, std::string(a));
                    bad = true;
                }
                alert_use_formats(1);
            }
        } else if (a[1] == 'W') {
            long n = 0;
            if (!signed_number(a.substr(2), n)) {
                alert_report(vessik::M_OPTION, std::string(a));
                bad = true;
            } else {
                alert_set_level(static_cast<int>(n));
            }
        } else {
            alert_report(vessik::M_OPTION, std::string(a));
            bad = true;
        }
    }
    if (inputs.size() != 1) {
        alert_report(vessik::M_INPUT_COUNT, static_cast<unsigned>(inputs.size()));
        program_exit(1);
    }
    if (bad) program_exit(1);
    opt.source = inputs[0];
    vessik::Assembler as(std::move(opt));
    program_exit(as.run());
}
