// The run harness's linker (see link.h).
//
// Three passes over the objects: place every section (program memory, then
// data memory), enter the symbols (the harness's own, then each object's
// definitions), and copy the contents with their relocations applied. Each
// pass collects errors and carries on where it can, so one run reports every
// undefined symbol rather than the first.
#include "sim/link.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>

#include "machine/mgproc.h"
#include "machine/sfr.h"
#include "sim/isa.h"

namespace qxsim {

namespace {

// Masking a section's flags with these bits must leave exactly one of the four kinds; link()
// refuses any other result.
constexpr uint32_t KIND_BITS = STYP_TEXT | STYP_DATA | STYP_BSS | STYP_DATA_ROM;
// One past the last program word (64K words).
constexpr uint32_t PROGRAM_END = 0x10000;
// Data memory is BANK_COUNT banks of BANK_SIZE bytes, and general registers start at GPR_START
// within each bank.
constexpr uint32_t BANK_SIZE = 0x100;
constexpr uint32_t GPR_START = 0x20;
constexpr uint32_t BANK_COUNT = 16;
constexpr uint32_t MIN_STACK_BYTES = 32;

// Where one section went.
struct Placement {
    uint32_t kind = 0;     // STYP_TEXT, STYP_DATA, STYP_BSS or STYP_DATA_ROM
    uint32_t base = 0;     // word address (program memory) or data address
    uint32_t units = 0;    // words (program memory) or bytes (data)
    // Set only once the section has an address. Sections left unplaced are skipped when loading,
    // and their symbols get no address.
    bool placed = false;
};

// A taken half-open range, in program words or data addresses, with a label for overlap and
// full-memory messages.
struct Interval {
    uint32_t begin, end;
    std::string what;
};

// A global definition: its address and who made it (an object's index, or
// -1 for the run harness).
struct Global {
    LinkedSymbol symbol;
    int owner = -1;
    // The symbol's COFF type word; find_main reads it to choose the result width.
    uint16_t type = 0;
};

// The output is zero-padded lowercase hex, e.g. hex(0x2A, 3) is "0x02a".
std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*" PRIx32, digits, value);
    return text;
}

// Holds the state of one link. link() runs the passes in a fixed order because each depends on
// earlier ones: placement sets the harness symbols' addresses, record_sections gives the section
// indexes that define_object_symbols stores, symbols must exist before relocation, and the copy
// table comes last.
class Linker {
public:
    Linker(const std::vector<Coff>& objects, const std::vector<std::string>& names, LinkedImage& image,
           const LinkOptions& options)
        : objects_(objects), names_(names), image_(image), options_(options) {}

    bool link(std::string& errors);

private:
    // Errors are collected rather than returned at once, so passes keep going and link() reports
    // all of them.
    void error(const std::string& text) { errors_.push_back(text); }
    std::string section_label(size_t o, size_t s) const {
        return "section '" + coffSectionName(objects_[o], objects_[o].sections[s].header) + "' of " + names_[o];
    }

    // Calls fn(object, section, placement, header) for every section, in
    // object and section order.
    template <typename Fn> void each_section(Fn fn) {
        for (size_t o = 0; o < objects_.size(); ++o)
            for (size_t s = 0; s < objects_[o].sections.size(); ++s)
                fn(o, s, placements_[o][s], objects_[o].sections[s].header);
    }
    void place_absolute(bool program);
    void place_program();
    void place_data();
    void find_near_sections();
    bool find_program_room(uint32_t& cursor, uint32_t words, const std::string& what, uint32_t& at);
    bool find_data_room(uint32_t& cursor, uint32_t bytes, const std::string& what, uint32_t& at);
    void define_harness_symbols();
    void define_object_symbols();
    void define_global(const std::string& name, const Global& global);
    // The address of symbol `index` of object `o` (false when it has none;
    // the error is reported).
    bool symbol_address(size_t o, uint32_t index, uint32_t& address, std::string& name);
    void load_contents();
    void relocate(size_t o, size_t s, const CoffReloc& r);
    void find_main();
    void record_sections();
    void add_copy_table();

    const std::vector<Coff>& objects_;
    const std::vector<std::string>& names_;
    LinkedImage& image_;
    const LinkOptions& options_;
    // Where program placement stopped; add_copy_table continues from here so its routine and table
    // follow everything else.
    uint32_t program_cursor_ = CODE_START;
    std::vector<std::vector<int>> section_index_;  // LinkedImage::sections index of each object's section
    std::vector<std::vector<Placement>> placements_;
    // Data sections whose code reaches them with no bank selection (see
    // find_near_sections), by object and section.
    std::vector<std::vector<bool>> near_;
    bool any_near_ = false;
    bool stack_used_ = false;
    std::vector<Interval> program_used_;
    std::vector<Interval> data_used_;
    // An ordered map, so the image receives global symbols in name order.
    std::map<std::string, Global> globals_;
    // Each undefined name is reported once, however many relocations refer to it.
    std::set<std::string> reported_undefined_;
    std::vector<std::string> errors_;
};

// For code, 7 raw bytes give 3 words and the odd byte is ignored. For program-memory data, 7 bytes
// give 4 words, packed two per word. Uninitialised sections have no raw bytes and use s_size.
// Initialised data counts bytes. Kind 0 falls to the default.
uint32_t section_units(const CoffSection& section, uint32_t kind) {
    switch (kind) {
    case STYP_TEXT: return static_cast<uint32_t>(section.raw.size() / 2);
    case STYP_DATA_ROM: return static_cast<uint32_t>((section.raw.size() + 1) / 2);
    case STYP_BSS: return section.header.s_size;
    default: return static_cast<uint32_t>(section.raw.size());
    }
}

bool in_program_memory(uint32_t kind) { return kind == STYP_TEXT || kind == STYP_DATA_ROM; }

// Half-open ranges, so touching ranges do not overlap and an empty range overlaps nothing.
bool overlaps(const Interval& a, uint32_t begin, uint32_t end) { return begin < a.end && a.begin < end; }

// First fit from the cursor. The candidate jumps past each taken interval it overlaps, and the
// scan repeats until a full pass moves nothing, because a jump can land inside an interval met
// earlier in the list. With cursor 0x10, taken [0x10,0x40) and [0x40,0x50), and 8 words, it lands
// at 0x50. On success the interval is recorded and the cursor moves past it.
bool Linker::find_program_room(uint32_t& cursor, uint32_t words, const std::string& what, uint32_t& at) {
    uint32_t begin = cursor;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Interval& used : program_used_) {
            if (words != 0 && overlaps(used, begin, begin + words)) {
                begin = used.end;
                moved = true;
            }
        }
    }
    if (begin + words > PROGRAM_END) {
        error("program memory full: " + what + " (" + std::to_string(words) + " words) does not fit");
        return false;
    }
    at = begin;
    cursor = begin + words;
    program_used_.push_back({begin, begin + words, what});
    return true;
}

