// Memory classes and their free address ranges.
//
// A class is a named group of psects that may only be placed in the class's
// address ranges. The command line gives the ranges (-A), the class of a
// psect (-C), a class's delta (-D) and its boundary, alignment and limit
// (-S). Before placement every class range is gathered into one free list,
// the master list; ranges that end inside another range of the same space
// are marked TOP, and the areas that RESERVE and PSECTBOUND records claim are
// cut out. Placement then cuts every psect it places out of the master list;
// what is left is the unused memory of the map.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct PsectRecord;
struct LinkSymbol;

constexpr uint32_t RANGE_TOP = 1;   // placements in this range go from its top down

// One free range. Addresses and lengths are in delta units while delta mode
// is on, else in address units.
struct FreeRange {
    uint32_t link = 0;
    uint32_t length = 0;
    uint32_t extension = 0;   // addresses above the range, up to the top of its -A text
    uint32_t load = 0;
    PsectRecord *owner = nullptr;   // the class
    uint32_t flags = 0;
};

// A list of free ranges. Its order is the order placement tries them in:
// ranges in the order they were added, and the pieces that a cut leaves of
// a range in its place, the upper piece first (so the pieces of one added
// range keep the order of their addresses, highest first). The ranges of
// each class are kept in a tree in that order, which knows for each subtree
// the lowest start, the highest end and the largest room at each power-of-
// two alignment: placement finds the first range a psect may fit in, and a
// cut finds the ranges it meets, without a look at every gap. Changes made
// while a list records can be taken back to a mark (a chain that failed).
class RangeList {
public:
    // Where a range stands in the list: the range it was cut from was added
    // as the origin-th, and its pieces go from the highest load down.
    struct Key {
        uint32_t origin = 0;
        uint32_t load = 0;
    };

    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    // The ranges in list order (copies, and pointers for changes of flags).
    std::vector<FreeRange> ordered() const;
    std::vector<FreeRange *> ordered_refs();

    // The first range of class `owner` after `after` (from the first when
    // null) in list order whose room, from its link aligned up to `alignment`
    // (a power of two; any other counts as none), holds `units`: every range
    // a psect of that size and alignment fits in passes, others may too.
    // Null when there is none; `key` tells where the range found stands.
    const FreeRange *first_room(const PsectRecord *owner, uint64_t units, uint32_t alignment, const Key *after,
                                Key &key) const;
    // The largest room of the ranges of a class from their links aligned up
    // to `alignment` (as first_room counts it; at most 0xFFFFFFFF); false
    // when the list has no range of the class.
    bool room_of(const PsectRecord *owner, uint32_t alignment, uint32_t &room) const;
    // The largest length, and the largest room (length and extension), of
    // the ranges of a class; false when the list has no range of it.
    bool largest_of(const PsectRecord *owner, uint32_t &length, uint64_t &room) const;
    // The sum of the rooms (length and extension) of the ranges of a class
    // that have a length: no set of psects of the class, placed one after
    // another in the class's ranges, each cut out of the list, takes more.
    uint64_t total_room(const PsectRecord *owner) const;
    // The highest end (load, length and extension) of the ranges of a class.
    uint64_t highest_end(const PsectRecord *owner) const;

    // Recording: changes made from here on can be taken back.
    size_t record();
    void rollback(size_t mark);
    // Ends recording; the changes stay.
    void stop_recording();

    friend void add_range(RangeList &, PsectRecord *, uint32_t, uint32_t, uint32_t, uint32_t, bool);
    friend void sub_range(RangeList &, uint32_t, uint32_t, unsigned);

private:
    static constexpr int kLevels = 16;   // alignments 1 to 2^15 have their own room
    struct Node {
        FreeRange r;
        uint32_t origin = 0;
        uint32_t prio = 0;
        int left = -1, right = -1;
        bool live = true;
        // Of the subtree:
        uint32_t min_load = 0;
        uint64_t max_end = 0;
        uint32_t max_length = 0;
        uint64_t sum_room = 0;
        uint32_t room[kLevels] = {};
    };
    struct Undo {
        int node;
        bool inserted;
        FreeRange old;
    };

    bool before(int a, int b) const;
    void pull(int x);
    void split(int t, int x, int &l, int &r);   // l: nodes before x
    int merge(int a, int b);
    int insert(int t, int x);
    int erase(int t, int x);
    int &root_of(const PsectRecord *owner);
    int root_of(const PsectRecord *owner) const;
    static int level_of(uint32_t alignment);
    int find(int t, int level, uint64_t units, const Key *after) const;
    // The ranges of the subtree with length that meet [g, m) or have g in
    // their extension.
    void collect(int t, uint64_t g, uint64_t m, std::vector<int> &out) const;
    void change(int x, const FreeRange &now);
    void add_node(const FreeRange &r, uint32_t origin);
    void inorder(int t, std::vector<int> &out) const;

    std::vector<Node> nodes_;
    std::vector<std::pair<const PsectRecord *, int>> roots_;   // one tree per class, in order of appearance
    std::unordered_map<const PsectRecord *, size_t> root_at_;   // the place of each class in roots_
    std::vector<Undo> log_;
    bool recording_ = false;
    size_t live_ = 0;
    uint32_t next_origin_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
};

// Back to the state of a fresh link.
void classes_init();

// The class options, applied after the options are read (before pass 0).
void class_range_option(const std::string &text);   // -A<class>=<ranges>
void class_delta_option(const std::string &text);   // -D<class>=<delta>
void class_bounds_option(const std::string &text);  // -S<class>=[boundary][,[alignment][,limit]]

// The classes that received ranges, in the order of their first -A option.
const std::vector<LinkSymbol *> &class_list();

// Delta mode: on after any -D class option; range operations then count in
// the delta units of each range's class.
bool delta_mode();
// A record's delta, 1 when none is set.
uint32_t delta_of(const PsectRecord *r);

// Appends a range to a list: the duplicate test (unless no_check), the
// SPACELIM clip of the owner's space, the owner's range total.
void add_range(RangeList &list, PsectRecord *owner, uint32_t link, uint32_t length, uint32_t extension,
               uint32_t load, bool no_check);
// Removes the load interval [low, high) of a space from every range of the
// list (emptied ranges stay with length 0); a range the interval lies inside
// leaves two pieces, the upper one cut like a range added (SPACELIM clip,
// range total).
void sub_range(RangeList &list, uint32_t low, uint32_t high, unsigned space);
// The load address of a link address of a space, by the master list as it
// was when it had been built (unchanged when no range holds the address).
uint32_t map_link_to_load(uint32_t address, unsigned space);

// Builds the master list: every class range, the TOP marks, the RESERVE
// areas removed.
void build_master_list();
RangeList &master_list();

// The space-top table: the highest end placed in each space (at most 16
// spaces; message 525 for a 17th).
struct SpaceTop {
    unsigned space;
    uint32_t end;
};
void space_top_raise(unsigned space, uint32_t end);
std::vector<SpaceTop> &space_tops();
