// Test instruction-set simulator of the three Qel families.
//
// A Machine runs a program image on one chip: program memory of words, data
// memory in banks with the chip's general-purpose ranges, common RAM and
// mirrored banks, the core registers, the hardware return stack of the
// family's depth and interrupts raised at given cycles. Anything a correct
// program never does stops the run with a reason instead of being papered
// over: a read or write of data memory the chip does not have, a fetch of an
// unprogrammed or missing program word, an undefined instruction word, a
// push onto a full return stack or a pop from an empty one.
//
// A chip with data EEPROM has its access registers in the chip's DATABANK
// bank (the offsets are those of the chip headers' register table): an
// address register, a data register, a control register with RD (bit 0),
// WR (1), WREN (2) and WRERR (3), and on the 14-bit families the unlock
// register EECON2. Setting RD copies the addressed byte into the data
// register at once. A write starts when WR is set with WREN set and, on the
// 14-bit families, right after 0x55 then 0xAA were written to EECON2 (the
// write to the control register that sets WR must be the next one after
// them); on Qel12, WREN must have been set by an earlier write. The write
// takes `eeprom_write_cycles` instruction cycles, during which WR reads 1;
// then the byte is stored and WR clears. Starting a write without the
// sequence, a read while a write is in progress, and a second write started
// over a running one stop the run. The EEPROM keeps its contents over a
// reset; an image's EEPROM words (at the chip's EEPROMADDR) load it, and
// bytes the image leaves out read 0xFF (erased).
//
// The other special function registers the chip header names (ports, TRIS,
// timers and the like) are plain bytes: a read gives what was last written
// (ports read back their latch, no pins are modelled). TRISA..TRISC are the
// registers the `tris` instruction writes and OPTION_REG the one `option`
// writes. Registers with behaviour of their own (INDF, PCL, STATUS, FSR, the
// bank select, INTCON, the EEPROM access registers) keep it.
//
// The watchdog: when the image programs the chip's first configuration word
// and that word leaves the watchdog on (the chip header's WDTDIS names the
// bits that are all 0 when it is off), a timer counts instruction cycles and,
// after `watchdog_cycles` of them without a `clrwdt` (or `sleep`), resets the
// chip: the registers take their reset values with TO clear (PD set), data
// memory and the EEPROM keep their contents, and execution begins again at
// the reset vector. An image that leaves the word out runs without the
// watchdog (as a debugger runs it), so programs that never set their
// configuration are not reset. The period is fixed: no prescaler (OPTION_REG)
// stretches it, and `sleep` ends the run rather than waiting for a time-out.
//
// Data addresses are the "traditional" ones of the chip file: bank * bank
// size + offset. A run also stops on a breakpoint address, a cycle limit,
// `sleep`, and an idle loop (a jump back to where the last jump went without
// anything having changed in between, e.g. `goto $`), unless an interrupt is
// still to come.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelsim {

enum class Family : uint8_t { Qel12, Qel14, Qel14E };

struct AddrRange {
    uint32_t low;
    uint32_t high;
    bool contains(uint32_t a) const { return a >= low && a <= high; }
};

// Instruction cycles a data EEPROM write takes: far longer than any access
// sequence, so a program that does not wait for the end of a write shows it,
// yet short enough that a loop over the whole EEPROM runs quickly.
constexpr uint32_t kEepromWriteCycles = 1000;

// Instruction cycles of the watchdog's period: 18 ms at 1 us per cycle.
constexpr uint32_t kWatchdogCycles = 18000;

// A special function register of a chip header: name and traditional address.
struct NamedRegister {
    std::string name;
    uint32_t address = 0;
};

inline std::array<int8_t, 32> no_mirrors() {
    std::array<int8_t, 32> a;
    a.fill(-1);
    return a;
}

