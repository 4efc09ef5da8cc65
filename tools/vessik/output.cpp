// The run: chip set-up, the two passes, the object module, the listing and
// the list fix-up file. Every output is written whole at the end, under a
// temporary name renamed when complete, so a failed run never leaves a
// half-written file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "chipconfig.h"
#include "objfmt.h"
#include "outfile.h"
#include "report.h"

namespace vessik {

namespace {

// Writes `bytes` to `path` whole (objf_replace_file: through a temporary file
// renamed over a regular file, in place into a device).
bool write_whole(const std::string &path, const std::vector<uint8_t> &bytes) {
    return objf_replace_file(path.c_str(), bytes);
}

const char *machine_name(Family f) {
    switch (f) {
    case FAM_QEL12: return "QEL12";
    case FAM_QEL14: return "QEL14";
    default: return "QEL14E";
    }
}

std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

// The contents of a field before relocation (little-endian, up to 4 bytes).
uint32_t field_bytes(const Psect &p, const Fixup &fx) {
    uint32_t v = 0;
    const unsigned n = std::min(reloc_field_bytes(fx.type), 4u);
    for (unsigned i = 0; i < n; ++i) {
        auto b = p.bytes.find(fx.byte_offset + i);
        if (b != p.bytes.end()) v |= uint32_t{b->second} << (8 * i);
    }
    return v;
}

// The whole-byte field that starts before `at` and covers it, if any.
const Fixup *field_over(const Psect &p, uint32_t at) {
    auto it = std::lower_bound(p.fixups.begin(), p.fixups.end(), at >= 3 ? at - 3 : 0,
                               [](const Fixup &x, uint32_t o) { return x.byte_offset < o; });
    for (; it != p.fixups.end() && it->byte_offset < at; ++it) {
        const Fixup &fx = *it;
        if (!reloc_size_in_bits(fx.type) && fx.code.size() > 1 && fx.byte_offset + reloc_field_bytes(fx.type) > at &&
            reloc_field_bytes(fx.type) <= 4)
            return &fx;
    }
    return nullptr;
}

}  // namespace

bool Assembler::setup_chip() {
    if (opt.chip.empty()) return false;
    chip = ChipDesc{};
    chip.name = opt.chip;
    if (!opt.chip_file.empty()) {
        ChipInfo *info = chip_select(opt.chip_file.c_str(), opt.chip.c_str());
        if (!info) {
            alert_report(M_CHIP_UNKNOWN, opt.chip, opt.chip_file);
            return false;
        }
        chip.family = static_cast<Family>(info->arch);
        chip.rom = info->romsize;
        chip.banks = info->banks ? info->banks : 1;
        if (info->chip_name) chip.name = info->chip_name;
        chip_free(info);
    } else {
        std::string up;
        for (char c : opt.chip) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (up.rfind("QL12", 0) == 0) chip.family = FAM_QEL12;
        else if (up.rfind("QL14E", 0) == 0) chip.family = FAM_QEL14E;
        else if (up.rfind("QL14", 0) == 0) chip.family = FAM_QEL14;
        chip.rom = chip.family == FAM_QEL12 ? 512 : 2048;
        chip.banks = 1;
    }
    if (opt.rom_given) chip.rom = opt.rom;
    if (chip.family < FAM_QEL12 || chip.family > FAM_QEL14E) {
        alert_report(M_CHIP_UNKNOWN, opt.chip, opt.chip_file);
        chip.family = FAM_NONE;
        return false;
    }
    return true;
}

int Assembler::run() {
    file_name = opt.source;
    if (!opt.chip.empty() && !setup_chip()) return 1;
    if (opt.object.empty()) {
        std::string base = opt.source;
        size_t slash = base.find_last_of("/\\");
        size_t dot = base.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
        opt.object = base + ".obj";
    }
    // No output over a file the run reads: the source or the chip file.
    for (const std::string *out : {&opt.object, &opt.listing}) {
        for (const std::string *in : {&opt.source, &opt.chip_file}) {
            if (!out->empty() && !in->empty() && same_file(out->c_str(), in->c_str())) {
                alert_report(M_SAME_FILE, *out);
                return 1;
            }
        }
    }
    if (!read_source()) return 1;
    alert_set_position(file_name.c_str(), &cur_line, nullptr, nullptr);
    run_pass(1);
    size_t removed = 0;
    if (opt.optimise && (removed = optimise_source()) != 0) {
        // The first pass again over what remains, so that labels take
        // their new places.
        std::erase_if(lines_, [](const SourceLine &l) { return l.removed; });
        reset_for_pass1();
        run_pass(1);
    }
    run_pass(2);
    cur_line = 0;
    if (alert_failed()) return 1;
    alert_set_position(nullptr, nullptr, nullptr, nullptr);
    if (!write_listing()) return 1;
    if (opt.assembly_out && removed != 0) {
        // The optimised source, as assembled.
        std::string text;
        for (const SourceLine &l : lines_) text.append(text_of(l)).append("\n");
        if (!write_whole(opt.object, std::vector<uint8_t>(text.begin(), text.end()))) {
            alert_report(M_WRITE, opt.object);
            return 1;
        }
        return 0;
    }
    if (opt.assembly_out) {
        // The source assembled without a message, unchanged, is the output.
        std::ifstream in(opt.source, std::ios::binary);
        std::vector<uint8_t> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            alert_report(M_OPEN_SOURCE, opt.source);
            return 1;
        }
        if (!write_whole(opt.object, text)) {
            alert_report(M_WRITE, opt.object);
            return 1;
        }
        return 0;
    }
    if (!write_object()) return 1;
    return alert_failed() ? 1 : 0;
}

