// The object layer (see objlayer.h).
//
// State is one `ObjectLayer` record behind a unique_ptr, so "not started"
// is simply a null layer. Everything bound for the file goes straight into
// a `SpilledCoff` (spilled_coff.h) in its file form: symbol entries and
// strings in the order of the calls, and per section its raw data,
// relocations and line numbers. Their bulk is spilled to a temporary file as
// it grows, so memory does not grow with the amount of code; a section that
// stops being the current one of its kind is parked (its buffers spilled and
// freed). The layer's own section records hold only the name, kind, address
// counter and last line number.
//
// Entries, once appended, are only written to, never read back (bar the one
// just appended): what later steps need to know of them is kept here, such
// as the line numbers of the open ".bf"/".bb" entries and whether the
// current function has a line number yet. A function's first line number
// fixes its x_lnnoptr, recorded with the SpilledCoff for the layout.
//
// Scope levels map the address of a Symbol, SueDef or typedef Symbol to the
// index of its entry (scoped_entries.h, one table for all levels, a lookup a
// single probe); the file level lives for the whole run, a function and
// each of its blocks push one more. A relocation whose symbol is in no level
// is a forward reference: it is written with the symbol's stand-in index
// (one per pending symbol), which gets the real index when the symbol's
// entry is made. `references` keeps the order in which symbols first became
// pending, which is the order of the external entries at the end; a symbol
// resolved and later referenced again from outside its level becomes
// pending anew (with a new stand-in) at the end of that order.
#include "object/objlayer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "host/host.h"
#include "machine/mginst.h"
#include "object/coff.h"
#include "object/coff_bytes.h"
#include "object/pointer_map.h"
#include "object/scoped_entries.h"
#include "object/spilled_coff.h"
#include "semantic/size.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {

struct SectionKindInfo {
    uint32_t flag;
    const char* prefix;
};
constexpr SectionKindInfo section_kinds[] = {
    {0, ""},
    {STYP_TEXT, ".code_"},
    {STYP_DATA, ".idata_"},
    {STYP_BSS, ".udata_"},
    {STYP_DATA_ROM, ".romdata_"},
};

// A section; its header and data live in the SpilledCoff at the same
// index as the record's in `sections`.
struct Section {
    std::string name;
    int kind = CODE_SECTION;
    uint32_t ctr = 0;  // address of the next item: words (code, rom data) or bytes
    uint32_t flags = 0;
    uint32_t paddr = 0;
    uint16_t last_line = 0;  // of its last line-number entry, 0 before the first

    bool shared() const { return (flags & STYP_SHARED) != 0; }
    bool overlay() const { return (flags & STYP_OVERLAY) != 0; }
};

// The entries of the scope levels (level 0 the file's), by what they are of.
struct Scopes {
    ScopedEntries symbols;  // variables, functions, labels
    ScopedEntries tags;     // structure, union and enumeration tags
    ScopedEntries typedefs;
};

// Where an object without initial data was placed: its section (index in
// `sections`) and address.
struct Placement {
    uint32_t section;
    uint32_t address;
};

// A symbol referenced before its entry exists.
struct PendingSymbol {
    size_t order;       // position in `references` of its live entry
    uint32_t stand_in;  // the symbol index its relocations carry until then
};

// An open ".bf"/".bb": its auxiliary entry and the line recorded there.
struct OpenBlock {
    uint32_t aux;
    uint16_t line;
};

struct ObjectLayer {
    std::unique_ptr<SpilledCoff> object;
    std::string base_name;  // the object file's name after its directory
    uint8_t core_kind = QX_CORE_KIND;
    ProcessorId processor = default_processor_id;

    std::vector<Section> sections;
    size_t current[5] = {0, 0, 0, 0, 0};  // per kind: index in `sections`

    std::vector<uint32_t> file_stack;  // index of each open file's ".file" entry
    Scopes scopes;
    uint32_t depth = 0;  // levels open

    std::vector<Symbol*> references;  // in order of first pending reference
    PointerMap<PendingSymbol> pending;
    PointerMap<Placement> without_data;  // file-level objects placed without data

