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

}  // namespace
