// Writer of the intermediate code.
#include "icwriter.h"

namespace {

void put_number(std::string &out, long value) { out += std::to_string(value); }

std::string joined(std::string_view head, std::string_view tail) {
    std::string out;
    out.reserve(head.size() + tail.size());
    out.append(head);
    out.append(tail);
    return out;
}

}  // namespace

void icw_open_file(IcWriter &w, FILE *file) {
    w = IcWriter{};
    w.file = file;
}

void icw_open_string(IcWriter &w, std::string *text) {
    w = IcWriter{};
    w.text = text;
}

bool icw_close(IcWriter &w) {
    if (w.file != nullptr && (fflush(w.file) != 0 || ferror(w.file))) {
        w.failed = true;
    }
    return !w.failed;
}

void icw_write(IcWriter &w, std::string_view text) {
    if (w.text != nullptr) {
        w.text->append(text);
    } else if (w.file != nullptr && !text.empty()) {
        if (fwrite(text.data(), 1, text.size(), w.file) != text.size()) {
            w.failed = true;
        }
    }
}

void icw_header(IcWriter &w) {
    std::string line = joined("Version ", std::to_string(IC_VERSION_MAJOR));
    line += '.';
    line += std::to_string(IC_VERSION_MINOR);
    line += " Zarvo Software Intermediate Code\n";
    icw_write(w, line);
}

void icw_marker(IcWriter &w, unsigned line, std::string_view file) {
    if (file.empty()) {
        return;
    }
    uint16_t shown = w.shroud ? 1 : static_cast<uint16_t>(line);
    bool file_differs = !w.have_file || w.last_file != file;
    if (!file_differs && w.have_line && w.last_line == shown) {
        return;
    }
    std::string out = "\"";
    out += std::to_string(shown);
    if (file_differs) {
        out += ' ';
        out += file;
        w.last_file = std::string(file);
        w.have_file = true;
    }
    out += '\n';
    w.last_line = shown;
    w.have_line = true;
    icw_write(w, out);
}

void icw_full_marker(IcWriter &w, unsigned line, std::string_view file) {
    if (w.shroud) {
        return;
    }
    std::string out = "\"";
    out += std::to_string(static_cast<uint16_t>(line));
    out += ' ';
    out += file;
    out += '\n';
    icw_write(w, out);
}

std::string ic_name_numbered(unsigned number) { return joined("F", std::to_string(number)); }
std::string ic_name_shrouded(unsigned number) { return joined("_", std::to_string(number)); }
std::string ic_name_source(std::string_view s) { return joined("_", s); }
std::string ic_tag_struct(unsigned number) { return joined("S", std::to_string(number)); }
std::string ic_tag_enum(unsigned number) { return joined("E", std::to_string(number)); }

void ic_type_level(std::string &out, bool function, unsigned pointer_bits, std::string_view qualifier_letters) {
    if (function) {
        out += '(';
    }
    for (unsigned bits = pointer_bits; bits != 0; bits >>= 1) {
        out += '*';
    }
    out += qualifier_letters;
}

std::string ic_type_text(bool function, unsigned pointer_bits, std::string_view qualifier_letters,
                         std::string_view base) {
    std::string out = "`";
    ic_type_level(out, function, pointer_bits, qualifier_letters);
    out += base;
    return out;
}

IcExpr &IcExpr::token(std::string_view t) {
    if (!text.empty()) {
        text += ' ';
    }
    text += t;
    return *this;
}

IcExpr &IcExpr::number(long value) { return token(std::to_string(value)); }

IcExpr &IcExpr::constant(long value, std::string_view type) {
    op(OP_CONV);
    number(value);
    return token(type);
}

IcExpr &IcExpr::string_ref(unsigned number, std::string_view qualifier_letters) {
    op(OP_STRING);
    std::string t = std::to_string(number);
    t += qualifier_letters;
    return token(t);
}

IcExpr &IcExpr::enum_const(unsigned enum_number, unsigned ordinal) {
    op(OP_MEMBER);
    token(joined("`", ic_tag_enum(enum_number)));
    return number(ordinal);
}

void icw_enum(IcWriter &w, unsigned tag, std::span<const long> values) {
    std::string out = joined("[c E", std::to_string(tag));
    for (long v : values) {
        out += ' ';
        put_number(out, v);
    }
    out += " .. ]\n";
    icw_write(w, out);
}

namespace {
std::string_view or_dot(std::string_view name) { return name.empty() ? std::string_view(".") : name; }
}  // namespace

void icw_enum_names(IcWriter &w, unsigned tag, std::string_view tag_name, std::span<const std::string> names) {
    std::string out = joined("[n E", std::to_string(tag));
    out += ' ';
    out += or_dot(tag_name);
    out += ' ';
    for (const std::string &n : names) {
        out += or_dot(n);
        out += ' ';
    }
    out += " ]\n";
    icw_write(w, out);
}

