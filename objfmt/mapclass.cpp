#include "mapclass.h"

#include <algorithm>
#include <cstdlib>

#include "alert.h"
#include "format.h"

const char *const kMapTotalHeading =
    "TOTAL           Name                               Link     Load   Length     Space\n";
const char *const kMapNonClassed = "        NON-CLASSED\n";

std::string mapc_class_line(std::string_view name, bool with_bounds, uint32_t low, uint32_t high) {
    std::string line = fmt("        CLASS   %-15.15s", std::string(name));
    if (with_bounds) line += fmt(" Bounds: %lX-%lX", low, high);
    return line + "\n";
}

std::string mapc_space_column(const char *space_name, unsigned space) {
    return space_name ? fmt("    %-10s", space_name) : fmt(" %9d", space);
}

std::string mapc_psect_line(std::string_view name, bool relocatable, uint32_t link, uint32_t load, uint32_t length,
                            const char *space_name, unsigned space) {
    std::string line = fmt("%16s%-30.30s ", "", std::string(name));
    line += relocatable ? fmt("%8c", ' ') : fmt("%8lX", link);
    line += fmt(" %8lX %8lX", load, length);
    return line + mapc_space_column(space_name, space) + "\n";
}

namespace {

constexpr const char *kBlanks = " \t\n\r";

// One line of any length, without its newline; false at the end of the file.
bool read_line(std::FILE *f, std::string &line) {
    line.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') line += char(c);
    return c != EOF || !line.empty();
}

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t p = 0;
    while ((p = line.find_first_not_of(kBlanks, p)) != std::string_view::npos) {
        size_t e = line.find_first_of(kBlanks, p);
        if (e == std::string_view::npos) e = line.size();
        words.push_back(line.substr(p, e - p));
        p = e;
    }
    return words;
}

std::string_view skip_blanks(std::string_view line) {
    size_t p = line.find_first_not_of(" \t");
    return p == std::string_view::npos ? std::string_view() : line.substr(p);
}

bool white_only(std::string_view line) { return line.find_first_not_of(kBlanks) == std::string_view::npos; }

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool table_end(std::string_view line) {
    return starts_with(line, "SEGMENTS") || white_only(line) || starts_with(skip_blanks(line), "NON-CLASSED");
}

// Word positions of the psect columns (1 for the first word), found from the
// heading; a column the heading lacks reads the first word.
struct Columns {
    int pos[4] = {};  // name, link, load, length
};

Columns heading_columns(std::string_view heading) {
    static constexpr const char *kTitles[4] = {"Name", "Link", "Load", "Length"};
    Columns cols;
    std::vector<std::string_view> words = words_of(heading);
    for (int c = 0; c < 4; ++c)
        for (size_t w = 0; w < words.size(); ++w)
            if (starts_with(words[w], kTitles[c])) {
                cols.pos[c] = int(w);  // word number w + 1, less one
                break;
            }
    return cols;
}

uint32_t hex_value(std::string_view word) {
    std::string text(word);
    return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 16));
}

// A read error must not pass for the end of the table.
void read_failed(std::FILE *map) {
    if (std::ferror(map)) alert_report(1471);
}

enum class PsectLine { Added, Skipped, EndBlock };

PsectLine read_psect_line(MapClassBlock &block, const std::string &line, const Columns &cols) {
    std::vector<std::string_view> words = words_of(line);
    std::string_view field[4];
    for (int c = 0; c < 4; ++c) {
        size_t w = size_t(std::max(cols.pos[c], 1)) - 1;
        if (w >= words.size()) {
            alert_report(162, line);
            alert_report(1285 + c, cols.pos[c]);
            return c < 2 ? PsectLine::Skipped : PsectLine::EndBlock;
        }
        field[c] = words[w];
    }
    block.psects.push_back({std::string(field[0]), hex_value(field[1]), hex_value(field[2]), hex_value(field[3])});
    return PsectLine::Added;
}

}  // namespace

bool mapc_read(std::FILE *map, std::vector<MapClassBlock> &classes) {
    std::string line;
    bool found = false;
    while (read_line(map, line)) {
        std::string_view text = skip_blanks(line);
        if (starts_with(text, "TOTAL") && text.find("Name") != std::string_view::npos) {
            found = true;
            break;
        }
    }
    if (!found) {
        read_failed(map);
        return false;
    }
    const Columns cols = heading_columns(line);

    while (read_line(map, line) && !table_end(line)) {
        std::vector<std::string_view> words = words_of(line);
        if (!starts_with(skip_blanks(line), "CLASS") || words.size() < 2) {
            alert_report(162, line);
            alert_report(1284);
            if (!starts_with(skip_blanks(line), "CLASS")) continue;
            // A class line without a name: its block is skipped.
            while (read_line(map, line) && !white_only(line)) {
            }
            continue;
        }
        MapClassBlock &block = classes.emplace_back();
        block.name = std::string(words[1]);
        while (read_line(map, line) && !white_only(line))
            if (read_psect_line(block, line, cols) == PsectLine::EndBlock) break;
    }
    read_failed(map);
    return true;
}