    std::vector<OpenBlock> pending_aux;  // ".bf"/".bb" auxiliary entries to finish
    size_t first_unlined = 0;            // those below it have their line
    bool inside_function = false;
    Symbol* function = nullptr;
    uint32_t function_index = 0;
    bool function_has_line_pointer = false;  // its entry's aux takes x_lnnoptr
    bool function_has_line = false;          // a line number was made for it
    int block_depth = 0;
};

std::unique_ptr<ObjectLayer> layer;

SpilledCoff& object() { return *layer->object; }

uint32_t next_index() { return object().symbolCount(); }

// ---- Symbol entries ------------------------------------------------------------

uint8_t coff_class(const Symbol* s) {
    if (s->basetype == LABEL_TYPE) return C_LABEL;
    switch (s->storage_class) {
    case AUTO_CLASS: return C_AUTO;
    case TYPEDEF_CLASS: return C_TPDEF;
    case REGISTER_CLASS: return C_REG;
    case EXTERN_CLASS: return C_EXT;
    case STATIC_CLASS: return C_STAT;
    default: return C_NULL;
    }
}

uint16_t coff_base_type(const Symbol* s) {
    if (s->SUE_def) {
        switch (s->SUE_def->type) {
        case SUE_ENUM_TYPE: return T_ENUM;
        case SUE_UNION_TYPE: return T_UNION;
        default: return T_STRUCT;
        }
    }
    switch (s->basetype) {
    case CHAR_TYPE: return T_CHAR;
    case UNSIGNED_CHAR_TYPE: return T_UCHAR;
    case INT_TYPE: return T_INT;
    case SHORT_TYPE: return T_SHORT;
    case UNSIGNED_TYPE: return T_UINT;
    case UNSIGNED_SHORT_TYPE: return T_USHORT;
    case LONG_TYPE: return T_LONG;
    case UNSIGNED_LONG_TYPE: return T_ULONG;
    case FLOAT_TYPE: return T_FLOAT;
    case DOUBLE_TYPE: return T_DOUBLE;
    default: return T_NULL;
    }
}

// The base type with one derived-type pair per declarator, from bits 5..4
// upwards; declarators beyond the six pairs the field holds are not shown.
uint16_t coff_type(const Symbol* s) {
    uint16_t type = coff_base_type(s);
    if (!s->declarator_list) return type;
    int pair = 0;
    for (const Declarator& d : *s->declarator_list) {
        if (pair == COFF_DERIVED_PAIRS) break;
        uint16_t derived = d.type == POINTER_DECLARATOR    ? DT_PTR
                           : d.type == FUNCTION_DECLARATOR ? DT_FCN
                                                           : DT_ARY;
        type = static_cast<uint16_t>(type | derived << (4 + 2 * pair));
        ++pair;
    }
    return type;
}

// A symbol entry (its name stored, a long one in the string table).
CoffEntry make_entry(std::string_view name, uint32_t value, int16_t section, uint16_t type, uint8_t sclass,
                     bool with_aux) {
    CoffEntry e;
    object().setSymbolName(e.sym, name);
    e.sym.n_value = value;
    e.sym.n_scnum = section;
    e.sym.n_type = type;
    e.sym.n_sclass = sclass;
    e.sym.n_numaux = with_aux ? 1 : 0;
    return e;
}

// Appends an entry and, when it has one, its (zero) auxiliary entry.
uint32_t append_entry(const CoffEntry& e) {
    uint32_t index = object().addEntry(e);
    if (e.sym.n_numaux != 0) object().addEntry(CoffEntry{true, CoffSymbol{}, CoffAux{}});
    return index;
}

// Appends an entry; `with_aux` appends its (zero) auxiliary entry too.
uint32_t add_entry(std::string_view name, uint32_t value, int16_t section, uint16_t type, uint8_t sclass,
                   bool with_aux) {
    return append_entry(make_entry(name, value, section, type, sclass, with_aux));
}

