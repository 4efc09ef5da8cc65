// Execution of the three Qel instruction sets.
#include <algorithm>
#include <cstdio>

#include "sim.h"

namespace qelsim {

namespace {

constexpr uint8_t kStatusC = 0x01, kStatusPD = 0x08, kStatusTO = 0x10;
constexpr uint8_t kGie = 0x80;
constexpr uint16_t kFactoryCalibration = 0x80;

uint32_t next_pow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

int32_t sign_extend(uint32_t v, unsigned bits) {
    const uint32_t m = 1u << (bits - 1);
    return static_cast<int32_t>((v ^ m) - m);
}

}  // namespace

uint32_t family_stack_depth(Family f) { return f == Family::Qel12 ? 2 : f == Family::Qel14 ? 8 : 16; }
uint32_t family_bank_size(Family f) { return f == Family::Qel12 ? 32 : 128; }
EepromRegisters eeprom_registers(Family f) {
    switch (f) {
    case Family::Qel12: return {0x0A, -1, 0x09, -1, 0x08, -1};
    case Family::Qel14: return {0x0D, -1, 0x0C, -1, 0x0E, 0x0F};
    case Family::Qel14E: return {0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
    }
    return {-1, -1, -1, -1, -1, -1};
}

const char *family_name(Family f) { return f == Family::Qel12 ? "QEL12" : f == Family::Qel14 ? "QEL14" : "QEL14E"; }

ChipModel make_chip(Family f, uint32_t rom_words, uint32_t banks) {
    ChipModel c;
    c.name = family_name(f);
    c.family = f;
    c.rom_words = rom_words;
    c.banks = banks;
    c.stack_depth = family_stack_depth(f);
    const uint32_t size = family_bank_size(f);
    for (uint32_t b = 0; b < banks; ++b) {
        if (f == Family::Qel12)
            c.ram.push_back({b == 0 ? 0x08u : b * size + 0x10, b * size + 0x1F});
        else
            c.ram.push_back({b * size + 0x20, b * size + (b == 0 || f == Family::Qel14 ? 0x7F : 0x6F)});
    }
    if (f == Family::Qel14E) c.common = AddrRange{0x70, 0x7F};
    return c;
}

const char *stop_name(Stop s) {
    switch (s) {
    case Stop::None: return "running";
    case Stop::Breakpoint: return "breakpoint";
    case Stop::CycleLimit: return "cycle limit reached";
    case Stop::SelfLoop: return "idle loop";
    case Stop::Sleep: return "sleep";
    case Stop::BadRead: return "read of unimplemented data memory";
    case Stop::BadWrite: return "write to unimplemented or read-only data memory";
    case Stop::BadFetch: return "program counter outside program memory";
    case Stop::Unprogrammed: return "execution of an unprogrammed program word";
    case Stop::BadInstruction: return "undefined instruction word";
    case Stop::BadEeprom: return "data EEPROM access out of sequence";
    case Stop::StackOverflow: return "return stack overflow";
    case Stop::StackUnderflow: return "return stack underflow";
    }
    return "?";
}

Machine::Machine(ChipModel chip)
    : chip_(std::move(chip)),
      bank_size_(family_bank_size(chip_.family)),
      pc_mask_(next_pow2(std::max<uint32_t>(chip_.rom_words, 1)) - 1),
      program_(chip_.rom_words, -1),
      ram_(chip_.banks * bank_size_ + 0u, 0),
      implemented_(chip_.banks * bank_size_ + 0u, false),
      eeprom_(chip_.eeprom_size, 0xFF) {
    if (chip_.stack_depth == 0) chip_.stack_depth = family_stack_depth(chip_.family);
    auto mark = [this](uint32_t lo, uint32_t hi) {
        for (uint32_t a = lo; a <= hi && a < implemented_.size(); ++a) implemented_[a] = true;
    };
    for (const AddrRange &r : chip_.ram) mark(r.low, r.high);
    if (chip_.common) mark(chip_.common->low, chip_.common->high);
    if (chip_.family == Family::Qel14E) mark(0x70, 0x7F);
    if (chip_.osccal) mark(chip_.osccal, chip_.osccal);
    // The chip header's other registers: those without behaviour of their
    // own become plain bytes (a name the core or the EEPROM already answers
    // for, or general-purpose RAM, keeps that).
    sfr_slot_.assign(implemented_.size(), -1);
    for (const NamedRegister &r : chip_.registers) {
        const uint32_t a = r.address;
        if (a >= implemented_.size() || implemented_[a] || core_at(a % bank_size_) != NOCORE || eeprom_reg_at(a) ||
            sfr_slot_[a] >= 0)
            continue;
        int16_t slot = -1;
        if (r.name.size() == 5 && r.name.rfind("TRIS", 0) == 0 && r.name[4] >= 'A' && r.name[4] <= 'C')
            slot = static_cast<int16_t>(r.name[4] - 'A');
        else if (r.name == "OPTION_REG")
            slot = 3;
        else {
            slot = static_cast<int16_t>(4 + sfr_.size());
            sfr_.push_back(0);
        }
        sfr_slot_[a] = slot;
    }
    reset();
}

uint8_t *Machine::sfr_byte(uint32_t slot) {
    if (slot < 3) return &tris_[slot];
    if (slot == 3) return &option_;
    return &sfr_.at(slot - 4);
}

uint8_t Machine::sfr_value(uint32_t slot) const {
    if (slot < 3) return tris_[slot];
    if (slot == 3) return option_;
    return sfr_.at(slot - 4);
}

bool Machine::load(const Image &image, std::string &error) {
    if (image.words.empty() || image.words[0] < 0) {
        error = "the image has no reset vector: program word 0, where execution begins, is not programmed";
        return false;
    }
    program_.assign(chip_.rom_words, -1);
    for (size_t i = 0; i < image.words.size() && i < program_.size(); ++i) program_[i] = image.words[i];
    // The EEPROM holds what the image gives it; the rest is erased.
    eeprom_.assign(chip_.eeprom_size, 0xFF);
    for (const auto &[address, word] : image.extra)
        if (address >= chip_.eeprom_image && address - chip_.eeprom_image < eeprom_.size())
            eeprom_[address - chip_.eeprom_image] = static_cast<uint8_t>(word);
    // The oscillator calibration word comes programmed from the factory: the
    // last word holds movlw (Qel12) or, on a Qel14 chip with a calibration
    // register, retlw of the value. An image leaves it out unless it sets
    // its own value.
    const uint32_t last = chip_.rom_words - 1;
    if (program_[last] < 0) {
        if (chip_.family == Family::Qel12)
            program_[last] = 0xC00 | kFactoryCalibration;
        else if (chip_.family == Family::Qel14 && chip_.osccal)
            program_[last] = 0x3400 | kFactoryCalibration;
    }
    // The watchdog runs when the image's first configuration word leaves it on.
    const auto config = image.extra.find(chip_.config_address);
    watchdog_on_ = chip_.watchdog_off != 0 && config != image.extra.end() && (config->second & chip_.watchdog_off) != 0;
    reset();
    return true;
}

void Machine::poke_program(uint32_t address, const std::vector<uint16_t> &words) {
    for (uint16_t w : words) {
        if (address < program_.size()) program_[address] = w;
        ++address;
    }
}

uint8_t Machine::initial_fill(uint32_t address) const { return static_cast<uint8_t>(address * 37u + 0x5Bu); }

void Machine::reset() {
    for (uint32_t a = 0; a < ram_.size(); ++a) ram_[a] = initial_fill(a);
    reset_registers();
    cycles_ = 0;
    interrupts_taken_ = 0;
    max_stack_ = 0;
    watchdog_cleared_ = 0;
    watchdog_resets_ = 0;
}

// A reset by the watchdog: data memory keeps its contents, STATUS says why.
void Machine::watchdog_reset() {
    reset_registers();
    status_ = kStatusPD;
    watchdog_cleared_ = cycles_;
    ++watchdog_resets_;
}

void Machine::reset_registers() {
    w_ = 0;
    status_ = kStatusTO | kStatusPD;
    fsr_ = 0;
    fsr0_ = fsr1_ = 0;
    bsr_ = 0;
    pclath_ = 0;
    intcon_ = 0;
    option_ = 0xFF;
    tris_.fill(0xFF);
    std::fill(sfr_.begin(), sfr_.end(), 0);
    // A reset ends a write in progress without storing it and says so in
    // WRERR; the EEPROM keeps its contents.
    ee_con_ = ee_busy_ ? 0x08 : 0;
    ee_adr_ = ee_data_ = 0;
    ee_unlock_ = 0;
    ee_busy_ = false;
    ee_fault_ = nullptr;
    stack_.clear();
    pending_ = false;
    changes_ = 0;
    last_jump_target_ = -1;
    stop_ = Stop::None;
    pc_ = 0;
    if (chip_.family == Family::Qel12) {
        // Execution begins at the calibration movlw in the last word and
        // wraps to word 0.
        const uint32_t last = chip_.rom_words - 1;
        if (chip_.rom_words && program_[last] >= 0) pc_ = last;
    }
}

void Machine::interrupt_at(uint64_t cycle) {
    // Kept latest first, so that the next one due is at the back: inserted
    // in place rather than sorted again (thousands of them are common).
    triggers_.insert(std::upper_bound(triggers_.begin(), triggers_.end(), cycle, std::greater<>()), cycle);
}

// ---------------------------------------------------------------- data memory

Machine::Core Machine::core_at(uint32_t offset) const {
    switch (chip_.family) {
    case Family::Qel12:
        switch (offset) {
        case 0: return INDF;
        case 2: return PCL;
        case 3: return STATUS;
        case 4: return FSR;
        default: return NOCORE;
        }
    case Family::Qel14:
        switch (offset) {
        case 0: return INDF;
        case 2: return PCL;
        case 3: return STATUS;
        case 4: return FSR;
        case 0x0A: return PCLATH;
        case 0x0B: return INTCON;
        default: return NOCORE;
        }
    case Family::Qel14E: {
        static constexpr Core kE[] = {INDF0, INDF1, PCL, STATUS, FSR0L, FSR0H, FSR1L, FSR1H, BSR, WREG, PCLATH, INTCON};
        return offset < 12 ? kE[offset] : NOCORE;
    }
    }
    return NOCORE;
}

Machine::Loc Machine::locate(uint32_t address) const {
    uint32_t bank = address / bank_size_;
    const uint32_t offset = address % bank_size_;
    if (chip_.family == Family::Qel12) {
        bank &= next_pow2(chip_.banks) - 1;
        if (offset < 0x10) {
            bank = 0;
            if (Core c = core_at(offset); c != NOCORE) return {Loc::Reg, c};
        }
    } else {
        if (Core c = core_at(offset); c != NOCORE) return {Loc::Reg, c};
        const uint32_t common_low = chip_.common ? chip_.common->low % bank_size_ : bank_size_;
        const uint32_t common_high = chip_.common ? chip_.common->high % bank_size_ : 0;
        if (chip_.family == Family::Qel14E && offset >= 0x70)
            bank = 0;
        else if (offset >= common_low && offset <= common_high)
            bank = chip_.common->low / bank_size_;
        else if (bank < 32 && chip_.mirror_of[bank] >= 0)
            bank = static_cast<uint32_t>(chip_.mirror_of[bank]);
    }
    const uint32_t a = bank * bank_size_ + offset;
    if (a < implemented_.size() && implemented_[a]) return {Loc::Ram, a};
    if (const auto r = eeprom_reg_at(a)) return {Loc::Eeprom, *r};
    if (a < sfr_slot_.size() && sfr_slot_[a] >= 0) return {Loc::Sfr, static_cast<uint32_t>(sfr_slot_[a])};
    return {};
}

// ---------------------------------------------------------------- data EEPROM

std::optional<Machine::EeReg> Machine::eeprom_reg_at(uint32_t address) const {
    if (chip_.eeprom_size == 0) return std::nullopt;
    const EepromRegisters r = eeprom_registers(chip_.family);
    // Qel12: the registers lie below offset 0x10, which every bank shares.
    const uint32_t base = chip_.family == Family::Qel12 ? 0 : chip_.eeprom_bank * bank_size_;
    if (address < base) return std::nullopt;
    const int32_t offset = static_cast<int32_t>(address - base);
    const std::pair<int16_t, EeReg> regs[] = {{r.address, EEADR},     {r.address_high, EEADRH}, {r.data, EEDATA},
                                              {r.data_high, EEDATH},  {r.control, EECON},       {r.unlock, EECON2}};
    for (const auto &[at, reg] : regs)
        if (at >= 0 && at == offset) return reg;
    return std::nullopt;
}

uint8_t Machine::eeprom_reg_value(EeReg r) const {
    switch (r) {
    case EEADR: return static_cast<uint8_t>(ee_adr_);
    case EEADRH: return static_cast<uint8_t>(ee_adr_ >> 8);
    case EEDATA: return static_cast<uint8_t>(ee_data_);
    case EEDATH: return static_cast<uint8_t>(ee_data_ >> 8);
    case EECON: return static_cast<uint8_t>(ee_con_ | (ee_busy_ ? 0x02 : 0));
    case EECON2: return 0;
    }
    return 0;
}

uint8_t Machine::eeprom_read_reg(EeReg r) { return eeprom_reg_value(r); }

void Machine::eeprom_write_reg(EeReg r, uint8_t v) {
    ++changes_;
    switch (r) {
    case EEADR: ee_adr_ = static_cast<uint16_t>((ee_adr_ & 0xFF00) | v); return;
    case EEADRH: ee_adr_ = static_cast<uint16_t>((ee_adr_ & 0x00FF) | (v << 8)); return;
    case EEDATA: ee_data_ = static_cast<uint16_t>((ee_data_ & 0xFF00) | v); return;
    case EEDATH: ee_data_ = static_cast<uint16_t>((ee_data_ & 0x00FF) | (v << 8)); return;
    case EECON2:
        ee_unlock_ = v == 0x55 ? 1 : (v == 0xAA && ee_unlock_ == 1) ? 2 : 0;
        return;
    case EECON: break;
    }
    const bool unlocked = chip_.family == Family::Qel12 ? (ee_con_ & 0x04) != 0 : ee_unlock_ == 2;
    ee_unlock_ = 0;
    const uint32_t address = ee_adr_ % chip_.eeprom_size;
    if (v & 0x01) {  // RD
        if (ee_busy_) {
            ee_fault_ = "read while a write is in progress";
            fault(Stop::BadEeprom, address);
            return;
        }
        ee_data_ = static_cast<uint16_t>((ee_data_ & 0xFF00) | eeprom_[address]);
    }
    // WR starts a write; written as 1 while a write runs (a read-modify-write
    // of the register) it changes nothing, and software cannot clear it.
    if ((v & 0x02) && !ee_busy_) {
        if (!(v & 0x04) || !unlocked) {
            ee_fault_ = chip_.family == Family::Qel12 ? "write started without WREN set beforehand"
                                                      : "write started without WREN and the 0x55, 0xAA sequence";
            fault(Stop::BadEeprom, address);
            return;
        }
        ee_busy_ = true;
        ee_write_address_ = address;
        ee_write_value_ = static_cast<uint8_t>(ee_data_);
        ee_done_at_ = cycles_ + chip_.eeprom_write_cycles;
    } else if ((v & 0x02) && unlocked && chip_.family != Family::Qel12) {
        ee_fault_ = "write started while another is in progress";
        fault(Stop::BadEeprom, address);
        return;
    }
    ee_con_ = v & 0x0C;
}

// Ends a write whose time has come.
void Machine::eeprom_tick() {
    if (!ee_busy_ || cycles_ < ee_done_at_) return;
    ee_busy_ = false;
    eeprom_[ee_write_address_] = ee_write_value_;
    ++ee_writes_;
    ++changes_;
}

std::optional<uint8_t> Machine::eeprom(uint32_t address) const {
    if (address >= eeprom_.size()) return std::nullopt;
    return eeprom_[address];
}

bool Machine::set_eeprom(uint32_t address, uint8_t value) {
    if (address >= eeprom_.size()) return false;
    eeprom_[address] = value;
    return true;
}

Machine::Loc Machine::direct(uint32_t f) const {
    switch (chip_.family) {
    case Family::Qel12: return locate(((fsr_ >> 5) & 7u) * 32 + f);
    case Family::Qel14: return locate(((status_ >> 5) & 3u) * 128 + f);
    case Family::Qel14E: return locate((bsr_ & 0x1Fu) * 128 + f);
    }
    return {};
}

Machine::Loc Machine::fsr_target(uint16_t a) const {
    if (a < 0x1000) return a / 128 < chip_.banks ? locate(a) : Loc{};
    if (a >= 0x8000) return {Loc::Prog, static_cast<uint32_t>(a - 0x8000)};
    if (a >= 0x2000) {
        const uint32_t linear = a - 0x2000u;
        if (linear / 80 < chip_.banks) return locate(linear / 80 * 128 + 0x20 + linear % 80);
    }
    return {};
}

Machine::Loc Machine::indirect(unsigned n) const {
    switch (chip_.family) {
    case Family::Qel12: return locate(fsr_ & (next_pow2(chip_.banks) * 32 - 1));
    case Family::Qel14: return locate(((status_ & 0x80) ? 256u : 0u) + fsr_);
    case Family::Qel14E: return fsr_target(n == 0 ? fsr0_ : fsr1_);
    }
    return {};
}

void Machine::fault(Stop s, uint32_t address) {
    if (stop_ != Stop::None) return;
    stop_ = s;
    stop_address_ = address;
}

uint8_t Machine::read(Loc loc, uint32_t address) {
    switch (loc.kind) {
    case Loc::None: fault(Stop::BadRead, address); return 0;
    case Loc::Ram: return ram_[loc.index];
    case Loc::Eeprom: return eeprom_read_reg(static_cast<EeReg>(loc.index));
    case Loc::Sfr: return sfr_value(loc.index);
    case Loc::Prog: {
        if (loc.index >= program_.size()) {
            fault(Stop::BadRead, address);
            return 0;
        }
        return program_[loc.index] < 0 ? 0xFF : static_cast<uint8_t>(program_[loc.index]);
    }
    case Loc::Reg: break;
    }
    switch (loc.index) {
    case INDF:
    case INDF0:
    case INDF1: {
        const Loc target = indirect(loc.index == INDF1 ? 1 : 0);
        if (target.kind == Loc::Reg && (target.index == INDF || target.index == INDF0 || target.index == INDF1))
            return 0;
        const uint32_t ta = chip_.family == Family::Qel14E ? (loc.index == INDF1 ? fsr1_ : fsr0_)
                            : chip_.family == Family::Qel14 ? ((status_ & 0x80) ? 256u : 0u) + fsr_
                                                            : fsr_;
        return read(target, ta);
    }
    case PCL: return static_cast<uint8_t>(insn_pc_ + 1);
    case STATUS: return status_;
    case FSR: return fsr_;
    case FSR0L: return static_cast<uint8_t>(fsr0_);
    case FSR0H: return static_cast<uint8_t>(fsr0_ >> 8);
    case FSR1L: return static_cast<uint8_t>(fsr1_);
    case FSR1H: return static_cast<uint8_t>(fsr1_ >> 8);
    case BSR: return bsr_;
    case WREG: return w_;
    case PCLATH: return pclath_;
    case INTCON: return intcon_;
    default: return 0;
    }
}

void Machine::write(Loc loc, uint32_t address, uint8_t v) {
    switch (loc.kind) {
    case Loc::None:
    case Loc::Prog: fault(Stop::BadWrite, address); return;
    case Loc::Ram:
        if (ram_[loc.index] != v) ++changes_;
        ram_[loc.index] = v;
        return;
    case Loc::Eeprom: eeprom_write_reg(static_cast<EeReg>(loc.index), v); return;
    case Loc::Sfr: {
        uint8_t &r = *sfr_byte(loc.index);
        if (r != v) ++changes_;
        r = v;
        return;
    }
    case Loc::Reg: break;
    }
    auto set8 = [this](uint8_t &r, uint8_t value) {
        if (r != value) ++changes_;
        r = value;
    };
    auto set16 = [this](uint16_t &r, uint16_t value) {
        if (r != value) ++changes_;
        r = value;
    };
    switch (loc.index) {
    case INDF:
    case INDF0:
    case INDF1: {
        const Loc target = indirect(loc.index == INDF1 ? 1 : 0);
        if (target.kind == Loc::Reg && (target.index == INDF || target.index == INDF0 || target.index == INDF1))
            return;
        const uint32_t ta = chip_.family == Family::Qel14E ? (loc.index == INDF1 ? fsr1_ : fsr0_)
                            : chip_.family == Family::Qel14 ? ((status_ & 0x80) ? 256u : 0u) + fsr_
                                                            : fsr_;
        write(target, ta, v);
        return;
    }
    case PCL: {
        uint32_t target = 0;
        if (chip_.family == Family::Qel12)
            target = (((status_ >> 5) & 7u) << 9) | v;
        else if (chip_.family == Family::Qel14)
            target = (static_cast<uint32_t>(pclath_ & 0x1F) << 8) | v;
        else
            target = (static_cast<uint32_t>(pclath_ & 0x7F) << 8) | v;
        jump(target);
        pc_written_ = true;
        return;
    }
    case STATUS: set8(status_, static_cast<uint8_t>((v & ~(kStatusTO | kStatusPD)) | (status_ & (kStatusTO | kStatusPD)))); return;
    case FSR: set8(fsr_, v); return;
    case FSR0L: set16(fsr0_, static_cast<uint16_t>((fsr0_ & 0xFF00) | v)); return;
    case FSR0H: set16(fsr0_, static_cast<uint16_t>((fsr0_ & 0x00FF) | (v << 8))); return;
    case FSR1L: set16(fsr1_, static_cast<uint16_t>((fsr1_ & 0xFF00) | v)); return;
    case FSR1H: set16(fsr1_, static_cast<uint16_t>((fsr1_ & 0x00FF) | (v << 8))); return;
    case BSR: set8(bsr_, v & 0x1F); return;
    case WREG: set_w_tracked(v); return;
    case PCLATH: set8(pclath_, chip_.family == Family::Qel14 ? (v & 0x1F) : (v & 0x7F)); return;
    case INTCON: set8(intcon_, v); return;
    default: return;
    }
}

uint8_t Machine::read_f(uint32_t f) { return read(direct(f), f); }
void Machine::write_f(uint32_t f, uint8_t v) { write(direct(f), f, v); }

std::optional<uint8_t> Machine::peek_loc(Loc loc) const {
    switch (loc.kind) {
    case Loc::None: return std::nullopt;
    case Loc::Ram: return ram_[loc.index];
    case Loc::Eeprom: return eeprom_reg_value(static_cast<EeReg>(loc.index));
    case Loc::Sfr: return sfr_value(loc.index);
    case Loc::Prog:
        if (loc.index >= program_.size()) return std::nullopt;
        return program_[loc.index] < 0 ? 0xFF : static_cast<uint8_t>(program_[loc.index]);
    case Loc::Reg: break;
    }
    switch (loc.index) {
    case PCL: return static_cast<uint8_t>(pc_);
    case STATUS: return status_;
    case FSR: return fsr_;
    case FSR0L: return static_cast<uint8_t>(fsr0_);
    case FSR0H: return static_cast<uint8_t>(fsr0_ >> 8);
    case FSR1L: return static_cast<uint8_t>(fsr1_);
    case FSR1H: return static_cast<uint8_t>(fsr1_ >> 8);
    case BSR: return bsr_;
    case WREG: return w_;
    case PCLATH: return pclath_;
    case INTCON: return intcon_;
    default: return 0;
    }
}

std::optional<uint8_t> Machine::peek(uint32_t address) const {
    if (chip_.family == Family::Qel14E && address >= 0x1000) return peek_loc(fsr_target(static_cast<uint16_t>(address)));
    if (address >= chip_.banks * bank_size_ && !(chip_.family == Family::Qel14 && address < 4 * 128)) return std::nullopt;
    return peek_loc(locate(address));
}

bool Machine::poke(uint32_t address, uint8_t value) {
    if (address >= chip_.banks * bank_size_ && !(chip_.family == Family::Qel14 && address < 4 * 128)) return false;
    const Loc loc = locate(address);
    if (loc.kind == Loc::Sfr) {
        *sfr_byte(loc.index) = value;
        return true;
    }
    if (loc.kind != Loc::Ram) return false;
    ram_[loc.index] = value;
    return true;
}

std::optional<uint32_t> Machine::peek_value(uint32_t address, unsigned size) const {
    uint32_t v = 0;
    for (unsigned i = 0; i < size && i < 4; ++i) {
        auto b = peek(address + i);
        if (!b) return std::nullopt;
        v |= static_cast<uint32_t>(*b) << (8 * i);
    }
    return v;
}

// ---------------------------------------------------------------- control

void Machine::set_w_tracked(uint8_t v) {
    if (w_ != v) ++changes_;
    w_ = v;
}

void Machine::set_flag(unsigned bit, bool on) {
    const uint8_t m = static_cast<uint8_t>(1u << bit);
    const uint8_t v = on ? (status_ | m) : (status_ & ~m);
    if (v != status_) ++changes_;
    status_ = v;
}

void Machine::push(uint32_t address) {
    if (stack_.size() >= chip_.stack_depth) {
        fault(Stop::StackOverflow, address);
        return;
    }
    stack_.push_back(address);
    max_stack_ = std::max(max_stack_, static_cast<unsigned>(stack_.size()));
    ++changes_;
}

uint32_t Machine::pop() {
    if (stack_.empty()) {
        fault(Stop::StackUnderflow, 0);
        return pc_;
    }
    const uint32_t a = stack_.back();
    stack_.pop_back();
    ++changes_;
    return a;
}

void Machine::jump(uint32_t target) {
    if (static_cast<int64_t>(target) == last_jump_target_ && changes_ == last_jump_changes_ && !pending_ &&
        triggers_.empty() && !ee_busy_) {
        fault(Stop::SelfLoop, target);
    }
    last_jump_target_ = target;
    last_jump_changes_ = changes_;
    pc_ = target;
    insn_cycles_ = 2;
}

void Machine::skip() {
    pc_ = (pc_ + 1) & pc_mask_;
    insn_cycles_ = 2;
}

// The result and flags of an operation; the flags are applied after the
// result is stored, so an operation whose destination is status keeps its
// own flags.
struct Alu {
    uint8_t r = 0;
    int c = -1, dc = -1, z = -1;  // -1: unchanged
};

namespace {

Alu alu_add(uint8_t a, uint8_t b, unsigned carry_in) {
    const unsigned r = a + b + carry_in;
    return {static_cast<uint8_t>(r), r > 0xFF, (a & 0xFu) + (b & 0xFu) + carry_in > 0xF, (r & 0xFF) == 0};
}

// a - b - borrow_in; C and DC are set when no borrow occurs.
Alu alu_sub(uint8_t a, uint8_t b, unsigned borrow_in) {
    const int r = a - b - static_cast<int>(borrow_in);
    return {static_cast<uint8_t>(r), r >= 0, (a & 0xF) - (b & 0xF) - static_cast<int>(borrow_in) >= 0,
            (r & 0xFF) == 0};
}

Alu alu_z(uint8_t r) { return {r, -1, -1, r == 0}; }

}  // namespace

void Machine::apply(const Alu &a) {
    if (a.c >= 0) set_flag(0, a.c);
    if (a.dc >= 0) set_flag(1, a.dc);
    if (a.z >= 0) set_flag(2, a.z);
}

void Machine::take_interrupt() {
    pending_ = false;
    ++interrupts_taken_;
    push(pc_);
    intcon_ &= static_cast<uint8_t>(~kGie);
    if (chip_.family == Family::Qel14E) shadow_ = {w_, status_, bsr_, pclath_, fsr0_, fsr1_};
    pc_ = 4;
    last_jump_target_ = -1;
    cycles_ += 2;
}

void Machine::retfie() {
    pc_ = pop();
    intcon_ |= kGie;
    if (chip_.family == Family::Qel14E) {
        w_ = shadow_.w;
        status_ = shadow_.status;
        bsr_ = shadow_.bsr;
        pclath_ = shadow_.pclath;
        fsr0_ = shadow_.fsr0;
        fsr1_ = shadow_.fsr1;
    }
    ++changes_;
    insn_cycles_ = 2;
}

// ---------------------------------------------------------------- execution

Stop Machine::step() {
    if (stop_ != Stop::None && stop_ != Stop::Breakpoint && stop_ != Stop::CycleLimit) return stop_;
    stop_ = Stop::None;
    if (watchdog_on_ && cycles_ - watchdog_cleared_ >= chip_.watchdog_cycles) {
        watchdog_reset();
        return stop_;
    }
    eeprom_tick();
    while (!triggers_.empty() && triggers_.back() <= cycles_) {
        triggers_.pop_back();
        pending_ = true;
    }
    if (pending_ && chip_.family != Family::Qel12 && (intcon_ & kGie)) {
        stop_pc_ = pc_;
        take_interrupt();
        return stop_;
    }
    insn_pc_ = pc_;
    stop_pc_ = pc_;
    if (pc_ >= program_.size()) {
        fault(Stop::BadFetch, pc_);
        return stop_;
    }
    if (program_[pc_] < 0) {
        fault(Stop::Unprogrammed, pc_);
        return stop_;
    }
    const uint16_t word = static_cast<uint16_t>(program_[pc_]);
    stop_word_ = word;
    pc_ = (pc_ + 1) & pc_mask_;
    insn_cycles_ = 1;
    pc_written_ = false;
    if (chip_.family == Family::Qel12)
        exec12(word);
    else
        exec14(word);
    cycles_ += insn_cycles_;
    return stop_;
}

Stop Machine::run(const RunLimits &limits) {
    bool first = true;
    for (;;) {
        if (!first && std::find(limits.breakpoints.begin(), limits.breakpoints.end(), pc_) != limits.breakpoints.end()) {
            stop_ = Stop::Breakpoint;
            stop_pc_ = pc_;
            stop_address_ = pc_;
            return stop_;
        }
        first = false;
        if (cycles_ >= limits.max_cycles) {
            stop_ = Stop::CycleLimit;
            stop_pc_ = pc_;
            stop_address_ = pc_;
            return stop_;
        }
        if (step() != Stop::None) return stop_;
    }
}

std::string Machine::describe_stop() const {
    char buf[200];
    switch (stop_) {
    case Stop::BadRead:
    case Stop::BadWrite:
        std::snprintf(buf, sizeof buf, "%s: address 0x%X at pc 0x%X (cycle %llu)", stop_name(stop_), stop_address_,
                      stop_pc_, static_cast<unsigned long long>(cycles_));
        break;
    case Stop::BadInstruction:
        std::snprintf(buf, sizeof buf, "%s 0x%X at pc 0x%X (cycle %llu)", stop_name(stop_), stop_word_, stop_pc_,
                      static_cast<unsigned long long>(cycles_));
        break;
    case Stop::BadEeprom:
        std::snprintf(buf, sizeof buf, "%s: %s, EEPROM address 0x%X at pc 0x%X (cycle %llu)", stop_name(stop_),
                      ee_fault_ ? ee_fault_ : "?", stop_address_, stop_pc_, static_cast<unsigned long long>(cycles_));
        break;
    default:
        std::snprintf(buf, sizeof buf, "%s at pc 0x%X (cycle %llu)", stop_name(stop_), stop_pc_,
                      static_cast<unsigned long long>(cycles_));
        break;
    }
    return buf;
}

void Machine::byte_op(unsigned op, uint32_t f, bool to_f) {
    const uint8_t v = read_f(f);
    const unsigned c = status_ & kStatusC;
    Alu a;
    bool skip_if_zero = false;
    switch (op) {
    case 0x02: a = alu_sub(v, w_, 0); break;                              // subwf
    case 0x03: a = alu_z(static_cast<uint8_t>(v - 1)); break;             // decf
    case 0x04: a = alu_z(w_ | v); break;                                  // iorwf
    case 0x05: a = alu_z(w_ & v); break;                                  // andwf
    case 0x06: a = alu_z(w_ ^ v); break;                                  // xorwf
    case 0x07: a = alu_add(w_, v, 0); break;                              // addwf
    case 0x08: a = alu_z(v); break;                                       // movf
    case 0x09: a = alu_z(static_cast<uint8_t>(~v)); break;                // comf
    case 0x0A: a = alu_z(static_cast<uint8_t>(v + 1)); break;             // incf
    case 0x0B: a.r = static_cast<uint8_t>(v - 1); skip_if_zero = true; break;  // decfsz
    case 0x0C: a.r = static_cast<uint8_t>((v >> 1) | (c << 7)); a.c = v & 1; break;           // rrf
    case 0x0D: a.r = static_cast<uint8_t>((v << 1) | c); a.c = (v >> 7) & 1; break;            // rlf
    case 0x0E: a.r = static_cast<uint8_t>((v >> 4) | (v << 4)); break;    // swapf
    case 0x0F: a.r = static_cast<uint8_t>(v + 1); skip_if_zero = true; break;  // incfsz
    case 0x35: a = alu_z(static_cast<uint8_t>(v << 1)); a.c = (v >> 7) & 1; break;             // lslf
    case 0x36: a = alu_z(static_cast<uint8_t>(v >> 1)); a.c = v & 1; break;                    // lsrf
    case 0x37: a = alu_z(static_cast<uint8_t>((v >> 1) | (v & 0x80))); a.c = v & 1; break;     // asrf
    case 0x3B: a = alu_sub(v, w_, c ? 0 : 1); break;                      // subwfb
    case 0x3D: a = alu_add(w_, v, c); break;                              // addwfc
    default: break;
    }
    if (to_f)
        write_f(f, a.r);
    else
        set_w_tracked(a.r);
    apply(a);
    if (skip_if_zero && a.r == 0) skip();
    if (to_f && pc_written_) insn_cycles_ = 2;
}

void Machine::bit_op(unsigned op, uint32_t f, unsigned bit) {
    const uint8_t m = static_cast<uint8_t>(1u << bit);
    const uint8_t v = read_f(f);
    switch (op) {
    case 0: write_f(f, v & ~m); break;
    case 1: write_f(f, v | m); break;
    case 2: if (!(v & m)) skip(); break;
    case 3: if (v & m) skip(); break;
    default: break;
    }
    if (pc_written_) insn_cycles_ = 2;
}

void Machine::literal_op(unsigned op, uint8_t k) {
    switch (op) {
    case 0: set_w_tracked(k); break;                       // movlw
    case 1: set_w_tracked(w_ | k); set_flag(2, w_ == 0); break;  // iorlw
    case 2: set_w_tracked(w_ & k); set_flag(2, w_ == 0); break;  // andlw
    case 3: set_w_tracked(w_ ^ k); set_flag(2, w_ == 0); break;  // xorlw
    case 4: { const Alu a = alu_add(w_, k, 0); set_w_tracked(a.r); apply(a); break; }  // addlw
    case 5: { const Alu a = alu_sub(k, w_, 0); set_w_tracked(a.r); apply(a); break; }  // sublw
    case 6: set_w_tracked(k); pc_ = pop(); insn_cycles_ = 2; break;  // retlw
    default: break;
    }
}

void Machine::exec12(uint16_t word) {
    const uint32_t f = word & 0x1F;
    const bool d = word & 0x20;
    const uint32_t page = ((status_ >> 5) & 7u) << 9;
    if (word >= 0x800) {
        const uint8_t k = static_cast<uint8_t>(word);
        switch (word >> 8) {
        case 0x8: literal_op(6, k); return;
        case 0x9:
            push(pc_);
            jump(page | k);
            return;
        case 0xA:
        case 0xB: jump(page | (word & 0x1FF)); return;
        case 0xC: literal_op(0, k); return;
        case 0xD: literal_op(1, k); return;
        case 0xE: literal_op(2, k); return;
        case 0xF: literal_op(3, k); return;
        default: break;
        }
    }
    if (word >= 0x400) {
        bit_op((word >> 8) & 3, f, (word >> 5) & 7);
        return;
    }
    if (word >= 0x080) {
        byte_op(word >> 6, f, d);
        return;
    }
    if (word >= 0x060) { write_f(f, 0); set_flag(2, true); if (pc_written_) insn_cycles_ = 2; return; }
    if (word == 0x040) { set_w_tracked(0); set_flag(2, true); return; }
    if (word >= 0x020 && word < 0x040) { write_f(f, w_); if (pc_written_) insn_cycles_ = 2; return; }
    switch (word) {
    case 0x000: return;
    case 0x002: option_ = w_; return;
    case 0x003: set_flag(4, true); set_flag(3, false); watchdog_cleared_ = cycles_; fault(Stop::Sleep, insn_pc_); return;
    case 0x004: set_flag(4, true); set_flag(3, true); watchdog_cleared_ = cycles_; return;
    case 0x005:
    case 0x006:
    case 0x007: tris_[word - 5] = w_; return;
    default: break;
    }
    fault(Stop::BadInstruction, insn_pc_);
}

void Machine::exec14(uint16_t word) {
    const bool ext = chip_.family == Family::Qel14E;
    const uint32_t f = word & 0x7F;
    const bool d = word & 0x80;
    const unsigned top = word >> 8;
    const uint8_t k = static_cast<uint8_t>(word);
    if (word > 0x3FFF) {
        fault(Stop::BadInstruction, insn_pc_);
        return;
    }
    if (top >= 0x02 && top <= 0x0F) {
        byte_op(top, f, d);
        return;
    }
    if (word >= 0x1000 && word < 0x2000) {
        bit_op((word >> 10) & 3, f, (word >> 7) & 7);
        return;
    }
    if (word >= 0x2000 && word < 0x3000) {
        const uint32_t target = (static_cast<uint32_t>(pclath_ >> 3) & (ext ? 0xFu : 0x3u)) << 11 | (word & 0x7FF);
        if (word < 0x2800) push(pc_);
        jump(target);
        return;
    }
    if (top == 0x01) {
        if (d) {
            write_f(f, 0);
            set_flag(2, true);
            if (pc_written_) insn_cycles_ = 2;
        } else {
            set_w_tracked(0);
            set_flag(2, true);
        }
        return;
    }
    if (top == 0x00) {
        if (d) {
            write_f(f, w_);
            if (pc_written_) insn_cycles_ = 2;
            return;
        }
        switch (word) {
        case 0x0000: return;
        case 0x0008: pc_ = pop(); insn_cycles_ = 2; return;
        case 0x0009: retfie(); return;
        case 0x0062: option_ = w_; return;
        case 0x0063: set_flag(4, true); set_flag(3, false); watchdog_cleared_ = cycles_; fault(Stop::Sleep, insn_pc_); return;
        case 0x0064: set_flag(4, true); set_flag(3, true); watchdog_cleared_ = cycles_; return;
        case 0x0065:
        case 0x0066:
        case 0x0067: tris_[word - 0x65] = w_; return;
        default: break;
        }
        if (ext) {
            if (word == 0x0001) {
                std::vector<uint64_t> triggers = triggers_;
                reset();
                triggers_ = triggers;
                return;
            }
            if (word == 0x000A) {  // callw
                push(pc_);
                jump((static_cast<uint32_t>(pclath_ & 0x7F) << 8) | w_);
                return;
            }
            if (word == 0x000B) {  // brw
                jump((pc_ + w_) & pc_mask_);
                return;
            }
            if (word >= 0x0010 && word < 0x0020) {  // moviw / movwi with fsr update
                const unsigned n = (word >> 2) & 1, m = word & 3;
                uint16_t &fsr = n ? fsr1_ : fsr0_;
                const bool store = word & 0x08;
                if (m == 0) ++fsr;
                if (m == 1) --fsr;
                const Loc loc = fsr_target(fsr);
                if (store) {
                    write(loc, fsr, w_);
                } else {
                    set_w_tracked(read(loc, fsr));
                    set_flag(2, w_ == 0);
                }
                if (m == 2) ++fsr;
                if (m == 3) --fsr;
                ++changes_;
                return;
            }
            if (word >= 0x0020 && word < 0x0040) {  // movlb
                if (bsr_ != (word & 0x1F)) ++changes_;
                bsr_ = word & 0x1F;
                return;
            }
        }
        fault(Stop::BadInstruction, insn_pc_);
        return;
    }
    switch (top) {
    case 0x30: literal_op(0, k); return;
    case 0x34: literal_op(6, k); return;
    case 0x38: literal_op(1, k); return;
    case 0x39: literal_op(2, k); return;
    case 0x3A: literal_op(3, k); return;
    case 0x3C: literal_op(5, k); return;
    case 0x3E: literal_op(4, k); return;
    default: break;
    }
    if (ext) {
        switch (top) {
        case 0x31:
            if (word & 0x80) {  // movlp
                if (pclath_ != (word & 0x7F)) ++changes_;
                pclath_ = word & 0x7F;
            } else {  // addfsr
                uint16_t &fsr = (word & 0x40) ? fsr1_ : fsr0_;
                fsr = static_cast<uint16_t>(fsr + sign_extend(word & 0x3F, 6));
                ++changes_;
            }
            return;
        case 0x32:
        case 0x33: jump(static_cast<uint32_t>(static_cast<int32_t>(pc_) + sign_extend(word & 0x1FF, 9)) & pc_mask_); return;
        case 0x35:
        case 0x36:
        case 0x37:
        case 0x3B:
        case 0x3D: byte_op(top, f, d); return;
        case 0x3F: {
            const uint16_t base = (word & 0x40) ? fsr1_ : fsr0_;
            const uint16_t a = static_cast<uint16_t>(base + sign_extend(word & 0x3F, 6));
            const Loc loc = fsr_target(a);
            if (word & 0x80) {
                write(loc, a, w_);
            } else {
                set_w_tracked(read(loc, a));
                set_flag(2, w_ == 0);
            }
            return;
        }
        default: break;
        }
    }
    fault(Stop::BadInstruction, insn_pc_);
}

}  // namespace qelsim
