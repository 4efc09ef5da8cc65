#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "alert.h"
#include "icreader.h"
#include "icwriter.h"

namespace {

std::vector<std::string> g_lines;

void capture(const char *line) { g_lines.emplace_back(line); }

// Captures the messages of the reader for the lifetime of the object.
struct Messages {
    Messages() {
        g_lines.clear();
        alert_set_limit(100000);
        alert_set_output_hook(capture);
    }
    ~Messages() { alert_set_output_hook(nullptr); }
    std::string text() const {
        std::string all;
        for (const std::string &l : g_lines) {
            all += l;
        }
        return all;
    }
};

// Reads every record of a text and writes it again; ok is false after an
// error.
std::string rewrite(const std::string &text, bool &ok) {
    IcSource src;
    ic_source_text(src, text);
    IcReader r(src);
    std::string out;
    IcWriter w;
    icw_open_string(w, &out);
    icw_header(w);
    IcRecord rec;
    while (ic_read_record(r, rec)) {
        ic_write_record(w, rec);
    }
    ok = !r.failed;
    return out;
}

std::vector<std::string> tokens_of(const std::string &text, IcSource *out_src = nullptr) {
    IcSource src;
    ic_source_text(src, text);
    std::vector<std::string> tokens;
    IcToken t;
    while (ic_read_token(src, t) >= 0) {
        std::string entry(t.view());
        entry += '@';
        entry += std::to_string(src.line);
        entry += ':';
        entry += src.file_name;
        tokens.push_back(std::move(entry));
    }
    if (out_src != nullptr) {
        *out_src = src;
    }
    return tokens;
}

// Every record kind, as the writer lays it out.
const char *const kAllRecords =
    "Version 3.2 Zarvo Software Intermediate Code\n"
    "\"1 t.c\n"
    "[c E1 0 1 -7 .. ]\n"
    "[n E1 colour red green  ]\n"
    "[s S2 :3 `uc 1 `*S2 1 `i -> 4 `ux ]\n"
    "[n S2 node f next v ]\n"
    "[u S3 `l 1 ]\n"
    "\"3 t.c\n"
    "[v _f `(i 0 e2v`*Cc`i ]\n"
    "[v _a `i -> 0 `x e ]\n"
    "[v F4 `i 1 s count ]\n"
    "[v _hi `uc 1 s@_w+1 ]\n"
    "[p f _printf 4097 ]\n"
    "[p addrqual require ]\n"
    "{\n"
    "\"7\n"
    "[e :U _main ]\n"
    "[f ]\n"
    "[v _p `uc 1 R1 ]\n"
    "[e = _x -> 1 `i ]\n"
    "[e $ < _x -> 10 `i 3 ]\n"
    "[e ( _f (2 , :s 1C , . `E1 1 .. ]\n"
    "[e = _d .5 ]\n"
    "[e [\\ _x , $ -> 1 `i 3\n , $ -> 2 `i 4\n 5 ]\n"
    "[e [\\ _x 5 ]\n"
    "[e :U 3 ]\n"
    "[; movlw 1 ;#\n"
    "[; ;t.c: 8: x = 1;\n"
    "[i F5\n"
    ":U ..\n"
    "\"9\n"
    "-> 97 `c\n"
    "-> 0 `c\n"
    "..\n"
    "]\n"
    "[e :UE 2 ]\n"
    "}\n"
    "[a 1C 97 98 200 0 ]\n";

}  // namespace

