#include "rulegen_ops.h"

#include "icode.h"

int rulegen_operator_code(std::string_view name) {
    if (name.empty()) return -1;
    int code = ic_op_lookup(name);
    if (code >= 0) return code;
    // Names outside the searched part of the table: the internal operators.
    for (int c = IC_OP_LAST_SEARCHED; c < OP_COUNT; ++c)
        if (name == ic_op_name(c)) return c;
    return -1;
}