// Absolute sections of one memory go to their own address, if the place is
// one that sections may take there (checked before any sum that could
// overflow); overlaps are reported.
void Linker::place_absolute(bool program) {
    std::vector<Interval>& taken = program ? program_used_ : data_used_;
    each_section([&](size_t o, size_t s, Placement& p, const CoffSectionHeader& h) {
        // Only absolute sections of a valid kind in the requested memory are handled here.
        if (!(h.s_flags & STYP_ABS) || p.kind == 0 || in_program_memory(p.kind) != program) return;
        std::string what = section_label(o, s);
        // f is the offset within the 256-byte bank.
        uint32_t begin = h.s_paddr, f = begin & 0xFF;
        // The test uses a subtraction, so begin + units cannot wrap.
        if (program && (begin >= PROGRAM_END || p.units > PROGRAM_END - begin)) {
            error("program memory full: " + what + " at " + hex(begin, 4) + " runs past the end");
            return;
        }
        // Unbanked means lying in 0x1A-0x1F and ending by 0x20. Banked means within banks 0-15,
        // starting at 0x20 or higher in its bank, and not running past the bank's end. So 0x120
        // with 0x20 bytes passes, and 0x1F0 with 0x20 bytes fails.
        bool unbanked = begin >= 0x1A && begin < GPR_START && p.units <= GPR_START - begin;
        bool banked = begin < BANK_COUNT * BANK_SIZE && f >= GPR_START && p.units <= BANK_SIZE - f;
        if (!program && !unbanked && !banked) {
            error(what + " at " + hex(begin, 3) + " does not lie in general registers");
            return;
        }
        uint32_t end = begin + p.units;
        // An overlap is reported, but the section still takes its address so later passes can go
        // on.
        for (const Interval& used : taken)
            if (p.units != 0 && overlaps(used, begin, end))
                error(what + " at " + hex(begin, program ? 4 : 3) + " overlaps " + used.what);
        taken.push_back({begin, end, what});
        p.base = begin;
        p.placed = true;
    });
}

void Linker::place_program() {
    // Words 0 to CODE_START are reserved first so no section lands on the start-up code. Absolute
    // sections go next, then code, the arithmetic library, and program-memory data.
    program_used_.push_back({0, CODE_START, "the start-up code"});
    place_absolute(true);
    uint32_t cursor = CODE_START;
    auto place_kind = [&](uint32_t kind) {
        each_section([&](size_t o, size_t s, Placement& p, const CoffSectionHeader&) {
            if (p.kind == kind && !p.placed) p.placed = find_program_room(cursor, p.units, section_label(o, s), p.base);
        });
    };
    place_kind(STYP_TEXT);
    uint32_t routines = 0;
    // If there is no room, routines stays 0 and the error is already recorded.
    if (find_program_room(cursor, ARITH_ROUTINE_COUNT * ARITH_ROUTINE_WORDS, "the arithmetic library", routines))
        image_.arithmetic.routines = static_cast<uint16_t>(routines);
    place_kind(STYP_DATA_ROM);
    program_cursor_ = cursor;
}

// Data sections go to GPR bank space (0x20..0xFF of a bank) and never
// straddle a bank.
bool Linker::find_data_room(uint32_t& cursor, uint32_t bytes, const std::string& what, uint32_t& at) {
    uint32_t begin = cursor;
    // A section larger than one bank's general registers (0xE0 bytes) cannot fit anywhere and
    // fails at once.
    if (bytes <= BANK_SIZE - GPR_START) {
        for (bool moved = true; moved && begin < BANK_COUNT * BANK_SIZE;) {
            moved = false;
            // A candidate below 0x20 in its bank moves up to that bank's 0x20.
            if ((begin & 0xFF) < GPR_START) begin = (begin & ~0xFFu) + GPR_START;
            // A section that would cross the bank end moves to the next bank's 0x20: cursor 0xF0
            // with 0x20 bytes becomes 0x120.
            if ((begin & 0xFF) + bytes > BANK_SIZE) {
                begin = ((begin >> 8) + 1) * BANK_SIZE + GPR_START;
                moved = true;
                continue;
            }
            // data_used_ holds the absolute sections. Sections placed here stay clear of each
            // other because the cursor only moves forward past each one.
            for (const Interval& used : data_used_) {
                if (bytes != 0 && overlaps(used, begin, begin + bytes)) {
                    begin = used.end;
                    moved = true;
                }
            }
        }
        // The loop can carry begin past the last bank, so the final place is checked against the
        // end of data memory.
        if (begin + bytes <= BANK_COUNT * BANK_SIZE) {
            at = begin;
            cursor = begin + bytes;
            return true;
        }
    }
    error("data memory full: " + what + " (" + std::to_string(bytes) + " bytes) does not fit");
    return false;
}

