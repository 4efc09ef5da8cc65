// The usage log of moskel: header, find results, memory ranges by kind,
// total data, checksum reports and the character map of the image.
#include <string>

#include "alert.h"
#include "moskel.h"
#include "outfile.h"

namespace {

// The log is written whole at the end of the run, or not at all.
OutFile g_log;

void put(FILE *f, const std::string &s) { std::fputs(s.c_str(), f); }

// The ranges of cells of kind number k.
void kind_ranges(FILE *f, unsigned k) {
    bool header = false, open = false;
    const ImagePage *prev = nullptr;
    for (const ImagePage *page = ms.image.first(); page; prev = page, page = ms.image.next(page)) {
        if (prev && page->base != prev->base + kPageSize) {
            if (k != KIND_UNUSED) {
                if (open) put(f, fmt("%lXh\n  ", prev->base + kPageSize - 1));
                open = false;
            } else if (!open) {
                put(f, fmt("%lXh - %lXh\n  ", prev->base + kPageSize, page->base - 1));
            }
        }
        for (unsigned i = 0; i < kPageSize; ++i) {
            const uint32_t a = page->base + i;
            if ((page->cells[i].kind & 0x0F) == k) {
                if (open) continue;
                if (!header) put(f, fmt("\n %s ranges:\n  ", ms.kind_text[k]));
                header = true;
                put(f, fmt("%lXh - ", a));
                open = true;
            } else if (open) {
                put(f, fmt("%lXh\n  ", a - 1));
                open = false;
            }
        }
    }
    if (open) put(f, fmt("%lXh\n  ", prev->base + kPageSize - 1));
}

}  // namespace

void log_header() {
    if (!g_log.open(ms.logfile, false)) {
        alert_report(378, "logfile", ms.logfile);
        return;
    }
    put(g_log.stream(), "### Moskel logfile and output summary ###\n");
}

FILE *log_stream() { return g_log.stream(); }

void log_discard() { g_log.discard(); }

void log_usage() {
    FILE *f = g_log.stream();
    if (!f) return;
    put(f, "### Memory Usage ###");
    for (unsigned k = 0; k <= 11 && !ms.kind_text[k].empty(); ++k) kind_ranges(f, k);
    if (ms.size_flag) put(f, fmt("\nTotal data: %u (%Xh) bytes\n", ms.total, ms.total));
    if (!ms.checksums.empty()) {
        put(f, "\n### Checksum Reports ###\n");
        for (size_t i = 0; i < ms.checksums.size(); ++i) {
            const ChecksumSpec &ck = ms.checksums[i];
            put(f, fmt(" Checksum %i : (%lXh to %lXh) = %0*lX\n", int(i), ck.start, ck.end, int(ck.width), ck.offset));
        }
    }
    put(f, "\n### Hex Memory Map ###\n Legend:\n");
    for (unsigned k = 0; k <= 11 && !ms.kind_text[k].empty(); ++k)
        put(f, fmt("  %c = %s\n", kind_char(k), ms.kind_text[k]));
    for (const ImagePage *page = ms.image.first(); page; page = ms.image.next(page)) {
        std::string line = fmt("%08lX: ", page->base);
        for (const Cell &c : page->cells) line += kind_char(c.kind & 0x0F);
        line += '\n';
        put(f, line);
    }
    if (!g_log.commit()) alert_report(3304, "logfile", ms.logfile);
}
