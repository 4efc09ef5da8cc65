// Reloads of W that the function's text does not need. The code rules write
// each statement on its own, so a statement that begins by loading a
// variable into W does so even where the statement before has just stored W
// into that variable (a parameter stored from W at entry and read by the
// first statement, `x = ...; y = x;`). The finished text of a function is
// scanned once: a `movf x,w` is dropped where W is known to hold x, that is
// after `movwf x` or `movf x,w` on a path that no label joins, no jump or
// call leaves and nothing in between changes W or may change x, and where
// the Z flag that the load would set is not read before it is set again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of assembly text taken apart: a label it defines, or its
// mnemonic (lower case; empty when none) and operands (as written,
// trimmed); the comment left out.
struct AsmLine {
    std::string label;
    std::string op;
    std::vector<std::string> operands;
};
AsmLine parseAsmLine(std::string_view text);

// Where a variable of the function's frame lies: its area (the frame's
// psect) and first byte there.
struct FrameByte {
    const void *area = nullptr;
    uint32_t address = 0;
};

// `frameObject` gives the place of a name (without an offset) that is a
// non-volatile variable of the function's own frame: memory that only this
// function's instructions change and whose reads have no effect of their
// own; nullopt for any other name. Only such variables are tracked in W;
// besides them the text may write C objects of static storage (names that
// begin with '_' and hold no '@'), btemp and the core registers without
// ending what W is known to hold. Returns the text without the reloads it
// can drop.
std::string dropWReloads(const std::string &text,
                         const std::function<std::optional<FrameByte>(const std::string &)> &frameObject);

// Stores into the function's temporaries (the area named `tempArea`, "??_f")
// that no path reads before the byte is written again: `movwf (??_f+k)` is
// dropped where every path from it writes the byte before reading it (a
// path may return, or pass over a call: a callee's frame lies apart from
// its caller's; a jump the text does not show counts as a read). The text
// is left as it is when it uses the area's name in any other way than as
// the register of an instruction.
//
// With `argArea`, a value built in a temporary byte and copied into a
// routine's argument area (`movf (??_f+k),w; movwf ?_g+j`), or into another
// byte of the temporaries, is first built in the destination byte itself
// where the temporary is not read after the copy and nothing between its
// building and the copy uses the destination byte, calls or jumps.
// `argArea(name)` says whether `name` is the argument area of a routine the
// function calls that the bank selected for the temporaries reaches as well
// (common memory, or their bank).
using ArgAreaTest = std::function<bool(const std::string &name)>;
std::string dropDeadTempStores(const std::string &text, const std::string &tempArea,
                               const ArgAreaTest &argArea = nullptr);

// `movlw 0; movwf x` becomes `clrf x` where the next instruction sets W
// again without reading it and the Z flag the clear sets is not read before
// it is set again (x not a core register); `clrw; movwf x` becomes `clrf x`
// where W is set again (both leave Z set).
std::string clearZeroStores(const std::string &text);

// `pagesel $` after an `fcall` goes where the code that follows it on the
// straight path to the function's `return` (`retlw` on Qel12) neither
// jumps, calls, skips nor names the program counter or the page register:
// nothing reads the page bits before the return, and every caller selects
// its own page again after a call.
std::string dropPageReselects(const std::string &text);

// `movf x,w; andlw 0` (a byte of a value masked by a constant whose byte is
// zero) becomes `clrw`, which leaves W and Z as they were left, where x is
// a variable or temporary of the frame (`frameObject` as above: a read
// without an effect of its own).
std::string clearZeroMasks(const std::string &text,
                           const std::function<std::optional<FrameByte>(const std::string &)> &frameObject);