// What the simulator needs to know of a chip.
struct ChipModel {
    std::string name;
    Family family = Family::Qel14;
    uint32_t rom_words = 0;
    uint32_t banks = 1;
    uint32_t stack_depth = 0;            // return-stack levels
    std::vector<AddrRange> ram;          // general-purpose data addresses
    std::optional<AddrRange> common;     // reachable from every bank (bank-0 addresses)
    std::array<int8_t, 32> mirror_of = no_mirrors();  // bank b answers as bank mirror_of[b] (-1: itself)
    uint32_t osccal = 0;                 // oscillator calibration register, 0: none
    std::vector<AddrRange> image_extra;  // words a HEX image may hold beyond program memory
    uint32_t eeprom_size = 0;            // data EEPROM bytes, 0: none
    uint32_t eeprom_image = 0;           // word address of the EEPROM contents in an image
    uint32_t eeprom_bank = 0;            // bank of the EEPROM access registers (DATABANK)
    uint32_t eeprom_write_cycles = kEepromWriteCycles;
    std::vector<NamedRegister> registers;  // special function registers of the chip header
    uint32_t config_address = 0;         // word address of the first configuration word
    uint16_t watchdog_off = 0;           // bits of that word all 0 when the watchdog is off (0: no watchdog)
    uint32_t watchdog_cycles = kWatchdogCycles;
};

// Offsets of the EEPROM access registers in their bank, per family.
struct EepromRegisters {
    int16_t address, address_high, data, data_high, control, unlock;  // -1: none
};
EepromRegisters eeprom_registers(Family f);

uint32_t family_stack_depth(Family f);
uint32_t family_bank_size(Family f);
const char *family_name(Family f);

// A chip with every general-purpose byte of every bank implemented (for
// hand-written programs and unit tests).
ChipModel make_chip(Family f, uint32_t rom_words, uint32_t banks);

// The chip's section of a chip configuration file, and the special function
// registers of the chip's header (<chip>.h in lower case, in the include
// directory beside the file's directory, else in the staged one). False with
// a text in `error` when the file or the chip cannot be read.
bool load_chip(const std::string &ini_path, const std::string &chip, ChipModel &out, std::string &error);

// A program image: one entry per program word, -1 where nothing is programmed,
// and the words beyond program memory (configuration, ID, EEPROM image).
struct Image {
    std::vector<int32_t> words;
    std::map<uint32_t, uint16_t> extra;
};

// Intel HEX (records 00, 01, 02, 03, 04, 05). False with a text in `error`
// for a malformed record, a bad checksum, a missing end record, a word wider
// than the family's words or data outside what the chip holds.
bool parse_hex(std::string_view text, const ChipModel &chip, Image &out, std::string &error);
bool load_hex(const std::string &path, const ChipModel &chip, Image &out, std::string &error);

// The byte registers of a chip header text ("volatile unsigned char NAME @ 0xADDR;").
std::vector<NamedRegister> parse_chip_header(std::string_view text);
// The watchdog's off bits from a chip header text: the 0 bits of the value of
// "#define WDTDIS <value>" within "#define _CONFIG_MASK <mask>"; 0 without them.
uint16_t parse_watchdog_off(std::string_view text);

enum class Stop : uint8_t {
    None,           // still running (step) / never ran
    Breakpoint,
    CycleLimit,
    SelfLoop,       // idle loop: the program has finished
    Sleep,
    BadRead,        // unimplemented data memory read
    BadWrite,       // unimplemented or read-only data memory written
    BadFetch,       // program counter outside program memory
    Unprogrammed,   // program word not in the image
    BadInstruction, // undefined instruction word
    BadEeprom,      // data EEPROM access out of sequence
    StackOverflow,
    StackUnderflow,
};
const char *stop_name(Stop s);

struct RunLimits {
    uint64_t max_cycles = 10'000'000;
    std::vector<uint32_t> breakpoints;
};

struct Alu;

class Machine {
public:
    explicit Machine(ChipModel chip);

    const ChipModel &chip() const { return chip_; }

    // Takes the image; false with a text when it has no reset vector (nothing
    // at word 0, where execution begins, after the calibration word on Qel12).
    // A calibration word the image leaves out is supplied as the factory
    // programs it (Qel12: movlw, Qel14 with OSCCAL: retlw, in the last word).
    bool load(const Image &image, std::string &error);
    // Places words straight into program memory (tests).
    void poke_program(uint32_t address, const std::vector<uint16_t> &words);
    // Power-on reset: registers to their reset values, general-purpose RAM to
    // a fill pattern (never zero everywhere, so missing initialisation shows).
    void reset();