// A data section is near when the code reaches one of its symbols as a
// file register or takes its low address byte as an 8-bit pointer, and no
// object ever selects that symbol's bank or takes its bank byte: such code
// works only while the bank register holds bank 0, so the section must lie
// in bank 0. Symbols are matched by name across objects (statics within
// their object).
void Linker::find_near_sections() {
    // DIRECT marks a reach with no bank choice; BANKED marks a bank selection or a bank byte
    // taken.
    enum : uint8_t { DIRECT = 1, BANKED = 2 };
    std::map<std::string, uint8_t> by_name;
    // Statics are keyed by object and symbol index, because equal static names in different
    // objects are different symbols.
    std::map<std::pair<size_t, uint32_t>, uint8_t> by_static;
    // Returns null for an index that is out of range or names an auxiliary entry, so such
    // relocations mark nothing.
    auto flags_of = [&](size_t o, uint32_t index) -> uint8_t* {
        const Coff& coff = objects_[o];
        if (index >= coff.symbols.size() || coff.symbols[index].is_aux) return nullptr;
        const CoffSymbol& sym = coff.symbols[index].sym;
        if (sym.n_sclass == C_STAT) return &by_static[{o, index}];
        return &by_name[coffSymbolName(coff, sym)];
    };
    for (size_t o = 0; o < objects_.size(); ++o)
        for (const CoffSection& section : objects_[o].sections) {
            if ((section.header.s_flags & STYP_TEXT) == 0) continue;
            for (const CoffReloc& r : section.relocs) {
                uint8_t flag = 0;
                // File-register and low-byte relocations reach an address directly; bank
                // selection, high byte, movlr and movlb relocations show that the symbol's bank is
                // dealt with.
                if (r.r_type == RELOCT_FILEREG || r.r_type == RELOCT_LOW) flag = DIRECT;
                else if (r.r_type == RELOCT_BANKSEL || r.r_type == RELOCT_HIGH || r.r_type == RELOCT_MOVLR ||
                         r.r_type == RELOCT_MOVLB)
                    flag = BANKED;
                if (flag == 0) continue;
                if (uint8_t* f = flags_of(o, r.r_symndx)) *f |= flag;
            }
        }
    // The software stack is reached through near addresses too, with the
    // bank of `_stack` selected: with near data it must share bank 0, when
    // the code uses it at all.
    auto stack = by_name.find("_stack");
    stack_used_ = stack != by_name.end() && stack->second != 0;
    near_.assign(objects_.size(), {});
    for (size_t o = 0; o < objects_.size(); ++o) {
        const Coff& coff = objects_[o];
        near_[o].assign(coff.sections.size(), false);
        for (size_t i = 0; i < coff.symbols.size(); ++i) {
            if (coff.symbols[i].is_aux) continue;
            const CoffSymbol& sym = coff.symbols[i].sym;
            if (sym.n_scnum <= 0 || static_cast<size_t>(sym.n_scnum) > coff.sections.size()) continue;
            const size_t s = static_cast<size_t>(sym.n_scnum - 1);
            const Placement& p = placements_[o][s];
            // Absolute sections are skipped because their address is fixed whatever their
            // nearness.
            if ((p.kind != STYP_DATA && p.kind != STYP_BSS) || (coff.sections[s].header.s_flags & STYP_ABS)) continue;
            if (sym.n_sclass != C_EXT && sym.n_sclass != C_STAT) continue;
            const uint8_t* f = flags_of(o, static_cast<uint32_t>(i));
            // Only a symbol marked exactly DIRECT makes its section near. A global used by movwf
            // in one object and by banksel in another ends up with both flags and is not near.
            if (f && *f == DIRECT) {
                near_[o][s] = true;
                any_near_ = true;
            }
        }
    }
}