void icw_struct(IcWriter &w, bool is_union, unsigned tag, std::span<const IcMember> members) {
    std::string out = is_union ? "[u S" : "[s S";
    out += std::to_string(tag);
    for (const IcMember &m : members) {
        if (m.width >= 0) {
            out += " :";
            out += std::to_string(m.width);
        }
        out += ' ';
        out += m.type;
        out += ' ';
        out += m.count;
    }
    out += " ]\n";
    icw_write(w, out);
}

void icw_struct_names(IcWriter &w, unsigned tag, std::string_view tag_name, std::span<const std::string> names) {
    std::string out = joined("[n S", std::to_string(tag));
    out += ' ';
    out += or_dot(tag_name);
    out += ' ';
    for (const std::string &n : names) {
        out += or_dot(n);
        out += ' ';
    }
    out += "]\n";
    icw_write(w, out);
}

void icw_var(IcWriter &w, const IcVar &v) {
    std::string out = "[v ";
    out += v.name;
    out += ' ';
    out += v.type;
    out += ' ';
    out += v.count;
    out += ' ';
    out += v.cls;
    if ((v.cls == 'r' || v.cls == 'R') && v.reg_param >= 0) {
        out += std::to_string(v.reg_param);
    }
    if (v.function) {
        if (v.reg_args) {
            out += 'f';
        }
        if (v.param_count != 0) {
            out += std::to_string(v.param_count);
        }
        if (v.varargs) {
            out += 'v';
        }
    }
    if (!v.rel_symbol.empty()) {
        out += '@';
        out += v.rel_symbol;
        out += '+';
        out += std::to_string(v.address);
    } else if (v.absolute) {
        out += '@';
        out += std::to_string(v.address);
    }
    for (const std::string &t : v.param_types) {
        out += t;
    }
    if (!v.source_name.empty()) {
        out += ' ';
        out += v.source_name;
    }
    out += " ]\n";
    icw_write(w, out);
}

void icw_init_begin(IcWriter &w, std::string_view name) {
    std::string out = "[i ";
    out += name;
    out += '\n';
    icw_write(w, out);
}

void icw_init_element(IcWriter &w, std::string_view expr) {
    std::string out(expr);
    out += '\n';
    icw_write(w, out);
}

void icw_init_end(IcWriter &w) { icw_write(w, "]\n"); }

void icw_block(IcWriter &w, bool open) { icw_write(w, open ? "{\n" : "}\n"); }

void icw_func_start(IcWriter &w) { icw_write(w, "[f ]\n"); }

void icw_func_label(IcWriter &w, std::string_view name) {
    std::string out = "[e :U ";
    out += name;
    out += " ]\n";
    icw_write(w, out);
}

void icw_label(IcWriter &w, long label) {
    std::string out = joined("[e :U ", std::to_string(label));
    out += " ]\n";
    icw_write(w, out);
}

void icw_end_label(IcWriter &w, long label) {
    std::string out = joined("[e :UE ", std::to_string(label));
    out += " ]\n";
    icw_write(w, out);
}

void icw_statement(IcWriter &w, std::string_view expr) {
    std::string out = "[e ";
    out += expr;
    out += " ]\n";
    icw_write(w, out);
}

void icw_switch(IcWriter &w, std::string_view expr, std::span<const IcCase> cases, long default_label) {
    std::string out = "[e ";
    out += ic_op_name(OP_SWITCH);
    out += ' ';
    out += expr;
    for (const IcCase &c : cases) {
        out += " , $ ";
        out += c.value;
        out += ' ';
        put_number(out, c.label);
        out += '\n';
    }
    out += ' ';
    put_number(out, default_label);
    out += " ]\n";
    icw_write(w, out);
}

void icw_asm_lines(IcWriter &w, std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            std::string out = "[; ";
            out += text.substr(start, end - start);
            out += " ;#\n";
            icw_write(w, out);
        }
        start = end + 1;
    }
}

void icw_source_line(IcWriter &w, std::string_view base_name, unsigned line, std::string_view text) {
    std::string out = "[; ;";
    out += base_name;
    out += ": ";
    out += std::to_string(line);
    out += ": ";
    if (text.size() > 250) {
        out += text.substr(0, 250);
        out += '\n';
    } else {
        out += text;
    }
    icw_write(w, out);
}

void icw_unique_label(IcWriter &w, std::string_view prefix, unsigned number) {
    std::string label(prefix);
    label += std::to_string(number);
    std::string out = "[; GLOBAL ";
    out += label;
    out += " ;#\n[; ";
    out += label;
    out += ": ;#\n";
    icw_write(w, out);
}

void icw_pragma(IcWriter &w, std::string_view text) {
    std::string out = "[p ";
    out += text;
    out += " ]\n";
    icw_write(w, out);
}

void icw_string_data(IcWriter &w, unsigned number, std::string_view qualifier_letters,
                     std::span<const uint8_t> bytes) {
    std::string out = joined("[a ", std::to_string(number));
    out += qualifier_letters;
    for (uint8_t b : bytes) {
        out += ' ';
        out += std::to_string(static_cast<unsigned>(b));
    }
    out += " ]\n";
    icw_write(w, out);
}