TEST(Reader, EveryRecordKindRoundTrips) {
    Messages m;
    bool ok = false;
    std::string once = rewrite(kAllRecords, ok);
    ASSERT_TRUE(ok) << m.text();
    EXPECT_EQ(once, kAllRecords);
    std::string twice = rewrite(once, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(twice, once);
    EXPECT_EQ(m.text(), "");
}

TEST(Reader, RecordFields) {
    Messages m;
    IcSource src;
    ic_source_text(src, kAllRecords);
    IcReader r(src);
    std::vector<IcRecord> recs;
    IcRecord rec;
    while (ic_read_record(r, rec)) {
        recs.push_back(rec);
    }
    ASSERT_FALSE(r.failed) << m.text();
    ASSERT_GT(recs.size(), 10u);
    EXPECT_EQ(recs[0].kind, IC_REC_MARKER);
    EXPECT_EQ(recs[0].marker.file, "t.c");
    EXPECT_EQ(recs[1].kind, OP_REC_ENUM);
    EXPECT_EQ(recs[1].values, (std::vector<long>{0, 1, -7}));
    EXPECT_EQ(recs[3].kind, OP_REC_STRUCT);
    ASSERT_EQ(recs[3].members.size(), 3u);
    EXPECT_EQ(recs[3].members[0].width, 3);
    EXPECT_EQ(ic_join(recs[3].members[2].count), "-> 4 `ux");
    const IcRecord &f = recs[7];
    EXPECT_EQ(f.kind, OP_REC_VAR);
    EXPECT_EQ(f.type, "`(i");
    EXPECT_EQ(f.cls, "e2v`*Cc`i");
    EXPECT_EQ(recs[9].source_name, "count");
    EXPECT_EQ(recs.back().kind, OP_REC_STRING);
    EXPECT_EQ(recs.back().bytes, (std::vector<uint8_t>{97, 98, 200, 0}));
}

TEST(Reader, BadInputGetsANumberedMessage) {
    struct Case {
        const char *body;
        const char *number;
    };
    const Case cases[] = {
        {"[v _a `i 1 e", "(714)"},              // truncated record
        {"[e = _x", "(714)"},                   // truncated expression
        {"[q 1 ]", "(714)"},                    // unknown record letter
        {"[e = _x -> 1 `i junk ]", "(714)"},    // missing "]"
        {"[e ?? _x ]", "(730)"},                // unknown operator
        {"[e = _x -> 1 `9i ]", "(1097)"},       // bad type string
        {"[v _a `* 1 e ]", "(1097)"},
        {"[s S1 `i 1 `( 1 ]", "(1097)"},
        {"[e = _x [v ]", "(1121)"},             // record inside an expression
        {"[a 1 97 256 ]", "(3500)"},            // byte out of range
        {"[e = _x 99999999999 ]", "(3500)"},
        {"[c E1 4294967296 .. ]", "(3500)"},
        {"[a 1 9x ]", "(3500)"},
        {"[a 1 x ]", "(3501)"},
        {"[v _a `i 1 q ]", "(714)"},            // bad class letter
    };
    for (const Case &c : cases) {
        Messages m;
        bool ok = true;
        std::string text = "Version 3.2 Zarvo Software Intermediate Code\n";
        text += c.body;
        rewrite(text, ok);
        EXPECT_FALSE(ok) << c.body;
        EXPECT_NE(m.text().find(c.number), std::string::npos) << c.body << " -> " << m.text();
    }
}

TEST(Reader, VersionLine) {
    struct Case {
        const char *line;
        bool ok;
    };
    const Case cases[] = {
        {"Version 3.2 Zarvo Software Intermediate Code\n", true},
        {"Version 3.7\n", true},
        {"Version 3.1 Zarvo\n", false},
        {"Version 4.0\n", false},
        {"Version 3\n", false},
        {"Revision 3.2\n", false},
        {"", false},
    };
    for (const Case &c : cases) {
        IcSource src;
        ic_source_text(src, c.line);
        int major = 0;
        int minor = 0;
        EXPECT_EQ(ic_read_version(src, major, minor), c.ok) << c.line;
    }
    // A bad version is reported and reading goes on.
    Messages m;
    bool ok = false;
    std::string out = rewrite("Version 4.0\n[f ]\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(m.text().find("(718)"), std::string::npos);
    EXPECT_NE(out.find("[f ]\n"), std::string::npos);
}

TEST(Tokens, MarkersAndLongTokens) {
    // Markers between any tokens; a file name keeps its blanks.
    std::vector<std::string> t = tokens_of("[e \"12 my file.c\n= _x \"13\n_y ]");
    EXPECT_EQ(t, (std::vector<std::string>{"[e@0:", "=@12:my file.c", "_x@12:my file.c", "_y@13:my file.c",
                                           "]@13:my file.c"}));
    // A token of 600 characters: 510 kept, the 511th lost, the rest a new token.
    std::string long_token(600, 'a');
    long_token[510] = 'X';
    t = tokens_of(long_token);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], std::string(510, 'a') + "@0:");
    EXPECT_EQ(t[1], std::string(89, 'a') + "@0:");
    // Marker after marker; a marker at the very end.
    t = tokens_of("\"4\n\"5 b.c\nx \"9");
    EXPECT_EQ(t, (std::vector<std::string>{"x@5:b.c"}));
}

TEST(Tokens, Classes) {
    EXPECT_EQ(ic_token_class("-5"), IC_TOK_NUMBER);
    EXPECT_EQ(ic_token_class("12D"), IC_TOK_NUMBER);
    EXPECT_EQ(ic_token_class("-"), IC_TOK_OPERATOR);
    EXPECT_EQ(ic_token_class(".5"), IC_TOK_FLOAT);
    EXPECT_EQ(ic_token_class("."), IC_TOK_OPERATOR);
    EXPECT_EQ(ic_token_class(".."), IC_TOK_OPERATOR);
    EXPECT_EQ(ic_token_class("'i"), IC_TOK_TYPE);
    EXPECT_EQ(ic_token_class("_x"), IC_TOK_NAME);
    int64_t v = 0;
    std::string_view letters;
    ASSERT_TRUE(ic_parse_number("-12DV", v, &letters));
    EXPECT_EQ(v, -12);
    EXPECT_EQ(letters, "DV");
    EXPECT_FALSE(ic_parse_number("12x", v));
    EXPECT_FALSE(ic_parse_number("--1", v));
}

TEST(Bytes, ScrambledModuleWithLengthAndRawLines) {
    uint8_t table[32];
    for (int i = 0; i < 32; ++i) {
        table[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    // The version line is stored plain; the rest scrambled; the file goes on
    // past the module.
    std::string plain_body = "[f ]\r\n[p k ]\n";
    std::string bytes = "Version 3.2\n";
    uint8_t counter = 0;
    for (char c : plain_body) {
        ++counter;
        bytes += static_cast<char>(static_cast<uint8_t>(c) ^ counter ^ table[counter % 32]);
    }
    bytes += "TRAILING";
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    IcSource src;
    ic_source_module(src, f, static_cast<int32_t>(bytes.size() - 8), table);
    int major = 0;
    int minor = 0;
    EXPECT_TRUE(ic_read_version(src, major, minor));
    char line[64];
    EXPECT_EQ(ic_read_raw_line(src, line, sizeof line), 5);
    EXPECT_STREQ(line, "[f ]\n");  // carriage return dropped after descrambling
    IcToken t;
    std::vector<std::string> rest;
    while (ic_read_token(src, t) >= 0) {
        rest.emplace_back(t.view());
    }
    EXPECT_EQ(rest, (std::vector<std::string>{"[p", "k", "]"}));
    fclose(f);

    IcSource text;
    ic_source_text(text, "abc");
    EXPECT_EQ(ic_read_raw_line(text, line, 0), 0);
    EXPECT_EQ(ic_read_raw_line(text, line, 3), -1);  // limit reached
    EXPECT_STREQ(line, "ab");
}