// Fields of the auxiliary entry of the entry at `index`.
void set_aux_u16(uint32_t index, int offset, uint16_t value) { object().setU16(index + 1, offset, value); }
void set_aux_u32(uint32_t index, int offset, uint32_t value) { object().setU32(index + 1, offset, value); }

// Looks a key up in the levels, innermost first.
std::optional<uint32_t> find_in(const void* key, ScopedEntries Scopes::*table) {
    return (layer->scopes.*table).find(key);
}

void record(const void* key, uint32_t index, ScopedEntries Scopes::*table) {
    (layer->scopes.*table).record(key, index, layer->depth - 1);
}

void push_scope() { ++layer->depth; }

void pop_scope() {
    --layer->depth;
    layer->scopes.symbols.pop(layer->depth);
    layer->scopes.tags.pop(layer->depth);
    layer->scopes.typedefs.pop(layer->depth);
}

// The symbol's entry now exists at `index`: its pending relocations get it.
void patch_references(const Symbol* s, uint32_t index) {
    const PendingSymbol* pending = layer->pending.find(s);
    if (!pending) return;
    object().resolve(pending->stand_in, index);
    layer->pending.erase(s);
}

// ---- Sections --------------------------------------------------------------------

Section& current_section(int kind) { return layer->sections[layer->current[kind]]; }

size_t section_index(const Section& s) { return static_cast<size_t>(&s - layer->sections.data()); }

int16_t section_number(const Section& s) { return static_cast<int16_t>(section_index(s) + 1); }

SpillBuffer& raw_of(const Section& s) { return object().raw(section_index(s)); }

std::string default_section_name(int kind) {
    QRN_CHECK(kind >= CODE_SECTION && kind <= ROMDATA_SECTION, "objlayer");
    return std::string(section_kinds[kind].prefix) + layer->base_name;
}

size_t create_section(const std::string& name, int kind, bool shared, bool overlay, bool has_address,
                      uint32_t address) {
    Section s;
    s.name = name;
    s.kind = kind;
    s.flags = section_kinds[kind].flag | (has_address ? STYP_ABS : 0) | (shared ? STYP_SHARED : 0) |
              (overlay ? STYP_OVERLAY : 0);
    if (has_address) {
        s.paddr = address;
        s.ctr = address;
    }
    CoffSectionHeader header;
    object().setSectionName(header, name);
    header.s_flags = s.flags;
    header.s_paddr = s.paddr;
    object().addSection(header);
    layer->sections.push_back(std::move(s));
    return layer->sections.size() - 1;
}

std::optional<size_t> find_section(const std::string& name) {
    for (size_t i = 0; i < layer->sections.size(); ++i)
        if (layer->sections[i].name == name) return i;
    return std::nullopt;
}

// A relocation at the end of the raw data of section `section` (an index in
// `sections`): its byte offset there, 2 per word in code.
void add_relocation(size_t section, Symbol* s, int32_t offset, int32_t kind) {
    CoffReloc r;
    r.r_vaddr = static_cast<uint32_t>(object().raw(section).size());
    r.r_offset = static_cast<int16_t>(offset & 0xFFFF);
    r.r_type = static_cast<uint16_t>(kind);
    if (std::optional<uint32_t> index = find_in(s, &Scopes::symbols)) {
        r.r_symndx = *index;
    } else {
        auto [pending, fresh] = layer->pending.try_emplace(s);
        if (fresh) {
            pending->order = layer->references.size();
            pending->stand_in = object().forwardReference();
            layer->references.push_back(s);
        }
        r.r_symndx = pending->stand_in;
    }
    object().addReloc(section, r);
}

// ".ef" / ".eb": closes the innermost pending ".bf" / ".bb".
void close_function_or_block(uint8_t sclass, const char* name) {
    Section& code = current_section(CODE_SECTION);
    uint32_t index = add_entry(name, code.ctr, section_number(code), T_NULL, sclass, true);
    set_aux_u16(index, AUX_X_LNNO, code.last_line);
    if (!layer->pending_aux.empty()) {
        object().setU32(layer->pending_aux.back().aux, AUX_X_ENDNDX, next_index());
        layer->pending_aux.pop_back();
        layer->first_unlined = std::min(layer->first_unlined, layer->pending_aux.size());
    }
    if (layer->depth > 1) pop_scope();
}

