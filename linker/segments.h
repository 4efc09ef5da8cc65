// Segments and the linker's own symbols.
//
// Placed memory is recorded as segments: runs of load addresses of one
// space, class and delta, each opened by a psect. The selector of a segment
// comes from its first psect's XPSECT selector, from a -G expression, or
// from the load address divided by the psect's alignment. After placement
// every global psect gets the symbols __L<psect> (link address), __H<psect>
// (its end) and, when it loads elsewhere, __B<psect> (load address); every
// space that placement reached gets __S<space>, the end of its highest psect.
#pragma once

#include <cstdint>
#include <vector>

struct PsectRecord;

struct Segment {
    uint32_t size = 0;        // load units
    uint32_t load = 0;
    uint32_t link = 0;
    const char *name = "";    // the psect that opened it
    uint32_t selector = 0;
    const char *class_name = "";
    uint8_t space = 0;
    uint8_t delta = 1;
    uint32_t sequence = 0;
};

void segments_init();
std::vector<Segment> &segments();

// The space a psect is placed in: its placement space, else its class's.
unsigned placement_space_of(const PsectRecord *r);

// A new segment opened by a psect; the psect takes its selector.
Segment &segment_open(PsectRecord *r, uint32_t size, uint32_t load, uint32_t link);

// Records a psect placed by PlaceChain (state 2) as segment space and marks
// it done (state 3); its chained psects follow.
void make_segments(PsectRecord *r);

// The selector of segment n opened by a psect at a load and link address.
uint32_t seg_selector(unsigned n, const PsectRecord *r, uint32_t load, uint32_t link);

// The size checks after placement: boundary (497, the output object is no
// longer written) and limit (498).
void psect_size_checks(PsectRecord *r);

// __L, __H and __B of a global psect (of a class only where referenced).
void define_psect_symbols(PsectRecord *r);
// __S<space> for every entry of the space-top table.
void define_space_symbols();
// -R: a TEXT record without data carries the psect's size to the next link.
void write_size_record(const PsectRecord *r);