    // Executes one instruction (or enters the interrupt routine). Returns the
    // reason when it stopped the machine, else Stop::None.
    Stop step();
    // Steps until a stop. A breakpoint at the starting address is not taken.
    Stop run(const RunLimits &limits);

    // Raises an interrupt once the cycle count reaches `cycle`; taken when
    // GIE is set (Qel14, Qel14E).
    void interrupt_at(uint64_t cycle);

    // State.
    uint32_t pc() const { return pc_; }
    void set_pc(uint32_t pc) { pc_ = pc; }
    uint8_t w() const { return w_; }
    void set_w(uint8_t v) { w_ = v; }
    uint64_t cycles() const { return cycles_; }
    uint8_t status() const { return status_; }
    void set_status(uint8_t v) { status_ = v; }
    uint8_t pclath() const { return pclath_; }
    uint8_t bsr() const { return bsr_; }
    uint16_t fsr(unsigned n) const { return n == 0 ? fsr0_ : fsr1_; }
    uint8_t intcon() const { return intcon_; }
    uint8_t option_reg() const { return option_; }
    const std::vector<uint32_t> &stack() const { return stack_; }
    // The most return-stack levels in use at once since the last reset or
    // restart of the record (calls and interrupts alike).
    unsigned max_stack_depth() const { return max_stack_; }
    // Starts that record afresh from the levels in use now.
    void restart_stack_record() { max_stack_ = static_cast<unsigned>(stack_.size()); }
    unsigned interrupts_taken() const { return interrupts_taken_; }
    // Whether the loaded image leaves the watchdog on; the resets it made.
    bool watchdog_on() const { return watchdog_on_; }
    unsigned watchdog_resets() const { return watchdog_resets_; }
    bool carry() const { return status_ & 1; }
    bool digit_carry() const { return status_ & 2; }
    bool zero() const { return status_ & 4; }

    // Data memory by traditional address, as a debugger sees it: no faults,
    // no side effects; nullopt where nothing is implemented.
    std::optional<uint8_t> peek(uint32_t address) const;
    bool poke(uint32_t address, uint8_t value);
    // Little-endian value of `size` bytes from `address`; nullopt when a byte
    // is not implemented.
    std::optional<uint32_t> peek_value(uint32_t address, unsigned size) const;

    // Data EEPROM bytes, as a programmer sees them (nullopt / false outside
    // the chip's EEPROM); whether a write is in progress; writes completed.
    std::optional<uint8_t> eeprom(uint32_t address) const;
    bool set_eeprom(uint32_t address, uint8_t value);
    bool eeprom_busy() const { return ee_busy_; }
    unsigned eeprom_writes() const { return ee_writes_; }

    Stop last_stop() const { return stop_; }
    // A line about the last stop: reason, program counter, address, cycle.
    std::string describe_stop() const;

private:
    enum Core : uint8_t {
        INDF, INDF0, INDF1, PCL, STATUS, FSR, FSR0L, FSR0H, FSR1L, FSR1H, BSR, WREG, PCLATH, INTCON, NOCORE
    };
    struct Loc {
        enum Kind : uint8_t { None, Reg, Ram, Prog, Eeprom, Sfr } kind = None;
        uint32_t index = 0;
    };

    Loc locate(uint32_t address) const;
    Loc direct(uint32_t f) const;
    Loc indirect(unsigned n) const;
    Loc fsr_target(uint16_t address) const;
    uint8_t read(Loc loc, uint32_t address);
    void write(Loc loc, uint32_t address, uint8_t value);
    uint8_t read_f(uint32_t f);
    void write_f(uint32_t f, uint8_t value);
    std::optional<uint8_t> peek_loc(Loc loc) const;
    Core core_at(uint32_t offset) const;
    enum EeReg : uint8_t { EEADR, EEADRH, EEDATA, EEDATH, EECON, EECON2 };
    std::optional<EeReg> eeprom_reg_at(uint32_t address) const;
    uint8_t eeprom_read_reg(EeReg r);
    void eeprom_write_reg(EeReg r, uint8_t value);
    uint8_t eeprom_reg_value(EeReg r) const;
    void eeprom_tick();