// ".bf" / ".bb": opens a pending auxiliary entry and a scope level.
void open_function_or_block(uint8_t sclass, const char* name) {
    Section& code = current_section(CODE_SECTION);
    uint32_t index = add_entry(name, code.ctr, section_number(code), T_NULL, sclass, true);
    layer->pending_aux.push_back(OpenBlock{index + 1, 0});
}

}  // namespace

// ---- Start and end -------------------------------------------------------------------

int objInit(const std::string& object_path, uint8_t core_kind, ProcessorId id, size_t spill_chunk_bytes) {
    layer = std::make_unique<ObjectLayer>();
    layer->object.reset(new (std::nothrow) SpilledCoff(
        object_path, spill_chunk_bytes != 0 ? spill_chunk_bytes : SpillBuffer::default_capacity));
    if (!layer->object) {
        std::printf("Out of memory. \n");
        layer.reset();
        return 0;
    }
    layer->base_name = host::file_part(object_path);
    layer->core_kind = core_kind;
    layer->processor = id;
    layer->object->opt_header.proc_type = procCoffType(id);
    push_scope();
    for (int kind = CODE_SECTION; kind <= ROMDATA_SECTION; ++kind)
        layer->current[kind] = create_section(default_section_name(kind), kind, false, false, false, 0);
    return 1;
}

bool objActive() { return layer != nullptr; }

bool objFinish() {
    if (!layer) return false;

    // References never defined become external entries, in the order in
    // which they were first left pending.
    for (size_t i = 0; i < layer->references.size(); ++i) {
        Symbol* s = layer->references[i];
        const PendingSymbol* pending = layer->pending.find(s);
        if (!pending || pending->order != i) continue;
        if (s->storage_class != EXTERN_CLASS) report_message(151, s->name.c_str());
        uint32_t index = add_entry(symbol_name(s), 0, N_UNDEF, coff_type(s), coff_class(s), false);
        patch_references(s, index);
    }

    // A section header counts its relocations and line numbers in 16 bits;
    // more would make a file whose counts no longer match its contents.
    bool fits = true;
    auto check_count = [&fits](const Section& s, uint64_t count, const char* what) {
        if (count <= 0xFFFF) return;
        report_error_text("section '%s' needs %zu %s; an object file holds at most 65535 a section", s.name.c_str(),
                          static_cast<size_t>(count), what);
        fits = false;
    };
    for (const Section& s : layer->sections) {
        check_count(s, object().relocCount(section_index(s)), "relocations");
        check_count(s, object().linenoCount(section_index(s)), "line numbers");
    }
    if (!fits) return false;

    for (const Section& s : layer->sections)
        object().header(section_index(s)).s_size =
            s.kind == UDATA_SECTION ? s.ctr - s.paddr : static_cast<uint32_t>(raw_of(s).size());
    return object().write();
}

void objFree() { layer.reset(); }

// ---- Source files and listing control -------------------------------------------------

void objFile(const std::string& path, int32_t line) {
    if (!layer) return;
    uint32_t index = add_entry(".file", 0, N_DEBUG, T_NULL, C_FILE, true);
    set_aux_u32(index, AUX_X_OFFSET, object().addString(path));
    set_aux_u32(index, AUX_X_INCLINE, static_cast<uint16_t>(line));
    layer->file_stack.push_back(index);
}

void objEndOfFile() {
    if (!layer || layer->file_stack.empty()) return;
    layer->file_stack.pop_back();
    add_entry(".eof", 0, N_DEBUG, T_NULL, C_EOF, false);
}

int objOpenFileCount() { return layer ? static_cast<int>(layer->file_stack.size()) : 0; }

