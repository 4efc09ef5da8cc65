#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "matrix.h"
#include "md5.h"
#include "vecvalues.h"

namespace {
using qeltest::take_ints;
}  // namespace

TEST(Matrix, SetGetAndTuplesOfEqualSum) {
    Matrix *t = matrix_new(2);
    EXPECT_EQ(matrix_get(t, 1, 2), 0u);
    EXPECT_EQ(matrix_set(t, 5, 1, 2), 0u);
    EXPECT_EQ(matrix_set(t, 7, 1, 2), 5u);
    EXPECT_EQ(matrix_get(t, 1, 2), 7u);
    EXPECT_EQ(matrix_get(t, 2, 1), 0u);  // same index sum, another tuple
    EXPECT_EQ(matrix_set(t, 0, 1, 2), 7u);
    EXPECT_EQ(matrix_set(t, 9, 1, 2), 0u);  // the cell stayed, holding 0
    EXPECT_EQ(skiplist_count(t->cells), 1u);
    matrix_clear(t);
    EXPECT_EQ(matrix_get(t, 1, 2), 0u);
    EXPECT_EQ(matrix_set(t, 3, 1, 2), 0u);
    matrix_free(t);
}

TEST(Matrix, ValuesComeByIndexSumThenLastIndex) {
    Matrix *t = matrix_new(2);
    matrix_set(t, 103, 0, 3);
    matrix_set(t, 111, 1, 1);
    matrix_set(t, 120, 2, 0);
    EXPECT_EQ(take_ints(matrix_values(t)), (std::vector<uintptr_t>{120, 111, 103}));
    matrix_free(t);

    // Three dimensions, equal sums and last indices: the middle one decides.
    t = matrix_new(3);
    matrix_set(t, 1, 2, 0, 1);
    matrix_set(t, 2, 1, 1, 1);
    matrix_set(t, 3, 0, 0, 0);
    EXPECT_EQ(take_ints(matrix_values(t)), (std::vector<uintptr_t>{3, 1, 2}));
    matrix_free(t);
}

// Random tuples of up to five dimensions, negative and extreme indices
// included, against std::map.
TEST(Matrix, RandomTuplesMatchAMap) {
    std::mt19937 rng(77);
    const int32_t picks[] = {0, 1, -1, 2, 7, -7, INT32_MAX, INT32_MIN, 1000};
    for (unsigned n = 1; n <= 5; ++n) {
        Matrix *t = matrix_new(n);
        std::map<std::vector<int32_t>, uintptr_t> ref;
        for (int step = 0; step < 3000; ++step) {
            std::vector<int32_t> idx(n);
            for (auto &i : idx) i = picks[rng() % std::size(picks)];
            if (rng() % 2) {
                uintptr_t v = rng();
                auto it = ref.find(idx);
                uintptr_t old = it == ref.end() ? 0 : it->second;
                ASSERT_EQ(matrix_set_at(t, v, idx), old);
                ref[idx] = v;
            } else {
                auto it = ref.find(idx);
                ASSERT_EQ(matrix_get_at(t, idx), it == ref.end() ? 0 : it->second);
            }
        }
        ASSERT_EQ(skiplist_count(t->cells), ref.size());
        matrix_free(t);
    }
}

TEST(Md5, KnownDigests) {
    struct Case {
        std::string text, digest;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case &c : cases) {
        uint8_t d[16];
        md5_digest(c.text.data(), c.text.size(), d);
        EXPECT_EQ(md5_hex(d), c.digest) << c.text;
        // The same text fed in pieces that cut across the 64-byte blocks.
        Md5Context ctx;
        md5_init(&ctx);
        for (size_t at = 0; at < c.text.size(); at += 7) md5_update(&ctx, c.text.data() + at, std::min<size_t>(7, c.text.size() - at));
        uint8_t e[16];
        md5_final(&ctx, e);
        EXPECT_EQ(md5_hex(e), c.digest) << c.text;
    }
    uint8_t d[16];
    md5_digest("abc", 3, d);
    // 0x90 0x01 ... as half-bytes 9 0 0 1 ...
    EXPECT_EQ(md5_letters(d).substr(0, 4), "JAAB");
    EXPECT_EQ(md5_letters(d).size(), 32u);
}