    void fault(Stop s, uint32_t address);
    void set_w_tracked(uint8_t v);
    void set_flag(unsigned bit, bool on);
    void push(uint32_t address);
    uint32_t pop();
    void jump(uint32_t target);
    void skip();
    uint32_t pc_mask() const { return pc_mask_; }

    void exec12(uint16_t word);
    void exec14(uint16_t word);
    void byte_op(unsigned op, uint32_t f, bool to_f);
    void bit_op(unsigned op, uint32_t f, unsigned bit);
    void literal_op(unsigned op, uint8_t k);
    void apply(const Alu &a);
    void take_interrupt();
    void retfie();
    uint8_t initial_fill(uint32_t address) const;
    void reset_registers();
    void watchdog_reset();

    ChipModel chip_;
    uint32_t bank_size_;
    uint32_t pc_mask_;
    std::vector<int32_t> program_;
    std::vector<uint8_t> ram_;
    std::vector<bool> implemented_;
    // Plain special function registers: slot by traditional address (-1
    // none); slots 0..2 are tris_, slot 3 option_, further ones sfr_.
    std::vector<int16_t> sfr_slot_;
    std::vector<uint8_t> sfr_;
    uint8_t *sfr_byte(uint32_t slot);
    uint8_t sfr_value(uint32_t slot) const;

    uint32_t pc_ = 0;
    uint32_t insn_pc_ = 0;
    uint8_t w_ = 0;
    uint8_t status_ = 0;
    uint8_t fsr_ = 0;
    uint16_t fsr0_ = 0, fsr1_ = 0;
    uint8_t bsr_ = 0;
    uint8_t pclath_ = 0;
    uint8_t intcon_ = 0;
    uint8_t option_ = 0xFF;
    std::array<uint8_t, 3> tris_{};
    std::vector<uint32_t> stack_;
    uint64_t cycles_ = 0;
    unsigned insn_cycles_ = 0;
    bool pc_written_ = false;

    struct Shadow {
        uint8_t w, status, bsr, pclath;
        uint16_t fsr0, fsr1;
    } shadow_{};

    std::vector<uint8_t> eeprom_;
    uint16_t ee_adr_ = 0, ee_data_ = 0;
    uint8_t ee_con_ = 0;         // WREN and WRERR (RD and WR are never held)
    uint8_t ee_unlock_ = 0;      // 0x55/0xAA sequence: 0 none, 1 0x55 seen, 2 armed
    bool ee_busy_ = false;
    uint32_t ee_write_address_ = 0;
    uint8_t ee_write_value_ = 0;
    uint64_t ee_done_at_ = 0;
    unsigned ee_writes_ = 0;
    const char *ee_fault_ = nullptr;

    std::vector<uint64_t> triggers_;
    bool pending_ = false;
    unsigned interrupts_taken_ = 0;
    unsigned max_stack_ = 0;

    bool watchdog_on_ = false;
    uint64_t watchdog_cleared_ = 0;  // cycle of the last clrwdt, sleep or reset
    unsigned watchdog_resets_ = 0;

    uint64_t changes_ = 0;
    uint64_t last_jump_changes_ = 0;
    int64_t last_jump_target_ = -1;

    Stop stop_ = Stop::None;
    uint32_t stop_pc_ = 0;
    uint32_t stop_address_ = 0;
    uint16_t stop_word_ = 0;
};

// The global symbols of the linker's symbol file, by name.
class Symbols {
public:
    // False with a text when the file cannot be read.
    bool load(const std::string &path, std::string &error);
    std::optional<uint32_t> value(const std::string &name) const;

private:
    std::map<std::string, uint32_t> values_;
};

}  // namespace qelsim
