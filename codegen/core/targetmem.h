// The target memory model: the processor description (-P), banks and the
// banked and linear address mappings, and the target's set-up of a RAM region
// (bank, cost, qualifiers, common memory with the btemp area, SFR and linear
// memory flags).
#pragma once

#include <cstdint>
#include <string>

struct TargetModel {
    // Processor description.
    std::string chipName;
    int family = 0;             // 1 Qel12, 2 Qel14, 3 Qel14E
    uint32_t romSize = 0;       // program words
    uint32_t bankCount = 0;
    uint32_t hwStackDepth = 0;
    uint32_t sixth = 0;         // not read by the code generator
    uint32_t stackJumpReturns = 0;
    uint8_t btempNeedsBank0 = 0;
    // Set up by the regions.
    uint32_t btempAddr = 0;
    unsigned btempSize = 0;
    uint32_t largestBankSize = 0;
    int topBank = -1;           // bank of topBankRegion, -1 when none
    std::string topBankRegion;
};
TargetModel &targetmodel();
void targetmodel_reset();

// Option -P: "KORRINP<chip>,family,rom,banks,stack,sixth,jumpreturns,btempbank0".
// A text without the prefix is ignored; a missing field reports message 609.
void parseProcessorSpec(const char *text);

// Banks: -4 for a family without banks.
int addressBank(uint32_t address, bool bitAddress);
uint32_t bankBase(int bank);
// Qel14E linear memory.
uint32_t bankedToLinear(uint32_t banked);
uint32_t linearToBanked(uint32_t linear);

// Class tests for the memory map's classes (space numbers: 0 program, 1 data, 2 EEPROM).
bool isDataRegion(const char *className, int space);
bool isBankRegion(const char *className, int space);

// Region flags and qualifier bits.
constexpr unsigned kRegionStack = 1, kRegionBit = 2, kRegionSfr = 4, kRegionSplit = 8, kRegionLinear = 0x10;
constexpr uint32_t kQualNear = 0x8, kQualBank0 = 0x200, kQualBank1 = 0x400, kQualBank2 = 0x800,
                   kQualBank3 = 0x1000, kQualConst = 0x80000;

// The target's part of a region's set-up: what a region of the memory map
// gets from its class. The region's owner copies the results into its record.
struct TargetRegion {
    std::string name;          // the class name (the region's name)
    int space = 1;
    uint32_t start = 0, size = 0;
    unsigned bitsPerUnit = 8;
    // Results.
    int bank = -3;
    int cost = 0;
    uint32_t qualifiers = 0;
    unsigned flags = 0;
    bool hasStackPsect = true;
    bool eeprom = false;       // descriptors get kind bit 0x2000
    bool linear = false;       // descriptors get kind bit 0x4000
    bool enclosedByData = false;
};
// False when the region is dropped (data classes named ABS... or RAM...).
bool setupTargetRegion(TargetRegion &r);