// The operand bytes, the sections in order, `_stack`. Code that reaches
// near data never selects bank 0 again after selecting the bank of an
// operand byte or of `_stack`, so with near data all of these must lie in
// bank 0: otherwise the link fails instead of running code that reads and
// writes other bytes.
void Linker::place_data() {
    // Absolute sections are placed first so the cursor steps around them. Near sections are found
    // before any relocatable placement because the bank-0 check below needs them.
    place_absolute(false);
    find_near_sections();
    uint32_t cursor = GPR_START;
    uint32_t operands = 0;
    // The operand bytes are placed first from 0x20, so they get bank 0 whenever it has room.
    if (find_data_room(cursor, ARITH_OPERAND_COUNT, "the arithmetic library's operand bytes", operands))
        image_.arithmetic.operands = static_cast<uint16_t>(operands);
    std::string outside;  // the first near thing placed outside bank 0
    if (operands + ARITH_OPERAND_COUNT > BANK_SIZE) outside = "the arithmetic library's operand bytes";
    // Overlay sections of one name share the place of the first one, sized
    // for the largest.
    std::map<std::string, uint32_t> overlay_size;
    std::map<std::string, uint32_t> overlay_base;
    // First pass: each overlay name gets the size of its largest section, so the first one placed
    // reserves enough room for all of them.
    each_section([&](size_t o, size_t, Placement& p, const CoffSectionHeader& h) {
        if (h.s_flags & STYP_OVERLAY) {
            uint32_t& size = overlay_size[coffSectionName(objects_[o], h)];
            size = std::max(size, p.units);
        }
    });
    each_section([&](size_t o, size_t s, Placement& p, const CoffSectionHeader& h) {
        if ((p.kind != STYP_DATA && p.kind != STYP_BSS) || p.placed) return;
        if (!(h.s_flags & STYP_OVERLAY)) {
            p.placed = find_data_room(cursor, p.units, section_label(o, s), p.base);
        } else {
            std::string name = coffSectionName(objects_[o], h);
            auto known = overlay_base.find(name);
            if (known != overlay_base.end()) {
                p.base = known->second;
                p.placed = true;
            } else {
                p.placed = find_data_room(cursor, overlay_size[name], section_label(o, s), p.base);
                if (p.placed) overlay_base[name] = p.base;
            }
        }
        // Records only the first near section that ends past bank 0.
        if (p.placed && near_[o][s] && p.base + p.units > BANK_SIZE && outside.empty())
            outside = section_label(o, s) + " (near data)";
    });
    // `_stack` and at least MIN_STACK_BYTES of stack after it in one bank.
    uint32_t stack = 0;
    // find_data_room keeps one request inside one bank, so `_stack` and its stack share a bank.
    if (find_data_room(cursor, 1 + MIN_STACK_BYTES, "_stack and the software stack", stack)) {
        image_.stack_address = static_cast<uint16_t>(stack);
        // `_stack` starts out holding the address of the byte after it. With stack at 0x60,
        // data[0x60] becomes 0x61.
        image_.data[stack] = static_cast<uint8_t>(stack + 1);
        if (stack_used_ && stack >= BANK_SIZE && outside.empty()) outside = "_stack and the software stack";
    }
    // Data outside bank 0 is an error only when some section is near; otherwise `outside` is
    // ignored.
    if (any_near_ && !outside.empty())
        error("near data does not fit bank 0: " + outside +
              " would lie outside it, while code reaches data without selecting bank 0 (give data a bank "
              "with far data, /Mc or /Ml, or make it smaller)");
}

// The first definition of a name is kept. A second one is reported, naming both owners.
void Linker::define_global(const std::string& name, const Global& global) {
    auto [it, fresh] = globals_.emplace(name, global);
    if (fresh) return;
    std::string first = it->second.owner < 0 ? "the run harness" : names_[it->second.owner];
    std::string second = global.owner < 0 ? "the run harness" : names_[global.owner];
    error("symbol '" + name + "' defined twice (in " + first + " and " + second + ")");
}

void Linker::define_harness_symbols() {
    // Special registers go straight into the table. A later object global with the same name is
    // still reported as defined twice, with the run harness as its first owner.
    for (const SpecialRegister& r : special_registers) {
        Global g;
        g.symbol.address = r.address;
        g.symbol.size = r.bytes;
        globals_.emplace(r.name, g);
    }
    for (int i = 0; i < ARITH_OPERAND_COUNT; ++i) {
        Global g;
        // These addresses come from place_data and place_program, which therefore must run before
        // this.
        g.symbol.address = image_.arithmetic.operands + static_cast<uint32_t>(i);
        define_global(arith_operand_name(i), g);
    }
    for (int i = 0; i < ARITH_ROUTINE_COUNT; ++i) {
        Global g;
        g.symbol.address = image_.arithmetic.routines + static_cast<uint32_t>(i * ARITH_ROUTINE_WORDS);
        g.symbol.in_program = true;
        define_global(arith_routine_name(i), g);
    }
    Global stack;
    stack.symbol.address = image_.stack_address;
    define_global("_stack", stack);
}

// Defined symbols of each object: globals into the shared table, then the
// statics into the image's symbol list for -p.
void Linker::define_object_symbols() {
    std::vector<std::pair<std::string, LinkedSymbol>> statics;
    for (size_t o = 0; o < objects_.size(); ++o) {
        const Coff& coff = objects_[o];
        for (size_t i = 0; i < coff.symbols.size(); ++i) {
            const CoffEntry& e = coff.symbols[i];
            if (e.is_aux) continue;
            const CoffSymbol& sym = e.sym;
            if (sym.n_sclass != C_EXT && sym.n_sclass != C_STAT) continue;
            // Undefined and debug symbols have no address in this object.
            if (sym.n_scnum == N_UNDEF || sym.n_scnum == N_DEBUG) continue;
            std::string name = coffSymbolName(coff, sym);
            uint32_t address = 0;
            // On failure the error has already been reported, or the section was left unplaced.
            if (!symbol_address(o, static_cast<uint32_t>(i), address, name)) continue;
            // A symbol's auxiliary entry, when it has one, follows it directly in the table.
            const CoffAux* aux =
                sym.n_numaux != 0 && i + 1 < coff.symbols.size() && coff.symbols[i + 1].is_aux ? &coff.symbols[i + 1].aux
                                                                                              : nullptr;
            Global g;
            g.owner = static_cast<int>(o);
            g.type = sym.n_type;
            g.symbol.address = address;
            g.symbol.size = coff_object_size(sym.n_type, aux);
            g.symbol.in_program = sym.n_scnum > 0 && (placements_[o][sym.n_scnum - 1].kind == STYP_TEXT ||
                                                      placements_[o][sym.n_scnum - 1].kind == STYP_DATA_ROM);
            g.symbol.is_code = sym.n_scnum > 0 && placements_[o][sym.n_scnum - 1].kind == STYP_TEXT;
            // Uses the indexes from record_sections, which link() runs just before this.
            if (sym.n_scnum > 0) g.symbol.section = section_index_[o][sym.n_scnum - 1];
            // Statics never enter globals_, so they cannot satisfy a reference from another
            // object; they reach the image only for -p.
            if (sym.n_sclass == C_EXT) define_global(name, g);
            else statics.emplace_back(name, g.symbol);
        }
    }
    for (const auto& [name, global] : globals_) image_.symbols.emplace(name, global.symbol);
    for (const auto& [name, symbol] : statics) image_.symbols.emplace(name, symbol);
}