void objListing(bool on, int32_t line) {
    if (!layer) return;
    add_entry(on ? ".list" : ".nolist", static_cast<uint16_t>(line), N_DEBUG, T_NULL, C_LIST, false);
}

// ---- Sections --------------------------------------------------------------------------

int objSection(const char* name, int kind, bool shared, bool overlay, bool has_address, uint32_t address,
               int& message) {
    message = 0;
    if (!layer) return 1;
    if (layer->inside_function) {
        message = 1082;
        return 0;
    }
    QRN_CHECK(kind >= CODE_SECTION && kind <= ROMDATA_SECTION, "objlayer");
    std::string wanted = name && *name ? std::string(name) : default_section_name(kind);
    std::optional<size_t> found = find_section(wanted);
    bool existed = found.has_value();
    size_t index = existed ? *found : create_section(wanted, kind, shared, overlay, has_address, address);
    const Section& s = layer->sections[index];
    if (s.kind != kind) message = 1085;
    else if (s.shared() != shared) message = 1084;
    else if (s.overlay() != overlay) message = 1083;
    else if (existed && has_address) message = 1081;
    if (message != 0) return 0;
    // The section left is not appended to until it is selected again.
    if (layer->current[kind] != index) object().park(layer->current[kind]);
    layer->current[kind] = index;
    return 1;
}

// ---- Functions --------------------------------------------------------------------------

bool objInsideFunction() { return layer && layer->inside_function; }

void objFunctionBegin(Symbol* f) {
    if (!layer || layer->inside_function) return;
    layer->inside_function = true;
    layer->function = f;
    layer->function_index = next_index();
    if (find_in(f, &Scopes::symbols)) report_message(153, f->name.c_str());
    patch_references(f, layer->function_index);
    record(f, layer->function_index, &Scopes::symbols);
    push_scope();

    Section& code = current_section(CODE_SECTION);
    CoffEntry entry = make_entry(name_of(f->name), code.ctr, section_number(code), coff_type(f), coff_class(f), true);
    // The layout points a function's auxiliary entry at its first line
    // number when the entry's kind makes it a function's.
    layer->function_has_line_pointer = coffAuxKind(entry.sym) == CoffAuxKind::Function;
    layer->function_has_line = false;
    append_entry(entry);
    open_function_or_block(C_FCN, ".bf");

    const Declarator* d = f->declarator_list ? f->declarator_list->first() : nullptr;
    if (!d || d->type != FUNCTION_DECLARATOR || !d->arguments) return;
    for (Symbol& p : *d->arguments) {
        // A parameter's tag is described before the parameter that uses it.
        if (p.SUE_def) objSUEdef(p.SUE_def);
        if (p.typedef_def) objTypedef(p.typedef_def);
        uint32_t index = add_entry(name_of(p.name), static_cast<uint32_t>(p.offset), N_ABS, coff_type(&p), C_ARG,
                                   false);
        addAuxArrOrVar(&p, index);
    }
}

void objFunctionEnd() {
    if (!layer || !layer->inside_function) return;
    layer->inside_function = false;
    close_function_or_block(C_FCN, ".ef");
    layer->function = nullptr;
    layer->block_depth = 0;
}

void objBlockBegin() {
    if (!layer || !layer->inside_function) return;
    ++layer->block_depth;
    open_function_or_block(C_BLOCK, ".bb");
    push_scope();
}

void objBlockEnd() {
    if (!layer || !layer->inside_function || layer->block_depth <= 0) return;
    --layer->block_depth;
    close_function_or_block(C_BLOCK, ".eb");
}

void objLabel(Symbol* label) {
    if (!layer || !layer->inside_function) return;
    if (find_in(label, &Scopes::symbols)) report_message(150, label->name.c_str());
    QRN_CHECK(layer->depth >= 2, "prevprev");
    Section& code = current_section(CODE_SECTION);
    uint32_t index = add_entry(name_of(label->name), code.ctr, section_number(code), coff_type(label),
                               coff_class(label), false);
    layer->scopes.symbols.record(label, index, 1);
    patch_references(label, index);
}

