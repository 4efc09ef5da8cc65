#include "targetmem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "alert.h"
#include "asmwriter.h"
#include "regmodel.h"

namespace {
constexpr unsigned kMsgSpecField = 609;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
}  // namespace

TargetModel &targetmodel() {
    static TargetModel m;
    return m;
}

void targetmodel_reset() { targetmodel() = TargetModel{}; }

void parseProcessorSpec(const char *text) {
    if (!text || !startsWith(text, "KORRINP")) return;
    std::vector<std::string> fields;
    std::string_view s(text);
    while (true) {
        size_t comma = s.find(',');
        fields.emplace_back(s.substr(0, comma));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    TargetModel &m = targetmodel();
    m.chipName = fields[0].substr(7);
    uint32_t *numbers[] = {nullptr, &m.romSize, &m.bankCount, &m.hwStackDepth, &m.sixth, &m.stackJumpReturns};
    for (size_t i = 1; i <= 7; ++i) {
        if (i >= fields.size()) {
            alert_report(kMsgSpecField, text);
            break;
        }
        int v = std::atoi(fields[i].c_str());
        if (i == 1) m.family = v;
        else if (i == 7) m.btempNeedsBank0 = static_cast<uint8_t>(v & 0xff);
        else *numbers[i - 1] = static_cast<uint32_t>(v);
    }
}

int addressBank(uint32_t address, bool bitAddress) {
    switch (targetmodel().family) {
    case kQel12: return static_cast<int>(address >> (bitAddress ? 8 : 5));
    case kQel14:
    case kQel14E: return static_cast<int>(address >> (bitAddress ? 10 : 7));
    default: return -4;
    }
}

uint32_t bankBase(int bank) {
    if (bank < 0) return 0;
    return static_cast<uint32_t>(bank) * (targetmodel().family == kQel12 ? 32 : 128);
}

uint32_t bankedToLinear(uint32_t a) { return (a >> 7) * 80 + (a & 0x7F) + 0x1FE0; }

uint32_t linearToBanked(uint32_t linear) {
    uint32_t d = linear - 0x2000;
    return (d / 80) * 128 + d % 80 + 0x20;
}

bool isDataRegion(const char *className, int space) {
    if (std::strcmp(className, "RAM") == 0) return false;
    return space == 1 || space == 2;
}

bool isBankRegion(const char *className, int space) {
    std::string_view n(className);
    if (startsWith(n, "ABS") || n == "RAM" || startsWith(n, "BIGRAM")) return false;
    return space == 1;
}

bool setupTargetRegion(TargetRegion &r) {
    TargetModel &m = targetmodel();
    std::string_view name(r.name);
    // The bank: the first run of digits of the name.
    r.bank = -3;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(name[i]))) {
            r.bank = std::atoi(r.name.c_str() + i);
            break;
        }
    if (r.space == 2) {
        r.hasStackPsect = false;
        r.eeprom = true;
    }
    if (startsWith(name, "SFR")) {
        r.flags |= kRegionSfr;
        r.hasStackPsect = false;
        r.enclosedByData = true;
    }
    if (r.bitsPerUnit == 1) {
        r.hasStackPsect = false;
        r.flags |= kRegionBit;
    }
    if (startsWith(name, "BIGRAM")) {
        r.flags |= kRegionLinear;
        r.hasStackPsect = false;
        r.linear = true;
        r.enclosedByData = true;
    }
    if (r.space == 1) {
        if (startsWith(name, "ABS") || startsWith(name, "RAM")) return false;
        if (name == "COMMON") {
            r.cost = 0;
            r.bank = -1;
            r.qualifiers = kQualNear;
            RegModel &regs = regmodel();
            if (regs.reservedBtempRegs) set_free(regs.reservedBtempRegs);
            regs.reservedBtempRegs = regset_new();
            if (m.family == kQel12) {
                m.btempSize = r.size < 8 ? r.size : 8;
                r.size -= m.btempSize;
                if (r.size <= 3) r.cost = 500;
                m.btempAddr = r.start + r.size;
                asmwriter().usesBtemp = true;
                for (unsigned k = m.btempSize; k < 8; ++k) set_add(regs.reservedBtempRegs, 8 + k);
            } else {
                m.btempSize = 2;
                r.size = r.size >= 2 ? r.size - 2 : 0;
                m.btempAddr = r.start + r.size;
                // The start-up's initialise loop keeps its end address in the
                // byte below btemp on Qel14: no object may live there.
                if (m.family == kQel14 && r.size) --r.size;
                asmwriter().usesBtemp = true;
                set_add(regs.reservedBtempRegs, 8);
                for (unsigned k = 2; k < 8; ++k) set_add(regs.reservedBtempRegs, 8 + k);
            }
        } else if (m.family != kQel14E && r.bank == 2) {
            r.cost = 5;
            r.qualifiers = kQualBank2;
        } else {
            r.cost = r.bank + 1;
            static const uint32_t bankQual[4] = {kQualBank0, kQualBank1, kQualBank2, kQualBank3};
            r.qualifiers = (r.bank >= 0 && r.bank < 4) ? bankQual[r.bank] : 0;
        }
    }
    if (r.size && r.bank >= 0 && !(r.flags & kRegionSfr)) {
        if (r.size > m.largestBankSize) m.largestBankSize = r.size;
        if (r.bank > m.topBank) {
            m.topBank = r.bank;
            m.topBankRegion = r.name;
        }
    }
    if (r.space == 0) r.qualifiers |= kQualConst;
    return true;
}
