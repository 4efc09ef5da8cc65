// In-process input for the scanner and evaluator tests: a text read as the
// main input file, and the units the scanner returns for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "include.h"
#include "prexel.h"
#include "scanner.h"
#include "streams.h"

namespace prexeltest {

class ScanInput {
public:
    explicit ScanInput(const std::string &text, const char *name = "t.c") {
        pp = PrexelState{};
        out_ = std::tmpfile();
        pp.out = out_;
        token_buffer_init(31);
        scanner_set_raw(false);
        scanner_set_comment_copy(false);
        FILE *in = std::tmpfile();
        std::fputs(text.c_str(), in);
        std::rewind(in);
        main_ = open_main_stream(in, name);
    }
    ~ScanInput() {
        while (current_stream()) pop_stream();
        release_stream(main_);
        std::fclose(out_);
        pp = PrexelState{};
    }
    // Every unit up to the end of input; markers are shown as "@".
    std::string units() {
        std::string s;
        for (Unit u; (u = next_unit()) != 0;) s.push_back(u < 0x100 ? static_cast<char>(u) : '@');
        return s;
    }
    // What was written to the output.
    std::string output() {
        std::fflush(out_);
        std::rewind(out_);
        std::string s;
        for (int c; (c = std::getc(out_)) != EOF;) s.push_back(static_cast<char>(c));
        return s;
    }

private:
    FILE *out_;
    SourceStream *main_;
};

// Standard error of a call: the reports it made.
template <typename F>
std::string reports_of(F &&f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

inline bool has_report(const std::string &err, unsigned number) {
    return err.find("(" + std::to_string(number) + ")") != std::string::npos;
}

}  // namespace prexeltest