int objInstruction(const MachineInstruction& e) {
    if (!layer || !layer->inside_function) return 0;
    const size_t section = layer->current[CODE_SECTION];
    Section& code = layer->sections[section];

    // Line-number entry. Without an open source file there is nothing to
    // refer it to; the word itself is still produced.
    if (e.lineno != 0 && !layer->file_stack.empty()) {
        uint16_t line = static_cast<uint16_t>(e.lineno);
        if (!layer->function_has_line && layer->function_has_line_pointer)
            object().setLinePointer(layer->function_index + 1, section, object().linenoCount(section));
        layer->function_has_line = true;
        object().addLineno(section, CoffLineno{layer->file_stack.back(), line, code.ctr, 1, layer->function_index});
        code.last_line = line;
        // The open blocks still without a line are those from first_unlined
        // on; a line that is 0 in 16 bits leaves them so.
        std::vector<OpenBlock>& open = layer->pending_aux;
        for (size_t k = layer->first_unlined; k < open.size(); ++k)
            if (open[k].line == 0) {
                open[k].line = line;
                object().setU16(open[k].aux, AUX_X_LNNO, line);
            }
        if (line != 0) layer->first_unlined = open.size();
    }

    // A symbolic operand without a symbol is a position in this function.
    auto operand_symbol = [](const Operand& op) {
        return op.data.variable.symbol ? op.data.variable.symbol : layer->function;
    };
    if (e.opcode == OP_BANKSEL) {
        const Operand& op = e.operand[0];
        if (op.type == VARIABLE_OPERAND)
            add_relocation(section, operand_symbol(op), op.data.variable.offset, RELOCT_BANKSEL);
    } else {
        for (const Operand& op : e.operand)
            if (op.type == VARIABLE_OPERAND)
                add_relocation(section, operand_symbol(op), op.data.variable.offset, op.data.variable.reloc);
    }
    coff_bytes::set_u16(object().raw(section).extend(2), mgEncodeInstruction(e, layer->core_kind));
    ++code.ctr;
    return 1;
}

void objWalkInstructionList(InstructionList& list) {
    if (!layer) return;
    for (MachineInstruction& e : list) {
        switch (e.kind) {
        case INSTRUCTION_ENTRY: objInstruction(e); break;
        case LABEL_ENTRY:
            if (e.symbol && name_of(e.symbol->name).substr(0, 7) != "##label") objLabel(e.symbol);
            break;
        case FUNCTION_BEGIN_ENTRY: objFunctionBegin(e.symbol); break;
        case FUNCTION_END_ENTRY: objFunctionEnd(); break;
        case BLOCK_BEGIN_ENTRY: objBlockBegin(); break;
        case BLOCK_END_ENTRY: objBlockEnd(); break;
        case VARIABLE_ENTRY:
            if (e.symbol && !e.symbol->has_param_copy && !e.symbol->declared_only) {
                objVariable(e.symbol, e.symbol->init_data.get());
                e.symbol->emitted = 1;
            }
            break;
        default: break;
        }
    }
}

// ---- Data and types ----------------------------------------------------------------------