bool Linker::symbol_address(size_t o, uint32_t index, uint32_t& address, std::string& name) {
    const Coff& coff = objects_[o];
    if (index >= coff.symbols.size() || coff.symbols[index].is_aux) {
        error(names_[o] + ": relocation refers to symbol index " + std::to_string(index) +
              ", which is not a symbol entry");
        return false;
    }
    const CoffSymbol& sym = coff.symbols[index].sym;
    name = coffSymbolName(coff, sym);
    // An absolute symbol's value is its address as it stands.
    if (sym.n_scnum == N_ABS) {
        address = sym.n_value;
        return true;
    }
    // External references resolve through globals_, which holds the harness symbols and, once
    // define_object_symbols has run, every object's globals.
    if (sym.n_scnum == N_UNDEF) {
        auto found = globals_.find(name);
        if (found != globals_.end()) {
            address = found->second.symbol.address;
            return true;
        }
        if (reported_undefined_.insert(name).second)
            error("undefined symbol '" + name + "' (referenced in " + names_[o] + ")");
        return false;
    }
    if (sym.n_scnum < 0 || static_cast<size_t>(sym.n_scnum) > coff.sections.size()) {
        error(names_[o] + ": symbol '" + name + "' has no section to be placed in");
        return false;
    }
    size_t s = static_cast<size_t>(sym.n_scnum - 1);
    const Placement& p = placements_[o][s];
    if (!p.placed) return false;  // the placement error was reported
    // The offset inside the section is kept. A symbol at 0x104 in a section whose header address
    // is 0x100, placed at 0x340, resolves to 0x344.
    address = p.base + (sym.n_value - coff.sections[s].header.s_paddr);
    return true;
}

void Linker::relocate(size_t o, size_t s, const CoffReloc& r) {
    const Placement& p = placements_[o][s];
    uint32_t symbol = 0;
    std::string name;
    if (!symbol_address(o, r.r_symndx, symbol, name)) return;
    // r_offset is a signed addend applied to the symbol's address.
    uint32_t value = static_cast<uint32_t>(static_cast<int32_t>(symbol) + r.r_offset);
    // Bits 8-11 of a data address give its bank number (0-15).
    uint32_t bank = (value >> 8) & 0xF;
    std::string where = section_label(o, s) + " offset " + std::to_string(r.r_vaddr);
    if (p.kind == STYP_TEXT) {
        // r_vaddr is a byte offset, and code words are two bytes each.
        uint32_t index = r.r_vaddr / 2;
        if (index >= p.units) {
            error(where + ": relocation outside the section");
            return;
        }
        uint32_t address = p.base + index;
        uint16_t& word = image_.program[address];
        switch (r.r_type) {
        case RELOCT_CALL:
        case RELOCT_GOTO:
            // call and goto hold 13 address bits, so the target must share the instruction's
            // 8K-word page. A goto at 0x2010 (page 1) to 0x1FF0 (page 0) is refused.
            if ((value >> 13) != (address >> 13)) {
                error(std::string(r.r_type == RELOCT_CALL ? "call" : "goto") + " at " + hex(address, 4) + " to '" +
                      name + "' (" + hex(value, 4) + ") leaves its 8K-word page");
                return;
            }
            // The top three bits, the opcode, are kept.
            word = static_cast<uint16_t>((word & 0xE000) | (value & 0x1FFF));
            return;
        case RELOCT_HIGH: word = static_cast<uint16_t>((word & 0xFF00) | ((value >> 8) & 0xFF)); return;
        case RELOCT_LOW:
        case RELOCT_FILEREG: word = static_cast<uint16_t>((word & 0xFF00) | (value & 0xFF)); return;
        case RELOCT_P:
            // This operand is a register 0x00-0x1F held in bits 8-12 of the word.
            if ((value & 0xFF) > 0x1F) {
                error("'" + name + "' (" + hex(value, 3) + ") used at " + hex(address, 4) +
                      " is not a register address 0x00-0x1F");
                return;
            }
            word = static_cast<uint16_t>((word & 0xE0FF) | (value & 0x1F) << 8);
            return;
        case RELOCT_BANKSEL: {
            uint32_t f = value & 0xFF;
            // A target at 0x10-0x17 becomes movlb with the bank. Any other address below 0x20
            // needs no bank selection and becomes nop. General registers become movlr with the
            // bank.
            if (f >= 0x10 && f <= 0x17) word = encode_word(OP_MOVLB, static_cast<int32_t>(bank));
            else if (f < GPR_START) word = encode_word(OP_NOP);
            else word = encode_word(OP_MOVLR, static_cast<int32_t>(bank));
            return;
        }
        // Page selection is never emitted; the word becomes nop.
        case RELOCT_PAGESEL: word = encode_word(OP_NOP); return;
        // movlr takes the bank in bits 4-7, and movlb takes it in bits 0-3.
        case RELOCT_MOVLR: word = static_cast<uint16_t>((word & 0xFF0F) | bank << 4); return;
        case RELOCT_MOVLB: word = static_cast<uint16_t>((word & 0xFFF0) | bank); return;
        default: error(where + ": unknown relocation kind " + std::to_string(r.r_type)); return;
        }
    }
    if (p.kind == STYP_BSS) {
        error(where + ": relocation in a section without contents");
        return;
    }
    // In data bytes, only high-byte, low-byte and file-register relocations can be applied.
    uint8_t byte;
    if (r.r_type == RELOCT_HIGH) byte = static_cast<uint8_t>(value >> 8);
    else if (r.r_type == RELOCT_LOW || r.r_type == RELOCT_FILEREG) byte = static_cast<uint8_t>(value);
    else {
        error(where + ": relocation kind " + std::to_string(r.r_type) + " cannot apply to a data byte");
        return;
    }
    size_t size = objects_[o].sections[s].raw.size();
    if (r.r_vaddr >= size) {
        error(where + ": relocation outside the section");
        return;
    }
    if (p.kind == STYP_DATA) {
        image_.data[p.base + r.r_vaddr] = byte;
        return;
    }
    // Program-memory data packs bytes two per word, with even offsets in the low half.
    uint16_t& word = image_.program[p.base + r.r_vaddr / 2];
    word = r.r_vaddr % 2 == 0 ? static_cast<uint16_t>((word & 0xFF00) | byte)
                              : static_cast<uint16_t>((word & 0x00FF) | byte << 8);
}

