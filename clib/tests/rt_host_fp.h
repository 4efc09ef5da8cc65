// The run-time float routines of the C library, built for the host.
#pragma once
#include <cstdint>

namespace rthost {
struct FloatForm {
    uint32_t (*add)(uint32_t, uint32_t);
    uint32_t (*sub)(uint32_t, uint32_t);
    uint32_t (*mul)(uint32_t, uint32_t);
    uint32_t (*div)(uint32_t, uint32_t);
    unsigned char (*ge)(uint32_t, uint32_t);
    unsigned char (*eq)(uint32_t, uint32_t);
    uint32_t (*from_long)(int32_t);
    uint32_t (*from_ulong)(uint32_t);
    uint32_t (*from_schar)(signed char);
    int32_t (*to_long)(uint32_t);
    uint32_t (*to_ulong)(uint32_t);
    int16_t (*to_int)(uint32_t);
};
extern const FloatForm f24;  // the 24-bit form
extern const FloatForm f32;  // the 32-bit form
}  // namespace rthost
