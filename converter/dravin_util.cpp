#include "dravin.h"

#include <cctype>
#include <memory>

namespace {
std::unique_ptr<DravinRun> g_run;
}

DravinRun &run() {
    if (!g_run) g_run = std::make_unique<DravinRun>();
    return *g_run;
}

void run_reset() { g_run = std::make_unique<DravinRun>(); }

uint32_t program_unit() {
    const DravinRun &r = run();
    std::vector<const std::string *> names{&r.processor};
    for (const std::string &n : r.processor_list) names.push_back(&n);
    for (const std::string *n : names) {
        if (n->size() < 5) continue;
        bool qel = true;
        for (size_t i = 0; i < 3; ++i)
            if (std::toupper(static_cast<unsigned char>((*n)[i])) != "QEL"[i]) qel = false;
        if (!qel) continue;
        const std::string family = n->substr(3);
        for (const char *wide : {"12", "14", "14E", "14e", "16"})
            if (family == wide) return 2;
    }
    return 1;
}

void log_progress_v(const char *format, FmtArgs args) {
    if (!run().verbose) return;
    std::fflush(stdout);
    std::string text = fmt_format(format, args);
    std::fprintf(stderr, "==> %s\n", text.c_str());
    std::fflush(stderr);
}

void hexlist(FILE *out, uint32_t address, int width, const uint8_t *bytes, size_t count, const char *address_format,
             bool printable) {
    if (width <= 0) width = 16;
    while (count) {
        size_t n = count < static_cast<size_t>(width) ? count : static_cast<size_t>(width);
        const FmtArg a[] = {FmtArg(address)};
        std::fputs(fmt_format(address_format, FmtArgs(a, 1)).c_str(), out);
        for (size_t i = 0; i < n; ++i) std::fprintf(out, " %02X", bytes[i]);
        if (printable) {
            for (size_t i = n; i < static_cast<size_t>(width); ++i) std::fputs("   ", out);
            std::fputc(' ', out);
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = bytes[i];
                std::fputc(std::isalnum(c) || std::ispunct(c) || c == ' ' ? c : '.', out);
            }
        }
        std::fputc('\n', out);
        address += static_cast<uint32_t>(n);
        bytes += n;
        count -= n;
    }
}

bool LineReader::next(std::string &line) {
    if (done_) return false;
    const auto &b = in_.bytes;
    size_t end = pos_;
    while (end < b.size() && b[end] != '\n' && end - pos_ <= limit_) ++end;
    if (end >= b.size() || b[end] != '\n') {
        done_ = true;
        return false;
    }
    line.assign(reinterpret_cast<const char *>(b.data()) + pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = end + 1;
    ++number_;
    return true;
}

std::vector<std::string> split_words(const std::string &line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t s = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > s) words.emplace_back(line, s, i - s);
    }
    return words;
}