void Linker::load_contents() {
    for (size_t o = 0; o < objects_.size(); ++o) {
        for (size_t s = 0; s < objects_[o].sections.size(); ++s) {
            const Placement& p = placements_[o][s];
            if (!p.placed) continue;
            const std::vector<uint8_t>& raw = objects_[o].sections[s].raw;
            if (p.kind == STYP_TEXT) {
                // Code words are stored low byte first in the section's raw bytes.
                for (uint32_t i = 0; i < p.units; ++i)
                    image_.program[p.base + i] = static_cast<uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
            } else if (p.kind == STYP_DATA_ROM) {
                for (size_t i = 0; i < raw.size(); ++i) {
                    uint16_t& word = image_.program[p.base + i / 2];
                    word = i % 2 == 0 ? static_cast<uint16_t>((word & 0xFF00) | raw[i])
                                      : static_cast<uint16_t>((word & 0x00FF) | raw[i] << 8);
                }
            } else if (p.kind == STYP_DATA) {
                std::copy(raw.begin(), raw.end(), image_.data.begin() + p.base);
            }
            // Relocations are applied after the contents are copied, so they patch the loaded
            // words.
            for (const CoffReloc& r : objects_[o].sections[s].relocs) relocate(o, s, r);
        }
    }
    // Each routine slot is a trap word followed by return. The trap addresses are listed for the
    // run harness to recognise.
    for (int i = 0; i < ARITH_ROUTINE_COUNT; ++i) {
        uint32_t at = image_.arithmetic.routines + static_cast<uint32_t>(i * ARITH_ROUTINE_WORDS);
        image_.program[at] = arith_trap_word(i);
        image_.program[at + 1] = encode_word(OP_RETURN);
        image_.trap_addresses.push_back(static_cast<uint16_t>(at));
    }
}

void Linker::find_main() {
    auto found = globals_.find("main");
    // A `main` known only as a harness symbol (owner -1) does not count.
    if (found == globals_.end() || found->second.owner < 0) {
        error("undefined symbol 'main'");
        return;
    }
    const Global& main = found->second;
    if (!main.symbol.in_program) {
        error("'main' is not in program memory");
        return;
    }
    image_.main_address = static_cast<uint16_t>(main.symbol.address);
    // A pointer or a 16-bit integer comes back in FSR1:W, anything else in W.
    uint16_t base = coffBaseType(main.type);
    bool pointer = coffDerivedType(main.type, 1) == DT_PTR;
    bool wide = base == T_SHORT || base == T_INT || base == T_USHORT || base == T_UINT;
    // So int main gives 16 bits, char main gives 8, and a pointer-returning main gives 16.
    image_.result_bits = pointer || wide ? 16 : 8;
    // This start-up jumps straight to main. add_copy_table overwrites it when a copy table is
    // built.
    std::array<uint16_t, STARTUP_WORDS> startup = startup_words(image_.main_address);
    std::copy(startup.begin(), startup.end(), image_.program.begin());
}

// The pieces in placement order, program memory first; each object section
// gets its index for its symbols.
void Linker::record_sections() {
    struct Piece {
        LinkedSection section;
        size_t object = 0, index = 0;
        bool from_object = false;
    };
    std::vector<Piece> pieces;
    // Adds a piece with no object behind it.
    auto own = [&](const std::string& name, bool program, uint32_t base, uint32_t units, bool contents) {
        Piece piece;
        piece.section = {name, "", program, contents, base, units};
        pieces.push_back(piece);
    };
    own("start-up", true, 0, CODE_START, true);
    own("arithmetic library", true, image_.arithmetic.routines, ARITH_ROUTINE_COUNT * ARITH_ROUTINE_WORDS, true);
    own("arithmetic operands", false, image_.arithmetic.operands, ARITH_OPERAND_COUNT, false);
    // The stack entry runs from `_stack` to the end of its bank.
    own("_stack", false, image_.stack_address, BANK_SIZE - (image_.stack_address & 0xFFu), true);
    section_index_.assign(objects_.size(), {});
    std::set<std::pair<std::string, uint32_t>> overlays;
    for (size_t o = 0; o < objects_.size(); ++o) {
        section_index_[o].assign(objects_[o].sections.size(), -1);
        for (size_t s = 0; s < objects_[o].sections.size(); ++s) {
            const Placement& p = placements_[o][s];
            const CoffSectionHeader& h = objects_[o].sections[s].header;
            if (!p.placed) continue;
            Piece piece;
            piece.section = {coffSectionName(objects_[o], h), names_[o], in_program_memory(p.kind),
                             p.kind != STYP_BSS, p.base, p.units};
            piece.object = o;
            piece.index = s;
            piece.from_object = true;
            // An overlay's bytes are listed once, sized for the largest.
            if ((h.s_flags & STYP_OVERLAY) && !overlays.insert({piece.section.name, p.base}).second) continue;
            pieces.push_back(piece);
        }
    }
    // Program memory comes first, then ascending base. The sort is stable, so pieces with equal
    // bases keep their insertion order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (a.section.in_program != b.section.in_program) return a.section.in_program;
        return a.section.base < b.section.base;
    });
    for (const Piece& piece : pieces) {
        if (piece.from_object) section_index_[piece.object][piece.index] = static_cast<int>(image_.sections.size());
        image_.sections.push_back(piece.section);
    }
    // Overlay sections after the first share its entry.
    for (size_t o = 0; o < objects_.size(); ++o)
        for (size_t s = 0; s < objects_[o].sections.size(); ++s) {
            // Overlay sections skipped above take the entry of the first one, matched by name and
            // data base.
            if (section_index_[o][s] >= 0 || !placements_[o][s].placed) continue;
            for (size_t i = 0; i < image_.sections.size(); ++i)
                if (!image_.sections[i].in_program && image_.sections[i].base == placements_[o][s].base &&
                    image_.sections[i].name == coffSectionName(objects_[o], objects_[o].sections[s].header))
                    section_index_[o][s] = static_cast<int>(i);
        }
}