// ---- The object module ------------------------------------------------------

bool Assembler::write_object() {
    std::vector<uint8_t> out;
    RecordWriter w(out);
    auto entry = [&](unsigned type, const BodyBuilder &b) { w.add_entry(type, b.data()); };

    IdentInfo ident;
    ident.machine = machine_name(chip.family);
    ident.has_version = true;
    ident.major = 3;
    ident.minor = 5;
    w.write(REC_IDENT, ident_body(ident));

    for (const Psect &p : psects) {
        BodyBuilder b;
        b.u16(p.attrs.flags).name(p.name);
        w.write(REC_PSECT, b.data());
        BodyBuilder x;
        x.u32(0).u16(p.attrs.align).u16(0).u8(p.attrs.space).u8(p.attrs.delta).u8(0).u8(0).name(p.name);
        x.name(p.attrs.cls);
        if (!p.attrs.with.empty()) x.name(p.attrs.with);
        w.write(REC_XPSECT, x.data());
        if (p.attrs.limit) {
            BodyBuilder l;
            l.u32(p.attrs.limit);
            for (int i = 0; i < 12; ++i) l.u8(0);
            l.name(p.name);
            w.write(REC_PSECTLIM, l.data());
        }
    }

    // Symbols, in name order.
    std::vector<const Symbol *> syms;
    for (auto &[name, s] : symbols) syms.push_back(&s);
    std::sort(syms.begin(), syms.end(), [](const Symbol *a, const Symbol *b) { return a->name < b->name; });
    for (const Symbol *s : syms) {
        BodyBuilder b;
        uint16_t global = s->global ? SYM_FLAG_GLOBAL : 0;
        switch (s->kind) {
        case SymKind::Label: {
            const Psect &p = psects[s->psect];
            uint16_t flags = SYMKIND_LABEL | global | ((p.attrs.flags & PF_ABS) ? SYM_FLAG_ABSOLUTE : 0);
            b.u32(static_cast<uint32_t>(s->offset)).u16(flags).name(p.name).name(s->name);
            entry(REC_SYM, b);
            break;
        }
        case SymKind::Equ:
        case SymKind::Set: {
            if (!s->global) break;
            cur_line = s->def_line;
            Value v = fold(s->expr);
            if (v.complex || v.terms.size() > 1 || (v.terms.size() == 1 && v.terms[0].second != 1)) {
                alert_set_position(file_name.c_str(), &cur_line, nullptr, nullptr);
                pass = 2;
                error(M_COMPLEX);
                alert_set_position(nullptr, nullptr, nullptr, nullptr);
                break;
            }
            if (v.terms.empty()) {
                b.u32(static_cast<uint32_t>(v.k)).u16(SYMKIND_LABEL | global | SYM_FLAG_ABSOLUTE).name("").name(s->name);
            } else if (v.terms[0].first.is_psect) {
                b.u32(static_cast<uint32_t>(v.k)).u16(SYMKIND_LABEL | global).name(psects[v.terms[0].first.psect].name).name(s->name);
            } else {
                b.u32(static_cast<uint32_t>(v.k)).u16(SYMKIND_RELATIVE | global).name(v.terms[0].first.name).name(s->name);
            }
            entry(REC_SYM, b);
            break;
        }
        case SymKind::Extern:
        case SymKind::None:
            if (!s->global) break;
            b.u32(0).u16(SYMKIND_EXTERN | SYM_FLAG_GLOBAL).name("").name(s->name);
            entry(REC_SYM, b);
            break;
        }
    }
    // Source positions: a file entry, then its line numbers.
    for (auto &[file, lines] : line_syms) {
        if (lines.empty()) continue;
        BodyBuilder f;
        f.u32(0).u16(SYMKIND_FILE).name("").name(file);
        entry(REC_SYM, f);
        for (const LineSym &l : lines) {
            BodyBuilder b;
            b.u32(static_cast<uint32_t>(l.loc)).u16(SYMKIND_LINE).name(psects[l.psect].name).name(std::to_string(l.line));
            entry(REC_SYM, b);
        }
    }
    w.flush();
    for (auto &[name, sig] : signats) {
        BodyBuilder b;
        b.u16(sig).name(name);
        entry(REC_SIGNAT, b);
    }
    w.flush();
    for (const Reserve &r : reserves) {
        BodyBuilder b;
        b.u8(r.space).u32(r.addr).u32(r.size);
        entry(REC_RESERVE, b);
    }
    w.flush();
    if (have_fnconf) {
        BodyBuilder b;
        b.name(fnconf_names[0]).name(fnconf_names[1]).name(fnconf_names[2]);
        if (fnconf_depth_given) b.u16(fnconf_depth);
        w.write(REC_FNCONF, b.data());
    }
    for (const FnInfo &fi : fninfo) {
        BodyBuilder b;
        b.u8(fi.code);
        size_t ni = 0, nn = 0;
        const char *layout = fninfo_layout(fi.code);
        for (const char *c = layout; c && *c; ++c) {
            if (*c == 'n') b.name(fi.names[ni++]);
            else if (*c == '2') b.u16(fi.numbers[nn++]);
            else b.u32(fi.numbers[nn++]);
        }
        entry(REC_FNINFO, b);
    }
    w.flush();
    for (auto &[group, names] : fngroups) {
        BodyBuilder b;
        b.u16(group);
        for (auto &n : names) b.name(n);
        if (b.size() > REC_MAX_BODY) {
            alert_report(M_RANGE, std::string("FNGROUP"));
            return false;
        }
        w.write(REC_FNGROUP, b.data());
    }

    // TEXT and RELOC, psect by psect.
    for (Psect &p : psects) {
        std::stable_sort(p.fixups.begin(), p.fixups.end(), [](const Fixup &a, const Fixup &b) { return a.byte_offset < b.byte_offset; });
        const size_t room = REC_MAX_BODY - 5 - p.name.size();
        auto it = p.bytes.begin();
        size_t fx = 0;
        uint32_t end_of_data = 0;
        while (it != p.bytes.end()) {
            uint32_t start = it->first;
            std::vector<uint8_t> data;
            uint32_t at = start;
            while (it != p.bytes.end() && it->first == at && data.size() < room) {
                data.push_back(it->second);
                ++it;
                ++at;
            }
            // Never cut a field in two: end the record before a field that would cross its end.
            uint32_t end = start + static_cast<uint32_t>(data.size());
            for (size_t k = fx; k < p.fixups.size() && p.fixups[k].byte_offset < end; ++k) {
                uint32_t fend = p.fixups[k].byte_offset + reloc_field_bytes(p.fixups[k].type);
                if (fend > end && p.fixups[k].byte_offset > start) {
                    uint32_t cut = p.fixups[k].byte_offset;
                    size_t drop = end - cut;
                    data.resize(data.size() - drop);
                    it = p.bytes.find(cut);
                    end = cut;
                    break;
                }
            }
            BodyBuilder t;
            t.u32(start).name(p.name).bytes(data);
            w.write(REC_TEXT, t.data());
            end_of_data = std::max(end_of_data, end);
            for (; fx < p.fixups.size() && p.fixups[fx].byte_offset < end; ++fx) {
                const Fixup &f = p.fixups[fx];
                if (f.byte_offset < start) continue;
                BodyBuilder r;
                r.u16(f.byte_offset - start).u8(f.type).bytes(f.code);
                if (!w.add_entry(REC_RELOC, r.data())) {
                    alert_report(M_RANGE, p.name);
                    return false;
                }
            }
            w.flush();
        }
        // A psect whose end holds no data (ds at its end) still has its size.
        uint32_t size = static_cast<uint32_t>(p.max_loc * p.attrs.delta);
        if (!(p.attrs.flags & PF_ABS) && size > end_of_data) {
            BodyBuilder t;
            t.u32(size).name(p.name);
            w.write(REC_TEXT, t.data());
        }
    }

    if (!opt.listing.empty()) {
        BodyBuilder b;
        b.name(fixup_name()).name(opt.listing);
        w.write(REC_LISTRELOC, b.data());
    }
    if (have_start) {
        cur_line = 0;
        Value v = fold(start_expr);
        BodyBuilder b;
        if (v.terms.size() == 1 && v.terms[0].first.is_psect && v.terms[0].second == 1 && !v.complex)
            b.u32(static_cast<uint32_t>(v.k)).name(psects[v.terms[0].first.psect].name);
        else if (v.absolute())
            b.u32(static_cast<uint32_t>(v.k)).name("");
        else {
            alert_report(M_NOT_ABSOLUTE);
            return false;
        }
        w.write(REC_START, b.data());
    }
    BodyBuilder end;
    end.u16(0);
    w.write(REC_END, end.data());
    w.flush();
    if (w.failed()) {
        alert_report(M_RANGE, opt.object);
        return false;
    }
    if (!write_whole(opt.object, out)) {
        alert_report(M_WRITE, opt.object);
        return false;
    }
    return true;
}

