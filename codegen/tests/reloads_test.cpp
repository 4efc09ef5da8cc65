// Reloads of W that a function's text does not need are dropped; every
// case where W, the variable or the flags may differ keeps the load.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "reloads.h"

namespace {

// f@a, f@b and f@w (two bytes) are the frame's variables; ??_f overlaps f@a.
std::optional<FrameByte> frame(const std::string &name) {
    static const int area = 0;
    static const std::map<std::string, uint32_t> at = {{"f@a", 1}, {"f@b", 2}, {"f@w", 3}};
    const auto it = at.find(name);
    if (it == at.end()) return std::nullopt;
    return FrameByte{&area, it->second};
}

const std::string kLoad = "\tmovf\tf@a,w\n";

struct Case {
    const char *what;
    std::string before;  // lines before the load
    std::string after;   // lines after it
    bool dropped;
};

TEST(WReloads, DroppedOnlyWhereWStillHoldsTheVariable) {
    const std::string setsZ = "\tclrf\tf@w+1\n";
    const Case cases[] = {
        {"stored from W just before", "\tmovwf\tf@a\n", "\tmovwf\tf@b\n" + setsZ, true},
        {"loaded just before", kLoad, setsZ, true},
        {"over other frame bytes, globals, status and an unused label",
         "\tmovwf\tf@a\nl13:\n;f.c: 3: comment\n\tclrf\tf@w\n\tclrf\tf@w+1\n\tmovwf\t_g\n\tbcf\t3,0\n\tbanksel\t_g\n"
         "\tincf\tf@b,f\n",
         setsZ, true},
        {"a label that a jump reaches", "\tmovwf\tf@a\nl12:\n", setsZ, false},
        {"a label of the function", "\tmovwf\tf@a\n_f:\n", setsZ, false},
        {"W changed", "\tmovwf\tf@a\n\tmovlw\t3\n", setsZ, false},
        {"W changed by a byte operation", "\tmovwf\tf@a\n\tmovf\tf@b,w\n", setsZ, false},
        {"the variable changed", "\tmovwf\tf@a\n\tincf\tf@a,f\n", setsZ, false},
        {"a bit of the variable changed", "\tmovwf\tf@a\n\tbsf\tf@a,3\n", setsZ, false},
        {"written through a pointer", "\tmovwf\tf@a\n\tclrf\tindf\n", setsZ, false},
        {"a name that may overlap the frame", "\tmovwf\tf@a\n\tclrf\t??_f\n", setsZ, false},
        {"a call between", "\tmovwf\tf@a\n\tfcall\t_g\n", setsZ, false},
        {"the store may be skipped", "\tbtfsc\t3,2\n\tmovwf\tf@a\n", setsZ, false},
        {"the load may be skipped", "\tmovwf\tf@a\n\tbtfsc\t3,0\n", setsZ, false},
        {"Z of the load is read", "\tmovwf\tf@a\n", "\tskipz\n\tgoto\tl3\n", false},
        {"Z of the load is tested by a bit test", "\tmovwf\tf@a\n", "\tmovwf\tf@b\n\tbtfss\t3,2\n", false},
        {"Z may be read after a jump", "\tmovwf\tf@a\n", "\tgoto\tl4\n", false},
        {"not a frame variable", "\tmovwf\t_g\n", setsZ, false},
        {"Z set again past a label nothing names", "\tmovwf\tf@a\n", "l13:\n" + setsZ, true},
        {"Z may be read past a label a jump reaches", "\tmovwf\tf@a\n", "l12:\n" + setsZ, false},
    };
    for (const Case &c : cases) {
        const std::string load = std::string(c.what) == "not a frame variable" ? "\tmovf\t_g,w\n" : kLoad;
        const std::string text = c.before + load + c.after + "l12:\n\tgoto\tl12\n";
        const std::string expect = c.dropped ? c.before + c.after + "l12:\n\tgoto\tl12\n" : text;
        EXPECT_EQ(dropWReloads(text, frame), expect) << c.what;
    }
}

TEST(WReloads, TheByteOfAWideVariableCounts) {
    const std::string end = "\tclrf\tf@b\n";
    // W holds f@w+1; a load of f@w is another byte.
    EXPECT_EQ(dropWReloads("\tmovwf\tf@w+1\n\tmovf\tf@w+1,w\n" + end, frame), "\tmovwf\tf@w+1\n" + end);
    const std::string other = "\tmovwf\tf@w+1\n\tmovf\tf@w,w\n" + end;
    EXPECT_EQ(dropWReloads(other, frame), other);
    const std::string cleared = "\tmovwf\tf@w+1\n\tclrf\tf@w+1\n\tmovf\tf@w+1,w\n" + end;
    EXPECT_EQ(dropWReloads(cleared, frame), cleared);
}

TEST(WReloads, TemporariesInBracketsAndBankMasks) {
    // ??_f is the function's temporary area, a place of its own.
    auto withTemps = [](const std::string &name) -> std::optional<FrameByte> {
        static const int temps = 0;
        if (name == "??_f") return FrameByte{&temps, 0};
        return frame(name);
    };
    const std::string end = "\tclrf\tf@b\n";
    EXPECT_EQ(dropWReloads("\tmovwf\t(??_f+2)^080h\n\tmovf\t(??_f+2)^080h,w\n" + end, withTemps),
              "\tmovwf\t(??_f+2)^080h\n" + end);
    // Another temporary byte, a frame variable and a static written between.
    EXPECT_EQ(dropWReloads("\tmovwf\t(??_f+2)\n\tclrf\t(??_f+3)\n\tclrf\tf@a\n\tclrf\t_g^080h\n\tmovf\t(??_f+2),w\n" + end,
                           withTemps),
              "\tmovwf\t(??_f+2)\n\tclrf\t(??_f+3)\n\tclrf\tf@a\n\tclrf\t_g^080h\n" + end);
    const std::string changed = "\tmovwf\t(??_f+2)\n\tincf\t(??_f+2)^080h,f\n\tmovf\t(??_f+2),w\n" + end;
    EXPECT_EQ(dropWReloads(changed, withTemps), changed);
}

// A store into a temporary is dropped only where no path reads the byte
// before it is written again.
TEST(DeadTempStores, DroppedOnlyWhereNoPathReadsTheByte) {
    const std::string st = "\tmovwf\t(??_f+1)\n";
    const struct {
        const char *what;
        std::string after;
        bool dropped;
    } cases[] = {
        {"written again", "\tmovlw\t3\n\tmovwf\t(??_f+1)^080h\n\tmovf\t(??_f+1),w\n\treturn\n", true},
        {"cleared", "\tclrf\t(??_f+1)\n\treturn\n", true},
        {"other bytes only, then the return", "\tmovf\t(??_f+0),w\n\taddwf\t(??_f+2),f\n\treturn\n", true},
        {"a Qel12 return", "\txorwf\t_crc,f\n\tretlw\t0\n", true},
        {"over a call", "\tfcall\t_g\n\tpagesel\t$\n\tclrf\t(??_f+1)\n\treturn\n", true},
        {"over a jump", "\tgoto\tl5\nl4:\n\tmovf\t(??_f+1),w\nl5:\n\tclrf\t(??_f+1)\n\treturn\n", true},
        {"read", "\tmovf\t(??_f+1),w\n\treturn\n", false},
        {"read by a bit test", "\tbtfsc\t(??_f+1),7\n\treturn\n", false},
        {"changed in place", "\tincf\t(??_f+1),f\n\treturn\n", false},
        {"read after a jump", "\tgoto\tl4\nl5:\n\treturn\nl4:\n\tmovf\t(??_f+1),w\n\tgoto\tl5\n", false},
        {"the write may be skipped", "\tbtfsc\t3,0\n\tclrf\t(??_f+1)\n\tmovf\t(??_f+1),w\n\treturn\n", false},
        {"read where a skip leads", "\tskipz\n\tgoto\tl4\n\tmovf\t(??_f+1),w\nl4:\n\treturn\n", false},
        {"a jump to a label elsewhere", "\tgoto\tl9\n", false},
        {"a computed jump", "\taddwf\tpcl,f\n\tclrf\t(??_f+1)\n\treturn\n", false},
        {"the text ends", "\tclrf\t(??_f+2)\n", false},
    };
    for (const auto &c : cases) {
        const std::string text = "\tmovf\tf@a,w\n" + st + c.after;
        const std::string expect = c.dropped ? "\tmovf\tf@a,w\n" + c.after : text;
        EXPECT_EQ(dropDeadTempStores(text, "??_f"), expect) << c.what;
    }
    // A store after a skip stays; so does every store when the area's
    // address is taken.
    const std::string skipped = "\tbtfsc\t3,0\n" + st + "\tclrf\t(??_f+1)\n\treturn\n";
    EXPECT_EQ(dropDeadTempStores(skipped, "??_f"), skipped);
    const std::string address = "\tmovlw\tlow(??_f+1)\n\tmovwf\tfsr0l\n" + st + "\tclrf\t(??_f+1)\n\treturn\n";
    EXPECT_EQ(dropDeadTempStores(address, "??_f"), address);
    // In-line assembly ends with the function's own psect taken up again:
    // the same code goes on. Another psect between is not followed.
    const std::string own = "psect\ttext1,local,class=CODE\n";
    const std::string asmRun = " rrf (?_g)&__inbank,f ;#\n";
    const std::string tail = "psect\ttext1\n\tclrf\t(??_f+1)\n\treturn\n";
    EXPECT_EQ(dropDeadTempStores(own + st + asmRun + tail, "??_f"), own + asmRun + tail);
    const std::string away = own + st + "psect\tother\n" + asmRun + tail;
    EXPECT_EQ(dropDeadTempStores(away, "??_f"), away);
}

TEST(ZeroStores, ClearedWhereWAndZAreSetAgain) {
    const struct {
        const char *what;
        std::string text;
        std::string expect;
    } cases[] = {
        {"high byte of a small constant", "\tmovlw\thigh(01h)\n\tmovwf\t_x+1\n\tmovlw\t5\n\tmovwf\t_y\n\tmovf\t_y,w\n",
         "\tclrf\t_x+1\n\tmovlw\t5\n\tmovwf\t_y\n\tmovf\t_y,w\n"},
        {"upper word, bank mask", "\tmovlw\tlow highword(0FFFFh)\n\tmovwf\t(_x+2)^080h\n\tmovf\t_y,w\n",
         "\tclrf\t(_x+2)^080h\n\tmovf\t_y,w\n"},
        {"not zero", "\tmovlw\thigh(0100h)\n\tmovwf\t_x\n\tmovf\t_y,w\n", ""},
        {"W used again", "\tmovlw\t0\n\tmovwf\t_x\n\tmovwf\t_y\n\tmovf\t_y,w\n", ""},
        {"Z read after", "\tmovlw\t0\n\tmovwf\t_x\n\tmovlw\t1\n\tskipz\n\tgoto\tl3\n", ""},
        {"Z set again after a jump", "\tmovlw\t0\n\tmovwf\t_x\n\tmovlw\t1\n\tgoto\tl3\nl2:\n\tskipz\nl3:\n\tmovf\t_y,f\n",
         "\tclrf\t_x\n\tmovlw\t1\n\tgoto\tl3\nl2:\n\tskipz\nl3:\n\tmovf\t_y,f\n"},
        {"Z read after a jump", "\tmovlw\t0\n\tmovwf\t_x\n\tmovlw\t1\n\tgoto\tl3\nl3:\n\tbtfss\t3,2\n\tmovf\t_y,f\n", ""},
        {"Z read where a skip leads", "\tmovlw\t0\n\tmovwf\t_x\n\tmovlw\t1\n\tbtfsc\t_y,0\n\tgoto\tl3\n\tskipnz\nl3:\n\tmovf\t_y,f\n", ""},
        {"Z set by an instruction that may be skipped", "\tmovlw\t0\n\tmovwf\t_x\n\tmovlw\t1\n\tbtfsc\t_y,0\n\tmovf\t_y,f\n\tskipz\n", ""},
        {"a call before Z is read", "\tmovlw\t0\n\tmovwf\t_x\n\tmovlw\t1\n\tfcall\t_f\n\tskipz\n",
         "\tclrf\t_x\n\tmovlw\t1\n\tfcall\t_f\n\tskipz\n"},
        {"a jump out of the text", "\tmovlw\t0\n\tmovwf\t_x\n\tmovlw\t1\n\tgoto\tl9\n", ""},
        {"after a skip", "\tskipz\n\tmovlw\t0\n\tmovwf\t_x\n\tmovf\t_y,w\n", ""},
        {"clrw, Z read after", "\tclrw\n\tmovwf\t_x\n\tmovlw\t1\n\tskipz\n", "\tclrf\t_x\n\tmovlw\t1\n\tskipz\n"},
        {"clrw, W used again", "\tclrw\n\tmovwf\t_x\n\tmovwf\t_y\n", ""},
        {"a label between", "\tmovlw\t0\nl3:\n\tmovwf\t_x\n\tmovf\t_y,w\n", ""},
        {"a core register", "\tmovlw\t0\n\tmovwf\tstatus\n\tmovf\t_y,w\n", ""},
        {"a symbol", "\tmovlw\tlow(_tab)\n\tmovwf\t_x\n\tmovf\t_y,w\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clearZeroStores(c.text), c.expect.empty() ? c.text : c.expect) << c.what;
}

TEST(ZeroMasks, AByteMaskedByZeroIsClearedInW) {
    const struct {
        const char *what;
        std::string text;
        bool folded;
    } cases[] = {
        {"a frame variable", "\tmovf\tf@w+1,w\n\tandlw\thigh(07h)\n\tmovwf\t_x\n", true},
        {"a mask that keeps bits", "\tmovf\tf@w+1,w\n\tandlw\thigh(0107h)\n\tmovwf\t_x\n", false},
        {"a static, maybe volatile", "\tmovf\t_g+1,w\n\tandlw\t0\n\tmovwf\t_x\n", false},
        {"after a skip", "\tskipz\n\tmovf\tf@a,w\n\tandlw\t0\n\tmovwf\t_x\n", false},
        {"after a skip and a label", "\tskipz\nl3:\n\tmovf\tf@a,w\n\tandlw\t0\n\tmovwf\t_x\n", false},
        {"a label on the mask", "\tmovf\tf@a,w\nl3:\n\tandlw\t0\n\tmovwf\t_x\n", false},
    };
    for (const auto &c : cases) {
        std::string expect = c.text;
        if (c.folded) {
            const size_t at = expect.find("\tmovf");
            const size_t end = expect.find("\tmovwf");
            expect.replace(at, end - at, "\tclrw\n");
        }
        EXPECT_EQ(clearZeroMasks(c.text, frame), expect) << c.what;
    }
}

// A value built in a temporary and copied into a routine's arguments is
// built there directly.
TEST(DeadTempStores, ArgumentsBuiltWhereTheyAreCopiedTo) {
    const ArgAreaTest args = [](const std::string &name) { return name == "?_g"; };
    const std::string build =
        "\tmovf\t_x,w\n\tmovwf\t(??_f+0)\n\tmovlw\t0\n\tbtfsc\t(??_f+0),7\n\tmovlw\t255\n\tmovwf\t(??_f+1)\n";
    const std::string copy = "\tmovf\t(??_f+0),w\n\tmovwf\t?_g\n\tmovf\t(??_f+1),w\n\tmovwf\t?_g+1\n";
    const std::string call = "\tmovlw\t3\n\tfcall\t_g\n\treturn\n";
    EXPECT_EQ(dropDeadTempStores(build + copy + call, "??_f", args),
              "\tmovf\t_x,w\n\tmovwf\t?_g\n\tmovlw\t0\n\tbtfsc\t?_g,7\n\tmovlw\t255\n\tmovwf\t?_g+1\n" + call);
    // Into another temporary byte.
    EXPECT_EQ(dropDeadTempStores("\tmovwf\t(??_f+0)\n\tlslf\t(??_f+0),f\n\tmovf\t(??_f+0),w\n\tmovwf\t(??_f+3)\n"
                                 "\tmovlw\t1\n\taddwf\t(??_f+3),w\n\treturn\n",
                                 "??_f", args),
              "\tmovwf\t(??_f+3)\n\tlslf\t(??_f+3),f\n\tmovlw\t1\n\taddwf\t(??_f+3),w\n\treturn\n");
    // W read after the copy: the argument is loaded in its place.
    EXPECT_EQ(dropDeadTempStores("\tmovwf\t(??_f+0)\n\tincf\t(??_f+0),f\n\tmovf\t(??_f+0),w\n\tmovwf\t?_g\n"
                                 "\taddwf\t_y,f\n\treturn\n",
                                 "??_f", args),
              "\tmovwf\t?_g\n\tincf\t?_g,f\n\tmovf\t?_g,w\n\taddwf\t_y,f\n\treturn\n");
    const struct {
        const char *what;
        std::string text;
    } kept[] = {
        {"an area the temporaries' bank may not reach", build + "\tmovf\t(??_f+0),w\n\tmovwf\t?_h\n" + call},
        {"the temporary read after the copy",
         "\tmovwf\t(??_f+0)\n\tmovf\t(??_f+0),w\n\tmovwf\t?_g\n\tmovf\t(??_f+0),w\n" + call},
        {"the argument byte used between",
         "\tmovwf\t(??_f+0)\n\tclrf\t(?_g+0)\n\tmovf\t(??_f+0),w\n\tmovwf\t?_g\n" + call},
        {"the argument byte written as a sum", "\tmovwf\t(??_f+0)\n\tclrf\t(?_g+1+1)\n\tmovf\t(??_f+0),w\n\tmovwf\t?_g+2\n" + call},
        {"a call between", "\tmovwf\t(??_f+0)\n\tfcall\t_h\n\tmovf\t(??_f+0),w\n\tmovwf\t?_g\n" + call},
        {"a label between", "\tmovwf\t(??_f+0)\nl4:\n\tmovf\t(??_f+0),w\n\tmovwf\t?_g\n" + call},
        {"the write may be skipped", "\tbtfsc\t_y,0\n\tmovwf\t(??_f+0)\n\tmovf\t(??_f+0),w\n\tmovwf\t?_g\n" + call},
    };
    for (const auto &c : kept) {
        // Only the store of a temporary no path reads may still go.
        const std::string out = dropDeadTempStores(c.text, "??_f", args);
        EXPECT_EQ(out.find("?_g"), c.text.find("?_g")) << c.what;
        EXPECT_NE(out.find("(??_f+0),w"), std::string::npos) << c.what;
    }
}

TEST(PageReselects, DroppedOnlyOnAStraightPathToTheReturn) {
    const std::string call = "\tfcall\t___bwmul\n\tpagesel\t$\n";
    const std::string copy = "\tmovf\t(?___bwmul+0),w\n\tmovwf\t_prod\nl7:\n\tbcf\tfsr,5\n";
    const struct {
        const char *what;
        std::string text;
        bool dropped;
    } cases[] = {
        {"copies and a label, then return", call + copy + "\treturn\n", true},
        {"Qel12 retlw", call + "\tmovwf\t_x\n\tretlw\t0\n", true},
        {"a goto reads the page", call + copy + "\tgoto\tl3\n", false},
        {"a skip may lead to a jump", call + "\tbtfsc\t_x,0\n\treturn\n\tgoto\tl3\n", false},
        {"another call", call + "\tfcall\t_g\n\treturn\n", false},
        {"a computed jump", call + "\taddwf\tpcl,f\n\treturn\n", false},
        {"PCLATH read", call + "\tmovf\tpclath,w\n\treturn\n", false},
        {"STATUS read (the Qel12 page bits)", call + "\tmovf\t3,w\n\treturn\n", false},
        {"an interrupt's return", call + "\tretfie\n", false},
        {"no call before", "\tmovlw\t1\n\tpagesel\t$\n\treturn\n", false},
        {"in-line assembly's own selection", call.substr(0, call.find('\n') + 1) + "\tpagesel\tfar\n\treturn\n", false},
        {"the end of the text", call + copy, false},
    };
    for (const auto &c : cases) {
        const std::string out = dropPageReselects(c.text);
        EXPECT_EQ(out.find("pagesel") == std::string::npos, c.dropped) << c.what << "\n" << out;
        std::string rest = c.text;
        if (c.dropped) rest.erase(rest.find("\tpagesel"), std::string("\tpagesel\t$\n").size());
        EXPECT_EQ(out, rest) << c.what;
    }
}

}  // namespace