namespace {

// Writes the object's bytes (its initial data, zeros in program memory, or
// only its room in uninitialised data) at the section's address counter and
// advances the counter past them.
void place_bytes(Section* section, Symbol* v, const List<InitItem>* data, uint32_t size) {
    SpillBuffer& bytes = raw_of(*section);
    uint32_t produced = 0;
    if (data) {
        const InitItem* item = data->first();
        size_t used = 0;  // bytes of a data item already taken
        while (produced < size) {
            if (!item) {
                report_error_text("objlayer: insufficient initializer data for '%s'", v->name.c_str());
                break;
            }
            if (item->kind == 1) {
                add_relocation(section_index(*section), item->symbol, item->offset,
                               item->part != 0 ? RELOCT_HIGH : RELOCT_LOW);
                *bytes.extend(1) = 0;
                ++produced;
                item = data->next(item);
                continue;
            }
            // As many of the item's bytes as the object still takes.
            size_t take = std::min<size_t>(item->bytes.size() - std::min(used, item->bytes.size()), size - produced);
            bytes.append(item->bytes.data() + used, take);
            used += take;
            produced += static_cast<uint32_t>(take);
            if (used >= item->bytes.size()) {
                item = data->next(item);
                used = 0;
            }
        }
    } else if (section->kind == ROMDATA_SECTION) {
        bytes.appendZeros(size);
        produced = size;
    }

    if (section->kind == ROMDATA_SECTION) {
        if (size % 2 != 0) *bytes.extend(1) = 0;
        section->ctr += (size + 1) / 2;
    } else {
        section->ctr += size;
    }
}

// An object first placed without initial data is given its value by a later
// definition: it moves to the section the data goes to, and the room it
// took is given back when nothing was placed after it.
void give_initial_value(Symbol* v, uint32_t index, const Placement& old, const List<InitItem>* data) {
    uint32_t size = static_cast<uint16_t>(size_of_symbol(v));
    Section& from = layer->sections[old.section];
    if (from.kind == ROMDATA_SECTION) {
        uint32_t padded = size + size % 2;
        SpillBuffer& bytes = raw_of(from);
        if (from.ctr == old.address + padded / 2 && bytes.size() >= padded) {
            bytes.truncate(padded);
            from.ctr = old.address;
        }
    } else if (from.ctr == old.address + size) {
        from.ctr = old.address;
    }
    Section* section = &current_section(from.kind == ROMDATA_SECTION ? ROMDATA_SECTION : IDATA_SECTION);
    object().setU16(index, SYMBOL_N_SCNUM, static_cast<uint16_t>(section_number(*section)));
    object().setU32(index, SYMBOL_N_VALUE, section->ctr);
    place_bytes(section, v, data, size);
}

}  // namespace

void objVariable(Symbol* v, const List<InitItem>* data) {
    if (!layer) return;
    if (v->SUE_def) objSUEdef(v->SUE_def);
    if (v->typedef_def) objTypedef(v->typedef_def);

    bool automatic = v->storage_class == AUTO_CLASS;
    Section* section = nullptr;
    if (!automatic) {
        int kind = get_symbol_location(v) == ROM_LOCATION ? ROMDATA_SECTION : data ? IDATA_SECTION : UDATA_SECTION;
        section = &current_section(kind);
    }
    uint32_t size = static_cast<uint16_t>(size_of_symbol(v));

    if (data) {
        const Placement* placed = layer->without_data.find(v);
        std::optional<uint32_t> existing = find_in(v, &Scopes::symbols);
        if (placed && existing) {
            Placement old = *placed;
            layer->without_data.erase(v);
            give_initial_value(v, *existing, old, data);
            return;
        }
    }
    uint32_t index = next_index();
    if (find_in(v, &Scopes::symbols)) report_message(152, v->name.c_str());
    patch_references(v, index);
    record(v, index, &Scopes::symbols);
    if (automatic) {
        add_entry(symbol_name(v), static_cast<uint32_t>(v->offset), N_ABS, coff_type(v), coff_class(v), false);
        addAuxArrOrVar(v, index);
        return;
    }
    add_entry(symbol_name(v), section->ctr, section_number(*section), coff_type(v), coff_class(v), false);
    addAuxArrOrVar(v, index);

    if (!data) layer->without_data[v] = Placement{static_cast<uint32_t>(section_number(*section) - 1), section->ctr};
    place_bytes(section, v, data, size);
}

