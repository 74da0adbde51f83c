// The QX core's special-function registers: one table that every part
// naming them reads.
//
// Each row gives the register's name as C code and assembly write it, its
// data address, the SFR bank that holds it, its width and whether the
// hardware changes it between accesses. The core registers are unbanked:
// they answer at their plain address whatever the bank-select register
// holds, and count as bank 0 of the SFR banks. Two rows name a 16-bit pair
// as one value (TBLPTR, PROD): two bytes, low byte first, at the address of
// the low byte's own row.
//
// The compiler declares every row as an external near variable in that bank
// (the instruction list's system globals); the simulator's linker resolves
// references to the names to the addresses, and its core takes the
// addresses of the registers it models from here.
#pragma once

#include <cstdint>
#include <string_view>

struct SpecialRegister {
    const char* name;
    uint8_t address;   // data address (unbanked)
    uint8_t bank;      // SFR bank
    uint8_t bytes;     // 1, or 2 for a pair
    bool is_volatile;  // changed by the hardware between accesses
};

// In the order the compiler declares them.
inline constexpr SpecialRegister special_registers[] = {
    {"INDF0", 0x00, 0, 1, false},  {"FSR0", 0x01, 0, 1, false},    {"PCL", 0x02, 0, 1, true},
    {"PCLATH", 0x03, 0, 1, false}, {"ALUSTA", 0x04, 0, 1, true},   {"T0STA", 0x05, 0, 1, false},
    {"CPUSTA", 0x06, 0, 1, true},  {"INTSTA", 0x07, 0, 1, true},   {"INDF1", 0x08, 0, 1, false},
    {"FSR1", 0x09, 0, 1, false},   {"WREG", 0x0A, 0, 1, false},    {"TMR0L", 0x0B, 0, 1, true},
    {"TMR0H", 0x0C, 0, 1, true},   {"TBLPTR", 0x0D, 0, 2, false},  {"TBLPTRL", 0x0D, 0, 1, false},
    {"TBLPTRH", 0x0E, 0, 1, false}, {"BSR", 0x0F, 0, 1, false},    {"PROD", 0x18, 0, 2, false},
    {"PRODL", 0x18, 0, 1, false},  {"PRODH", 0x19, 0, 1, false},
};

// The row of a name, or null.
constexpr const SpecialRegister* find_special_register(std::string_view name) {
    for (const SpecialRegister& r : special_registers)
        if (name == r.name) return &r;
    return nullptr;
}

// The address of a register named in the source; a name without a row
// does not compile.
consteval uint8_t special_register_address(std::string_view name) {
    // By index rather than through find_special_register: a pointer
    // compared with null is not a constant expression once the sanitizers
    // instrument the comparison.
    for (const SpecialRegister& r : special_registers)
        if (name == r.name) return r.address;
    throw "not a special-function register";
}