// ---- Listing and list fix-up file -----------------------------------------------

std::string Assembler::fixup_name() const {
    std::string base = opt.listing;
    size_t slash = base.find_last_of("/\\");
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base + ".rlf";
}

bool Assembler::write_listing() {
    if (opt.listing.empty()) return true;
    if (same_file(fixup_name().c_str(), opt.source.c_str())) {
        alert_report(M_SAME_FILE, fixup_name());
        return false;
    }
    for (Psect &p : psects)
        std::stable_sort(p.fixups.begin(), p.fixups.end(),
                         [](const Fixup &a, const Fixup &b) { return a.byte_offset < b.byte_offset; });
    std::string text;                 // the listing as this run knows it
    std::vector<uint8_t> fix;         // the list fix-up file
    RecordWriter w(fix);
    std::string piece;
    auto flush_piece = [&] {
        while (!piece.empty()) {
            size_t n = std::min<size_t>(piece.size(), REC_MAX_BODY);
            w.write(REC_LISTTEXT, std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(piece.data()), n));
            piece.erase(0, n);
        }
    };
    auto put = [&](const std::string &s) {
        text += s;
        piece += s;
        if (piece.size() > 400) flush_piece();
    };
    // A relocatable field: its raw value in this listing, relocated by the linker.
    // `area` is the field's contents before the linker adds the expression's value.
    auto field = [&](uint32_t raw, uint32_t area, unsigned digits, uint8_t type, const std::vector<uint8_t> &code) {
        text += hex(raw, static_cast<int>(digits));
        flush_piece();
        w.write(REC_LISTFIX, listfix_body(area, kLittleEndian, 0, type, static_cast<uint8_t>(digits), code));
    };
    // Lines of branches that were not assembled stay in this listing; in the
    // relocated one, CONDSKIP records with the value 1 and 0 around them
    // leave them out.
    bool hiding = false;
    auto condskip = [&](bool hide) {
        flush_piece();
        BodyBuilder b;
        b.u8(3).u32(hide ? 1 : 0).u8(0);
        w.write(REC_CONDSKIP, b.data());
        hiding = hide;
    };
    // A byte of a data psect that a field starting before it covers: the
    // field's relocated value shifted down to that byte.
    auto later_byte = [&](Psect &p, const Fixup &fx, uint32_t at) {
        const unsigned k = at - fx.byte_offset;
        std::vector<uint8_t> code;
        code.reserve(fx.code.size() + 12);
        code.push_back(3);
        for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>((8 * k) >> (8 * i)));
        code.insert(code.end(), fx.code.begin(), fx.code.end() - 1);
        const uint32_t old = field_bytes(p, fx);
        code.push_back(3);
        for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(old >> (8 * i)));
        code.push_back(4);
        code.push_back(9);
        code.push_back(0);
        field(p.bytes.count(at) ? p.bytes[at] : 0, 0, 2, 0x31, code);
    };
    put(std::string("vessik listing of ") + opt.source + " (" + chip.name + ")\n\n");
    for (const ListLine &l : listing_) {
        if (l.skipped != hiding) condskip(l.skipped);
        char num[16];
        std::snprintf(num, sizeof num, "%6u ", l.line);
        put(num);
        if (!l.has_addr || l.psect < 0) {
            put(std::string(22, ' ') + std::string(l.text) + "\n");
            continue;
        }
        Psect &p = psects[l.psect];
        bool word = p.attrs.delta >= 2;
        unsigned per_row = word ? 3 : 6;
        unsigned unit = word ? 2 : 1;
        unsigned count = l.nbytes / unit;
        for (unsigned row = 0; row * per_row < count || row == 0; ++row) {
            if (row) put(std::string(7, ' '));
            uint32_t first = l.first_byte + row * per_row * unit;
            uint32_t addr = first / p.attrs.delta;
            if (p.attrs.flags & PF_ABS) {
                put(hex(addr, 4));
            } else {
                std::vector<uint8_t> code;
                code.reserve(p.name.size() + 10);
                code.push_back(16);
                for (char ch : p.name) code.push_back(static_cast<uint8_t>(ch));
                code.push_back(0);
                code.push_back(3);
                for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(addr >> (8 * i)));
                code.push_back(4);
                code.push_back(0);
                field(addr, 0, 4, 0x34, code);
            }
            std::string cells;
            unsigned used = 0;
            for (unsigned k = row * per_row; k < count && k < (row + 1) * per_row; ++k, ++used) {
                uint32_t at = l.first_byte + k * unit;
                uint32_t v = p.bytes.count(at) ? p.bytes[at] : 0;
                if (word) v |= (p.bytes.count(at + 1) ? p.bytes[at + 1] : 0) << 8;
                put(" ");
                // the first fix-up at the word is the field itself; range checks follow it
                auto f = std::lower_bound(p.fixups.begin(), p.fixups.end(), at,
                                          [](const Fixup &x, uint32_t o) { return x.byte_offset < o; });
                const Fixup *fx = f != p.fixups.end() && f->byte_offset < at + unit ? &*f : nullptr;
                const Fixup *from = word ? nullptr : field_over(p, at);
                if (fx && fx->byte_offset == at) field(v, word ? v : field_bytes(p, *fx), word ? 4 : 2, fx->type, fx->code);
                else if (from) later_byte(p, *from, at);
                else put(hex(v, word ? 4 : 2));
            }
            put(std::string((per_row - used) * (word ? 5 : 3) + 2, ' '));
            put(row == 0 ? std::string(l.text) + "\n" : std::string("\n"));
        }
    }
    flush_piece();
    BodyBuilder e;
    e.u16(0);
    w.write(REC_END, e.data());
    if (!write_whole(opt.listing, std::vector<uint8_t>(text.begin(), text.end()))) {
        alert_report(M_WRITE, opt.listing);
        return false;
    }
    if (!write_whole(fixup_name(), fix)) {
        alert_report(M_WRITE, fixup_name());
        return false;
    }
    return true;
}

}  // namespace vessik