void objSUEdef(SueDef* t) {
    if (!layer || !t || find_in(t, &Scopes::tags)) return;
    uint32_t tag = next_index();
    record(t, tag, &Scopes::tags);
    uint16_t type = t->type == SUE_ENUM_TYPE ? T_ENUM : t->type == SUE_UNION_TYPE ? T_UNION : T_STRUCT;
    uint8_t sclass = t->type == SUE_ENUM_TYPE ? C_ENTAG : t->type == SUE_UNION_TYPE ? C_UNTAG : C_STRTAG;
    uint16_t size = static_cast<uint16_t>(t->size);
    add_entry(name_of(t->name), 0, N_DEBUG, type, sclass, true);
    set_aux_u16(tag, AUX_X_SIZE, size);

    if (t->type == SUE_ENUM_TYPE) {
        if (t->constants)
            for (Symbol* c : *t->constants) objSueMember(c, ENUM_MEMBER);
    } else if (t->members) {
        int kind = t->type == SUE_UNION_TYPE ? UNION_MEMBER : STRUCT_MEMBER;
        for (Symbol& m : *t->members) objSueMember(&m, kind);
    }
    uint32_t eos = add_entry(".eos", 0, N_DEBUG, T_NULL, C_EOS, true);
    set_aux_u32(eos, AUX_X_TAGNDX, tag);
    set_aux_u16(eos, AUX_X_SIZE, size);
    set_aux_u32(tag, AUX_X_ENDNDX, next_index());
}

void objSueMember(Symbol* m, int kind) {
    if (!layer) return;
    if (kind == ENUM_MEMBER) {
        add_entry(name_of(m->name), static_cast<uint32_t>(m->value), N_ABS, T_MOE, C_MOE, false);
        return;
    }
    if (m->SUE_def) objSUEdef(m->SUE_def);
    if (m->typedef_def) objTypedef(m->typedef_def);
    uint32_t index = add_entry(name_of(m->name), static_cast<uint32_t>(m->offset), N_ABS, coff_type(m),
                               kind == UNION_MEMBER ? C_MOU : C_MOS, false);
    addAuxArrOrVar(m, index);
}

void objTypedef(Symbol* d) {
    if (!layer || !d || find_in(d, &Scopes::typedefs)) return;
    // The tag a typedef names is described before the typedef.
    if (d->SUE_def) objSUEdef(d->SUE_def);
    uint32_t index = next_index();
    record(d, index, &Scopes::typedefs);
    add_entry(name_of(d->name), 0, N_DEBUG, coff_type(d), C_TPDEF, false);
    addAuxArrOrVar(d, index);
}

void addAuxArrOrVar(Symbol* s, uint32_t index) {
    if (!layer) return;
    std::optional<uint32_t> tag;
    if (s->SUE_def) {
        tag = find_in(s->SUE_def, &Scopes::tags);
        if (!tag) report_message(154, s->name.c_str());
    }
    // The entry is the last one appended, still buffered.
    std::optional<CoffSymbol> entry = object().bufferedEntry(index);
    QRN_CHECK(entry.has_value(), "objlayer");
    uint16_t type = entry->n_type;
    bool array = false;
    for (int pair = 0; pair < COFF_DERIVED_PAIRS; ++pair) array = array || coffDerivedType(type, pair) == DT_ARY;
    uint16_t base = coffBaseType(type);

    if (array) {
        CoffAux aux;
        aux.set_u32(AUX_X_TAGNDX, tag.value_or(0));
        // The entry has room for four dimensions; further ones are not
        // recorded.
        int dimension = 0;
        for (const Declarator& d : *s->declarator_list) {
            if (d.type != ARRAY_DECLARATOR) continue;
            if (dimension == 4) break;
            aux.set_u16(AUX_X_DIMEN + 2 * dimension++, static_cast<uint16_t>(d.count));
        }
        aux.set_u16(AUX_X_SIZE, static_cast<uint16_t>(size_of_symbol(s)));
        object().setU8(index, SYMBOL_N_NUMAUX, 1);
        object().addEntry(CoffEntry{true, CoffSymbol{}, aux});
    } else if (base == T_STRUCT || base == T_UNION || base == T_ENUM) {
        CoffAux aux;
        aux.set_u32(AUX_X_TAGNDX, tag.value_or(0));
        aux.set_u16(AUX_X_SIZE, static_cast<uint16_t>(s->SUE_def ? s->SUE_def->size : 0));
        object().setU8(index, SYMBOL_N_NUMAUX, 1);
        object().addEntry(CoffEntry{true, CoffSymbol{}, aux});
    }
}