// The copy routine and its table (see link.h), placed after everything
// else; the start-up then calls the routine.
void Linker::add_copy_table() {
    struct Run {
        uint32_t address, count;
    };
    std::vector<Run> runs;
    // Collects runs of nonzero initial bytes, skipping 0x00-0x19 of every bank. A run holds at
    // most 255 bytes and never continues across a bank start. Bytes at 0x20, 0x21 and 0x23 give
    // runs (0x20, 2) and (0x23, 1).
    for (uint32_t address = 0; address < DATA_BYTES; ++address) {
        if (image_.data[address] == 0 || (address & 0xFF) < 0x1A) continue;
        bool extend = !runs.empty() && runs.back().address + runs.back().count == address &&
                      runs.back().count < 255 && (address & 0xFF) != 0;
        if (extend) ++runs.back().count;
        else runs.push_back({address, 1});
    }
    constexpr uint32_t ROUTINE_WORDS = 28;
    // Each run needs a count word, an address word and one word per byte, and one zero word ends
    // the table. The example above needs 1 + 4 + 3 = 8 words.
    uint32_t table_words = 1;
    for (const Run& run : runs) table_words += 2 + run.count;
    uint32_t routine = 0;
    if (!find_program_room(program_cursor_, ROUTINE_WORDS, "the start-up's data copy", routine)) return;
    uint32_t table = 0;
    if (!find_program_room(program_cursor_, table_words, "the initial-data table", table)) return;
    // The routine's gotos carry 13 address bits, so the whole routine must lie in one 8K-word
    // page.
    if ((routine >> 13) != ((routine + ROUTINE_WORDS - 1) >> 13)) {
        error("the start-up's data copy at " + hex(routine, 4) + " would straddle an 8K-word page");
        return;
    }
    // Turns an offset within the routine into a 13-bit goto target.
    auto at = [&](uint32_t offset) { return static_cast<int32_t>((routine + offset) & 0x1FFF); };
    uint16_t main = image_.main_address;
    const uint16_t words[ROUTINE_WORDS] = {
        encode_word(OP_MOVLW, static_cast<int32_t>(table >> 8)),
        encode_word(OP_MOVWF, REG_TBLPTRH),
        encode_word(OP_MOVLW, static_cast<int32_t>(table & 0xFF)),
        encode_word(OP_MOVWF, REG_TBLPTRL),
        encode_word(OP_MOVLW, 0xD0),  // FSR0 steps up after each access
        encode_word(OP_MOVWF, REG_ALUSTA),
        encode_instruction(OP_TABLRD, {0, 1, REG_WREG}),  // latch: the first count
        encode_instruction(OP_TLRD, {0, REG_FSR1}),       // 7: a record
        encode_word(OP_TSTFSZ, REG_FSR1),
        encode_word(OP_GOTO, at(11)),
        encode_word(OP_GOTO, at(20)),
        encode_instruction(OP_TABLRD, {0, 1, REG_WREG}),  // 11: the address word
        encode_instruction(OP_TLRD, {0, REG_FSR0}),
        encode_instruction(OP_TLRD, {1, REG_BSR}),
        encode_instruction(OP_TABLRD, {0, 1, REG_WREG}),  // 14: a byte
        encode_instruction(OP_TLRD, {0, REG_INDF0}),
        encode_instruction(OP_DECFSZ, {REG_FSR1, 1}),
        encode_word(OP_GOTO, at(14)),
        encode_instruction(OP_TABLRD, {0, 1, REG_WREG}),  // the next count
        encode_word(OP_GOTO, at(7)),
        encode_word(OP_MOVLW, ALUSTA_RESET),  // 20: done
        encode_word(OP_MOVWF, REG_ALUSTA),
        encode_word(OP_MOVLB, 0),
        encode_word(OP_MOVLR, 0),
        encode_word(OP_MOVLW, main >> 8),
        encode_word(OP_MOVWF, REG_PCLATH),
        encode_word(OP_MOVLW, main & 0xFF),
        encode_word(OP_MOVWF, REG_PCL),  // jumps to PCLATH:W
    };
    std::copy(std::begin(words), std::end(words), image_.program.begin() + routine);
    uint32_t w = table;
    for (const Run& run : runs) {
        image_.program[w++] = static_cast<uint16_t>(run.count);
        // The address word holds the bank in bits 12-15 and the low byte in bits 0-7; 0x123
        // becomes 0x1023. The routine reads the low half into FSR0 and the high half into BSR.
        image_.program[w++] = static_cast<uint16_t>(((run.address >> 8) << 12) | (run.address & 0xFF));
        // Each byte takes the low half of its own word.
        for (uint32_t i = 0; i < run.count; ++i) image_.program[w++] = image_.data[run.address + i];
    }
    // A zero count ends the routine's loop.
    image_.program[w] = 0;
    // The start-up now calls the copy routine, which ends by jumping to main.
    std::array<uint16_t, STARTUP_WORDS> startup = startup_words(static_cast<uint16_t>(routine));
    std::copy(startup.begin(), startup.end(), image_.program.begin());
    // The image description that image_from_program reads back from a HEX file: mark, routine
    // address, operand address and flags.
    uint16_t* d = image_.program.data() + FIRMWARE_DESCRIPTOR_AT;
    d[0] = FIRMWARE_MARK;
    d[1] = image_.arithmetic.routines;
    d[2] = image_.arithmetic.operands;
    d[3] = static_cast<uint16_t>((image_.result_bits == 16 ? FIRMWARE_WIDE_RESULT : 0) |
                                 (image_.has_multiplier ? FIRMWARE_MULTIPLIER : 0));
    image_.sections.push_back({"data copy", "", true, true, routine, ROUTINE_WORDS});
    image_.sections.push_back({"initial-data table", "", true, true, table, table_words});
}

