// Helpers of the range-list tests: lists as plain pairs, and a bitset model
// of the addresses a list holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "alloc.h"
#include "lists.h"

namespace listtest {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
using Bits = std::vector<bool>;

inline Pairs pairs(const MemRange *list) {
    Pairs out;
    for (; list; list = list->next) out.emplace_back(list->lo, list->hi);
    return out;
}

// A list linked by hand from sorted, disjoint pairs (no code under test).
inline MemRange *build(const Pairs &ps) {
    MemRange *head = nullptr;
    MemRange **tail = &head;
    for (auto [lo, hi] : ps) {
        MemRange *r = alloc_new<MemRange>();
        r->lo = lo;
        r->hi = hi;
        *tail = r;
        tail = &r->next;
    }
    return head;
}

inline Bits covered(const MemRange *list, size_t n) {
    Bits b(n, false);
    for (; list; list = list->next)
        for (uint64_t a = list->lo; a <= list->hi && a < n; ++a) b[a] = true;
    return b;
}

// Maximal runs of set bits within [lo, hi].
inline Pairs runs_within(const Bits &b, uint32_t lo, uint32_t hi) {
    Pairs out;
    for (uint32_t a = lo; a <= hi && a < b.size();) {
        if (!b[a]) {
            ++a;
            continue;
        }
        uint32_t e = a;
        while (e + 1 <= hi && e + 1 < b.size() && b[e + 1]) ++e;
        out.emplace_back(a, e);
        a = e + 1;
    }
    return out;
}

inline Pairs runs(const Bits &b) { return b.empty() ? Pairs{} : runs_within(b, 0, uint32_t(b.size() - 1)); }

// Per range of `outer`, the maximal runs of `b` inside it: the exact shape of
// a subtraction, which never joins ranges of its first list.
inline Pairs runs_per_range(const Pairs &outer, const Bits &b) {
    Pairs out;
    for (auto [lo, hi] : outer) {
        Pairs part = runs_within(b, lo, hi);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

inline bool sorted_disjoint(const Pairs &ps) {
    for (size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].first > ps[i].second) return false;
        if (i > 0 && ps[i].first <= ps[i - 1].second) return false;
    }
    return true;
}

// The message numbers in a text of standard error, in order.
inline std::vector<unsigned> numbers_in(const std::string &err) {
    std::vector<unsigned> numbers;
    const std::regex number(R"(\((\d+)\))");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back(unsigned(std::stoul((*it)[1])));
    return numbers;
}

}  // namespace listtest
