// The run harness's linker: from QX objects to a memory image.
//
// Placement. Program memory: the start-up area at words 0..15, absolute code
// and program-memory-data sections at their own addresses, every other code
// section at the next free word from 0x0010, then the arithmetic library's
// routines, then the other program-memory-data sections (two bytes per word,
// the even byte low). Data memory: absolute sections at their addresses
// (general registers only), then the library's operand bytes and every other
// data section, in order, from 0x20 of GPR bank 0 onwards; a section never
// straddles a bank, and overlay sections of one name share one place. Then
// `_stack`: one byte after the last data section, holding the address of the
// byte after it, with the rest of that bank as the software stack (the next
// bank when fewer than 32 bytes would remain).
//
// Symbols. An object's defined symbols get their section's address plus
// their offset in the section; external (class 2) definitions are global and
// must be unique across the objects and the harness (library names,
// `_stack`, special registers); undefined references resolve by name among
// them. Relocations are applied to the placed words and bytes; link errors
// are collected, one line each, naming the symbol or section.
//
// Firmware images (LinkOptions::copy_table, what qxlink writes). Program
// memory alone is what a part is flashed with, so initialized data has to
// travel in it: after everything else the linker places a copy routine and
// a copy table. The start-up calls the routine instead of main; it copies
// every byte of initial data memory that is not 0 (the core clears data
// memory at reset) from the table into place, restores ALUSTA and BSR, and
// jumps to main, which returns to the start-up's `stop` as before. The
// table is a list of records: a count word (1..255, 0 ends the list), an
// address word (low byte the register address, high byte the BSR value of
// its bank) and one word per byte (the byte in the low half). Words 8..11 of
// the start-up area, never executed, describe the image for qxrun (see
// FirmwareDescriptor), so a HEX file runs exactly as it is flashed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "object/coff.h"
#include "sim/runtime.h"

namespace qxsim {

struct LinkedSymbol {
    uint32_t address = 0;      // word address (program memory) or data address
    bool in_program = false;   // code or program-memory data
    bool is_code = false;      // in a code section (a function or a label)
    uint16_t size = 1;         // bytes (data symbols), from the symbol's type
    int section = -1;          // index in LinkedImage::sections; -1 for the harness's own
};

// One placed piece of memory: an object's section or a part the linker adds
// (start-up, arithmetic library, its operand bytes, `_stack` and the
// software stack, the copy routine and table).
struct LinkedSection {
    std::string name;          // the section's name, or what the linker added
    std::string object;        // the object it came from; empty for the linker's own
    bool in_program = false;   // program memory (words) or data memory (bytes)
    bool has_contents = true;  // false for uninitialized data
    uint32_t base = 0;         // word address or data address
    uint32_t units = 0;        // words or bytes
};

struct LinkOptions {
    bool copy_table = false;   // a firmware image (see above)
};

// Words 8..11 of a firmware image: a mark, the arithmetic library's routine
// address, its operand bytes' address, and flags (bit 0: main returns 16
// bits, bit 1: the processor has the hardware multiplier).
constexpr uint16_t FIRMWARE_DESCRIPTOR_AT = 8;
constexpr uint16_t FIRMWARE_MARK = 0x5158;
constexpr uint16_t FIRMWARE_WIDE_RESULT = 1;
constexpr uint16_t FIRMWARE_MULTIPLIER = 2;

struct LinkedImage {
    std::vector<uint16_t> program;       // 65536 words
    std::vector<uint8_t> data;           // 4096 bytes of initial data memory
    std::vector<uint16_t> trap_addresses; // words the simulator must treat as traps
    ArithmeticLayout arithmetic;
    uint16_t main_address = 0;
    int result_bits = 8;                 // 8 or 16, from main's return type
    bool has_multiplier = true;          // false when an object is for the QX100
    uint16_t stack_address = 0;          // data address of `_stack`
    // Every named data or code symbol: the global ones, then the static ones
    // of each object (the first definition of a name wins).
    std::map<std::string, LinkedSymbol> symbols;
    // Every placed piece, in placement order (program memory first).
    std::vector<LinkedSection> sections;
};

// Links the objects (in command-line order, `names` for messages). On
// failure returns false with the link errors, one per line, in `errors`.
bool link_objects(const std::vector<Coff>& objects, const std::vector<std::string>& names, LinkedImage& image,
                  std::string& errors, const LinkOptions& options = {});

// The image a firmware program memory describes (words 8..11): the
// arithmetic layout, its trap addresses, the result width and the
// multiplier; no symbols and no data memory (the copy routine sets it).
// False when the words are not a firmware descriptor.
bool image_from_program(const std::vector<uint16_t>& program, LinkedImage& image, std::string& error);

// The size in bytes of a data object of COFF type `type` (auxiliary entry
// `aux` when the symbol has one): arrays and structures by their size,
// pointers 2, the base types by their width; 1 when unknown.
uint16_t coff_object_size(uint16_t type, const CoffAux* aux);

}  // namespace qxsim
