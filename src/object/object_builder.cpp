// ObjectBuilder (see object_builder.h): fills a Coff item by item.
#include "object/object_builder.h"

#include "machine/instruction.h"
#include "support/cerror.h"

// Only the processor type is set here. The other header fields are left for coffLayout to fill in
// write().
ObjectBuilder::ObjectBuilder(ProcessorId processor) { coff_.opt_header.proc_type = procCoffType(processor); }

// Returns the new count, so the first section is 1, the number every other method takes.
int ObjectBuilder::addSection(const std::string& name, uint32_t flags) {
    CoffSection& s = coff_.sections.emplace_back();
    coffSetSectionName(coff_, s.header, name);
    s.header.s_flags = flags;
    return static_cast<int>(coff_.sections.size());
}

int ObjectBuilder::addAbsoluteSection(const std::string& name, uint32_t flags, uint32_t address) {
    int number = addSection(name, flags | STYP_ABS);
    section(number).header.s_paddr = address;
    return number;
}

// Maps a 1-based number to its vector slot. Any number outside 1..count fails the check.
CoffSection& ObjectBuilder::section(int number) {
    QRN_CHECK(number >= 1 && static_cast<size_t>(number) <= coff_.sections.size(), "object_builder");
    return coff_.sections[number - 1];
}

// The index is the byte count halved: after three words (6 bytes) the next word gets index 3.
// s_size is reset to the stored size after each append.
uint32_t ObjectBuilder::word(int number, uint16_t value) {
    CoffSection& s = section(number);
    uint32_t index = static_cast<uint32_t>(s.raw.size() / 2);
    coffAppendWord(s, value);
    s.header.s_size = static_cast<uint32_t>(s.raw.size());
    return index;
}

// Literals fill operand slots in the order given, at most three. Slots not given are left as
// constructed.
uint32_t ObjectBuilder::instruction(int number, uint8_t opcode, std::initializer_list<int32_t> literals) {
    QRN_CHECK(literals.size() <= 3, "object_builder");
    MachineInstruction entry;
    entry.opcode = opcode;
    int slot = 0;
    for (int32_t value : literals) {
        entry.operand[slot].type = LITERAL_OPERAND;
        entry.operand[slot].data.literal = value;
        ++slot;
    }
    return word(number, mgEncodeInstruction(entry, QX_CORE_KIND));
}

uint32_t ObjectBuilder::byte(int number, uint8_t value) {
    CoffSection& s = section(number);
    uint32_t offset = static_cast<uint32_t>(s.raw.size());
    s.raw.push_back(value);
    s.header.s_size = static_cast<uint32_t>(s.raw.size());
    return offset;
}

// Only the size grows and raw is untouched. A later word or byte call sets s_size back to the raw
// size, which drops the reservation.
void ObjectBuilder::reserve(int number, uint32_t bytes) { section(number).header.s_size += bytes; }

uint32_t ObjectBuilder::wordCount(int number) const {
    return static_cast<uint32_t>(coff_.sections.at(number - 1).raw.size() / 2);
}

void ObjectBuilder::addRelocation(int number, uint32_t r_vaddr, uint32_t symndx, int16_t offset, uint16_t type) {
    section(number).relocs.push_back(CoffReloc{r_vaddr, symndx, offset, type});
}

void ObjectBuilder::addLineNumber(int number, uint32_t srcndx, uint16_t line, uint32_t paddr, uint32_t fcnndx) {
    // Every line-number record gets 1 in its fourth field.
    section(number).linenos.push_back(CoffLineno{srcndx, line, paddr, 1, fcnndx});
}

// The returned index counts auxiliary entries too, so it can be passed as a relocation's symndx.
int ObjectBuilder::addSymbol(const std::string& name, uint32_t value, int16_t scnum, uint16_t type, uint8_t sclass) {
    CoffEntry& e = coff_.symbols.emplace_back();
    coffSetSymbolName(coff_, e.sym, name);
    e.sym.n_value = value;
    e.sym.n_scnum = scnum;
    e.sym.n_type = type;
    e.sym.n_sclass = sclass;
    return static_cast<int>(coff_.symbols.size() - 1);
}

// n_numaux 1 plus the appended is_aux entry lets the writer and reader pair them. The caller fills
// the entry through aux(index).
int ObjectBuilder::addSymbolWithAux(const std::string& name, uint32_t value, int16_t scnum, uint16_t type,
                                    uint8_t sclass) {
    int index = addSymbol(name, value, scnum, type, sclass);
    coff_.symbols[index].sym.n_numaux = 1;
    coff_.symbols.emplace_back().is_aux = true;
    return index;
}

// The path goes into the string table, and the auxiliary entry keeps its offset.
int ObjectBuilder::addFile(const std::string& path, uint32_t include_line) {
    int index = addSymbolWithAux(".file", 0, N_DEBUG, T_NULL, C_FILE);
    aux(index).set_u32(AUX_X_OFFSET, coffAddString(coff_, path));
    aux(index).set_u32(AUX_X_INCLINE, include_line);
    return index;
}

int ObjectBuilder::addFunction(const std::string& name, int number, uint32_t address) {
    return addSymbolWithAux(name, address, static_cast<int16_t>(number), DT_FCN << 4, C_EXT);
}

// The entry after index must exist and be marked auxiliary.
CoffAux& ObjectBuilder::aux(int index) {
    QRN_CHECK(index >= 0 && static_cast<size_t>(index) + 1 < coff_.symbols.size(), "object_builder");
    QRN_CHECK(coff_.symbols[index + 1].is_aux, "object_builder");
    return coff_.symbols[index + 1].aux;
}

// The name is set first because coffWrite uses it to create the file and in its messages.
// coffLayout fills the offsets and counts before writing.
bool ObjectBuilder::write(const std::string& path) {
    coff_.file_name = path;
    coffLayout(coff_);
    return coffWrite(coff_) == 1;
}