bool Linker::link(std::string& errors) {
    image_.program.assign(PROGRAM_WORDS, 0);
    image_.data.assign(DATA_BYTES, 0);
    // The multiplier is assumed present unless an object was built for the QX100.
    image_.has_multiplier = true;
    placements_.resize(objects_.size());
    for (size_t o = 0; o < objects_.size(); ++o) {
        const Coff& coff = objects_[o];
        if (coff.opt_header.proc_type == procCoffType(QX100_ID)) image_.has_multiplier = false;
        for (const CoffSection& section : coff.sections) {
            Placement p;
            p.kind = section.header.s_flags & KIND_BITS;
            if (p.kind != STYP_TEXT && p.kind != STYP_DATA && p.kind != STYP_BSS && p.kind != STYP_DATA_ROM) {
                error("section '" + coffSectionName(coff, section.header) + "' of " + names_[o] +
                      " is neither code nor data");
                // A section of kind 0 is never placed, and its symbols get no address.
                p.kind = 0;
            }
            p.units = section_units(section, p.kind);
            placements_[o].push_back(p);
        }
    }
    place_program();
    place_data();
    define_harness_symbols();
    record_sections();
    define_object_symbols();
    load_contents();
    find_main();
    // The copy table is built only when the link so far has no errors, since it reads main's
    // address and the final data.
    if (options_.copy_table && errors_.empty()) add_copy_table();
    errors.clear();
    for (const std::string& line : errors_) errors += line + "\n";
    return errors_.empty();
}

}  // namespace

bool link_objects(const std::vector<Coff>& objects, const std::vector<std::string>& names, LinkedImage& image,
                  std::string& errors, const LinkOptions& options) {
    image = LinkedImage{};
    Linker linker(objects, names, image, options);
    return linker.link(errors);
}

bool image_from_program(const std::vector<uint16_t>& program, LinkedImage& image, std::string& error) {
    image = LinkedImage{};
    const uint16_t* d = program.data() + FIRMWARE_DESCRIPTOR_AT;
    // Besides the mark, the routine and operand addresses must leave room for the whole library,
    // which keeps the trap addresses and operand bytes within memory.
    if (program.size() != PROGRAM_WORDS || d[0] != FIRMWARE_MARK ||
        d[1] > PROGRAM_WORDS - ARITH_ROUTINE_COUNT * ARITH_ROUTINE_WORDS ||
        d[2] > DATA_BYTES - ARITH_OPERAND_COUNT) {
        error = "not a program linked by qxlink (no image description at word " +
                std::to_string(FIRMWARE_DESCRIPTOR_AT) + ")";
        return false;
    }
    image.program = program;
    // Data memory starts zeroed; the image's own start-up copy supplies the initial values.
    image.data.assign(DATA_BYTES, 0);
    image.arithmetic.routines = d[1];
    image.arithmetic.operands = d[2];
    image.result_bits = (d[3] & FIRMWARE_WIDE_RESULT) != 0 ? 16 : 8;
    image.has_multiplier = (d[3] & FIRMWARE_MULTIPLIER) != 0;
    for (int i = 0; i < ARITH_ROUTINE_COUNT; ++i)
        image.trap_addresses.push_back(static_cast<uint16_t>(d[1] + i * ARITH_ROUTINE_WORDS));
    return true;
}

uint16_t coff_object_size(uint16_t type, const CoffAux* aux) {
    uint16_t first = coffDerivedType(type, 0);
    uint16_t base = coffBaseType(type);
    // Arrays, structures, unions and enums take their size from the auxiliary entry, and 1 when
    // there is no entry or it holds 0.
    if (first == DT_ARY || (first == DT_NON && (base == T_STRUCT || base == T_UNION || base == T_ENUM))) {
        uint16_t size = aux != nullptr ? aux->u16(AUX_X_SIZE) : 0;
        return size != 0 ? size : 1;
    }
    if (first == DT_PTR) return 2;
    // Any other derived type, such as a function, counts as 1 byte.
    if (first != DT_NON) return 1;
    switch (base) {
    case T_SHORT:
    case T_INT:
    case T_USHORT:
    case T_UINT: return 2;
    case T_LONG:
    case T_ULONG:
    case T_FLOAT:
    case T_DOUBLE: return 4;
    default: return 1;
    }
}

}  // namespace qxsim
