// The programs that the driver starts, in the order of its tool table. The
// index names a pass wherever the driver keeps something per pass (argument
// lists, option-set files).
#pragma once

#include <cstddef>

enum ToolIndex : int {
    TOOL_TAVLIN = 0,
    TOOL_PREXEL = 1,
    TOOL_TOV = 2,
    TOOL_GENMAR = 3,
    TOOL_VESSIK = 4,
    TOOL_BROLK = 5,
    TOOL_FENDREL = 6,
    TOOL_MOSKEL = 7,
    TOOL_DRAVIN = 8,
    TOOL_ZEMLOR = 9,
    TOOL_MORVID = 10,
    TOOL_KASVEL = 11,
    TOOL_COUNT = 12,
};

inline constexpr const char *tool_names[TOOL_COUNT] = {
    "tavlin", "prexel", "tov", "genmar", "vessik", "brolk", "fendrel", "moskel", "dravin", "zemlor", "morvid", "kasvel",
};
