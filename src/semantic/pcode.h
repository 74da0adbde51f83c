// Intermediate code (pcode): the opcode set, the node record and the
// operations on trees.
//
// The opcode set is one table (QRN_PCODE_OPCODES: name and number of kids,
// in numeric order from 99 to 451); the enumeration, the opcode names and
// the arities are all generated from it, so they cannot drift apart.
//
// Nodes are plain records linked by raw pointers: a tree may share a node
// with a chain, and trees refer to Symbols without owning them. Every node
// made here is also entered in a process-wide pool, in the order made;
// freeing a node (through pcode_free_chain) takes it out of the pool,
// pcode_release_since frees every node made after a mark (what a finished
// file-level declaration leaves), and pcode_release_all frees whatever is
// left at the end of a compilation, so no path leaks a node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "semantic/constexpr.h"
#include "semantic/types.h"
#include "support/list.h"

struct ScopeTable;
struct MachineInstruction;
struct SelectorState;

// clang-format off
#define QRN_PCODE_OPCODES(X) \
    X(I_OPCODE_STARTVAL, 0) X(I_NOP, 0) X(I_LABEL, 0) \
    X(I_MUL8U, 2) X(I_MUL16U, 2) X(I_MUL32U, 2) X(I_DIV8U, 2) X(I_DIV16U, 2) X(I_DIV32U, 2) \
    X(I_MOD8U, 2) X(I_MOD16U, 2) X(I_MOD32U, 2) \
    X(I_ADD8U, 2) X(I_ADD16U, 2) X(I_ADD32U, 2) X(I_ADD16RAM, 2) X(I_ADD16ROM, 2) X(I_ADD24ROM, 2) \
    X(I_SUB8U, 2) X(I_SUB16U, 2) X(I_SUB32U, 2) X(I_SUB16RAM, 2) X(I_SUB16ROM, 2) X(I_SUB24ROM, 2) \
    X(I_DIFF24ROM, 2) \
    X(I_PREINC8U, 1) X(I_PREINC8S, 1) X(I_PREINC16U, 1) X(I_PREINC16S, 1) X(I_PREINC32U, 1) \
    X(I_PREINC32S, 1) X(I_PREINC8RAM, 1) X(I_PREINC16RAM, 1) X(I_PREINC16ROM, 1) X(I_PREINC24ROM, 1) \
    X(I_PREINCF, 1) \
    X(I_PSTINC8U, 1) X(I_PSTINC8S, 1) X(I_PSTINC16U, 1) X(I_PSTINC16S, 1) X(I_PSTINC32U, 1) \
    X(I_PSTINC32S, 1) X(I_PSTINC8RAM, 1) X(I_PSTINC16RAM, 1) X(I_PSTINC16ROM, 1) X(I_PSTINC24ROM, 1) \
    X(I_PSTINCF, 1) \
    X(I_PREDEC8U, 1) X(I_PREDEC8S, 1) X(I_PREDEC16U, 1) X(I_PREDEC16S, 1) X(I_PREDEC32U, 1) \
    X(I_PREDEC32S, 1) X(I_PREDEC8RAM, 1) X(I_PREDEC16RAM, 1) X(I_PREDEC16ROM, 1) X(I_PREDEC24ROM, 1) \
    X(I_PREDECF, 1) \
    X(I_PSTDEC8U, 1) X(I_PSTDEC8S, 1) X(I_PSTDEC16U, 1) X(I_PSTDEC16S, 1) X(I_PSTDEC32U, 1) \
    X(I_PSTDEC32S, 1) X(I_PSTDEC8RAM, 1) X(I_PSTDEC16RAM, 1) X(I_PSTDEC16ROM, 1) X(I_PSTDEC24ROM, 1) \
    X(I_PSTDECF, 1) \
    X(I_MUL8S, 2) X(I_MUL16S, 2) X(I_MUL32S, 2) X(I_DIV8S, 2) X(I_DIV16S, 2) X(I_DIV32S, 2) \
    X(I_MOD8S, 2) X(I_MOD16S, 2) X(I_MOD32S, 2) X(I_ADD8S, 2) X(I_ADD16S, 2) X(I_ADD32S, 2) \
    X(I_SUB8S, 2) X(I_SUB16S, 2) X(I_SUB32S, 2) \
    X(I_FMUL, 2) X(I_FDIV, 2) X(I_FADD, 2) X(I_FSUB, 2) \
    X(I_LT8U, 2) X(I_LT16U, 2) X(I_LT24, 2) X(I_LT32U, 2) X(I_GT8U, 2) X(I_GT16U, 2) X(I_GT24, 2) \
    X(I_GT32U, 2) X(I_EQ8U, 2) X(I_EQ16U, 2) X(I_EQ24, 2) X(I_EQ32U, 2) X(I_NE8U, 2) X(I_NE16U, 2) \
    X(I_NE24, 2) X(I_NE32U, 2) X(I_LTE8U, 2) X(I_LTE16U, 2) X(I_LTE24, 2) X(I_LTE32U, 2) \
    X(I_GTE8U, 2) X(I_GTE16U, 2) X(I_GTE24, 2) X(I_GTE32U, 2) \
    X(I_LT8S, 2) X(I_LT16S, 2) X(I_LT32S, 2) X(I_GT8S, 2) X(I_GT16S, 2) X(I_GT32S, 2) \
    X(I_EQ8S, 2) X(I_EQ16S, 2) X(I_EQ32S, 2) X(I_NE8S, 2) X(I_NE16S, 2) X(I_NE32S, 2) \
    X(I_LTE8S, 2) X(I_LTE16S, 2) X(I_LTE32S, 2) X(I_GTE8S, 2) X(I_GTE16S, 2) X(I_GTE32S, 2) \
    X(I_FLT, 2) X(I_FGT, 2) X(I_FEQ, 2) X(I_FNE, 2) X(I_FLTE, 2) X(I_FGTE, 2) \
    X(I_AND8, 2) X(I_AND16, 2) X(I_AND32, 2) X(I_OR8, 2) X(I_OR16, 2) X(I_OR32, 2) \
    X(I_XOR8, 2) X(I_XOR16, 2) X(I_XOR32, 2) \
    X(I_LNOT8, 1) X(I_LNOT16, 1) X(I_LNOT32, 1) X(I_LNOT24, 1) X(I_LNOTF, 1) X(I_LOR, 2) X(I_LAND, 2) \
    X(I_NOT8, 1) X(I_NOT16, 1) X(I_NOT32, 1) \
    X(I_SHL8, 2) X(I_SHL16, 2) X(I_SHL32, 2) X(I_SHR8, 2) X(I_SHR16, 2) X(I_SHR32, 2) \
    X(I_I8UTOF, 1) X(I_I16UTOF, 1) X(I_I32UTOF, 1) \
    X(I_I8UTOI16U, 1) X(I_I8STOI16U, 1) X(I_I8UTOI32U, 1) X(I_I8STOI32U, 1) X(I_I16UTOI32U, 1) \
    X(I_I16STOI32U, 1) X(I_I16UTOI8U, 1) X(I_I16UTOI8S, 1) X(I_I16STOI8U, 1) X(I_I16STOI8S, 1) \
    X(I_I32UTOI16U, 1) X(I_I32UTOI16S, 1) X(I_I32STOI16U, 1) X(I_I32STOI16S, 1) X(I_I32UTOI8U, 1) \
    X(I_I32UTOI8S, 1) X(I_I32STOI8U, 1) X(I_I32STOI8S, 1) \
    X(I_FTOI8U, 1) X(I_FTOI8S, 1) X(I_FTOI16U, 1) X(I_FTOI16S, 1) X(I_FTOI32U, 1) X(I_FTOI32S, 1) \
    X(I_I8STOF, 1) X(I_I16STOF, 1) X(I_I32STOF, 1) \
    X(I_I8UTOI16S, 1) X(I_I8STOI16S, 1) X(I_I8UTOI32S, 1) X(I_I8STOI32S, 1) X(I_I16UTOI32S, 1) \
    X(I_I16STOI32S, 1) X(I_I8UTOI8S, 1) X(I_I8STOI8U, 1) X(I_I16UTOI16S, 1) X(I_I16STOI16U, 1) \
    X(I_I32UTOI32S, 1) X(I_I32STOI32U, 1) \
    X(I_MOV8, 2) X(I_MOV16, 2) X(I_MOV24, 2) X(I_MOV32, 2) \
    X(I_ARG8, 1) X(I_ARG16, 1) X(I_ARG24, 1) X(I_ARG32, 1) X(I_CALL, 1) X(I_ICALL, 1) X(I_RET, 0) \
    X(I_RET8, 1) X(I_RET16, 1) X(I_RET24, 1) X(I_RET32, 1) \
    X(I_IF, 1) X(I_SWITCH8, 1) X(I_SWITCH16, 1) X(I_SWITCH32, 1) X(I_CASE8, 1) X(I_CASE16, 1) \
    X(I_CASE32, 1) X(I_GOTO, 0) \
    X(I_GETBITF, 1) X(I_GETBITF_RAM8, 1) X(I_GETBITF_RAM16, 1) X(I_SETBITF, 2) X(I_SETBITF_RAM8, 2) \
    X(I_SETBITF_RAM16, 2) \
    X(I_REF_RAM8, 1) X(I_REF_RAM16, 1) X(I_REF_ROM16, 1) X(I_REF_ROM24, 1) \
    X(I_RD8_RAM8, 1) X(I_RD8_RAM16, 1) X(I_RD8_ROM24, 1) X(I_RD16_RAM8, 1) X(I_RD16_RAM16, 1) \
    X(I_RD16_ROM16, 1) X(I_RD24_RAM8, 1) X(I_RD24_RAM16, 1) X(I_RD24_ROM16, 1) X(I_RD32_RAM8, 1) \
    X(I_RD32_RAM16, 1) X(I_RD32_ROM16, 1) \
    X(I_LD8_RAM8, 2) X(I_LD8_RAM16, 2) X(I_LD8_ROM24, 2) X(I_LD16_RAM8, 2) X(I_LD16_RAM16, 2) \
    X(I_LD16_ROM16, 2) X(I_LD24_RAM8, 2) X(I_LD24_RAM16, 2) X(I_LD24_ROM16, 2) X(I_LD32_RAM8, 2) \
    X(I_LD32_RAM16, 2) X(I_LD32_ROM16, 2) \
    X(I_I8UTORAM8, 1) X(I_I8STORAM8, 1) X(I_I16UTORAM8, 1) X(I_I16STORAM8, 1) X(I_I32UTORAM8, 1) \
    X(I_I32STORAM8, 1) X(I_I8UTORAM16, 1) X(I_I8STORAM16, 1) X(I_I16UTORAM16, 1) X(I_I16STORAM16, 1) \
    X(I_I32UTORAM16, 1) X(I_I32STORAM16, 1) X(I_I8UTOROM16, 1) X(I_I8STOROM16, 1) \
    X(I_I16UTOROM16, 1) X(I_I16STOROM16, 1) X(I_I32UTOROM16, 1) X(I_I32STOROM16, 1) \
    X(I_I8UTOROM24, 1) X(I_I8STOROM24, 1) X(I_I16UTOROM24, 1) X(I_I16STOROM24, 1) \
    X(I_I32UTOROM24, 1) X(I_I32STOROM24, 1) \
    X(I_RAM8TOI8U, 1) X(I_RAM8TOI8S, 1) X(I_RAM8TOI16U, 1) X(I_RAM8TOI16S, 1) X(I_RAM8TOI32U, 1) \
    X(I_RAM8TOI32S, 1) X(I_RAM16TOI8U, 1) X(I_RAM16TOI8S, 1) X(I_RAM16TOI16U, 1) \
    X(I_RAM16TOI16S, 1) X(I_RAM16TOI32U, 1) X(I_RAM16TOI32S, 1) X(I_ROM16TOI8U, 1) \
    X(I_ROM16TOI8S, 1) X(I_ROM16TOI16U, 1) X(I_ROM16TOI16S, 1) X(I_ROM16TOI32U, 1) \
    X(I_ROM16TOI32S, 1) X(I_ROM24TOI8U, 1) X(I_ROM24TOI8S, 1) X(I_ROM24TOI16U, 1) \
    X(I_ROM24TOI16S, 1) X(I_ROM24TOI32U, 1) X(I_ROM24TOI32S, 1) \
    X(I_RAM8TORAM16, 1) X(I_RAM16TORAM8, 1) X(I_ROM16TOROM24, 1) X(I_ROM24TOROM16, 1) \
    X(I_CVT8_TO_RAM8, 1) X(I_CVT16_TO_RAM8, 1) X(I_CVT24_TO_RAM8, 1) X(I_CVT32_TO_RAM8, 1) \
    X(I_CVT8_TO_RAM16, 1) X(I_CVT16_TO_RAM16, 1) X(I_CVT24_TO_RAM16, 1) X(I_CVT32_TO_RAM16, 1) \
    X(I_CVT8_TO_ROM16, 1) X(I_CVT16_TO_ROM16, 1) X(I_CVT24_TO_ROM16, 1) X(I_CVT32_TO_ROM16, 1) \
    X(I_CVT8_TO_ROM24, 1) X(I_CVT16_TO_ROM24, 1) X(I_CVT24_TO_ROM24, 1) X(I_CVT32_TO_ROM24, 1) \
    X(I_CONSTANT8, 0) X(I_CONSTANT16, 0) X(I_CONSTANT32, 0) X(I_CONSTANTF, 0) X(I_VARIABLE, 0) \
    X(I_BLKCPY, 2) X(I_BEGINBLOCK, 0) X(I_ENDBLOCK, 0) X(I_BEGINFUNCTION, 0) X(I_ENDFUNCTION, 0) \
    X(I_DECLARATION, 0) X(I_ASM, 0) \
    X(I_ALLOCREG8, 1) X(I_ALLOCREG16, 1) X(I_ALLOCREG24, 1) X(I_ALLOCREG32, 1) \
    X(I_REG8, 0) X(I_REG16, 0) X(I_REG24, 0) X(I_REG32, 0) \
    X(I_FREEREG8, 1) X(I_FREEREG16, 1) X(I_FREEREG24, 1) X(I_FREEREG32, 1) \
    X(I_OPCODE_ENDVAL, 0)
// clang-format on

enum pcode_opcode : int16_t {
    QRN_PCODE_FIRST_ = 98,
#define QRN_PCODE_ENUM(name, kids) name,
    QRN_PCODE_OPCODES(QRN_PCODE_ENUM)
#undef QRN_PCODE_ENUM
};
static_assert(I_OPCODE_STARTVAL == 99 && I_OPCODE_ENDVAL == 451, "the opcode table has 353 entries");

// The opcode's name ("I_ADD16U" ...); "I_UNKNOWN" outside 99..451.
const char* pcode_opcode_name(int opcode);
// Number of kids of the opcode (0 outside 99..451).
int pcode_arity(int opcode);

constexpr int32_t DIRECT_CALLEE = 2;

// One node of a pcode tree.
struct PcodeNode {
    int16_t op = I_NOP;
    int32_t lvalue = 0;
    // 1: an array or function designator turned into its address;
    // DIRECT_CALLEE: that address is the function a call names (it is
    // called directly, not through a pointer entry).
    int32_t decayed = 0;
    int32_t frame_size = 0;
    ScopeTable* scope = nullptr;            // I_BEGINBLOCK
    List<Symbol*>* scope_symbols = nullptr;  // I_BEGINBLOCK
    Symbol* param = nullptr;                // I_ARGn: the parameter entry
    int32_t arg_index = 0;
    // I_SWITCH8 and I_CASE8
    int32_t jump_table = 0;
    Symbol* default_label = nullptr;
    Symbol* exit_label = nullptr;
    Symbol* after_label = nullptr;
    int32_t case_max = 0;
    int32_t case_first = 0;
    std::shared_ptr<List<MachineInstruction>> asm_entries;  // I_ASM
    int32_t bit_offset = 0;
    int32_t bit_width = 0;
    int32_t step = 0;
    // Type of the value.
    uint8_t basetype = NO_TYPE;
    DeclaratorList declarator_list;
    SueDef* SUE_def = nullptr;
    Symbol* typedef_def = nullptr;
    Symbol* target = nullptr;  // I_IF, I_GOTO, I_CASEn
    uint8_t qualifier = NO_SQUAL;
    uint8_t range = NO_RANGE;
    uint8_t location = NO_LOCATION;
    int32_t is_address = 0;
    Symbol* label = nullptr;  // I_LABEL
    int32_t line = 0;
    struct Value {
        Symbol* symbol = nullptr;  // I_VARIABLE
        int32_t offset = 0;        // I_VARIABLE: bytes from the object's start
        uint8_t const_type = 0;    // constants: the basetype code
        int32_t const_value = 0;   // constants
    } value;
    std::string name;  // an undefined name's placeholder (I_NOP)
    PcodeNode* kids[2] = {nullptr, nullptr};
    // Code generation.
    SelectorState* state = nullptr;  // the selector's labelling record (not owned)
    int32_t tmp_refs = 0;
    int32_t goal = 0;
    Symbol* loc_symbol = nullptr;
    int32_t loc_offset = 0;
    int32_t loc_size = 0;
    MachineInstruction* join_label = nullptr;
    PcodeNode* next = nullptr;

    // Place in the node pool (not part of the node's meaning).
    struct PoolLink {
        PcodeNode* prev = nullptr;
        PcodeNode* next = nullptr;
        uint64_t serial = 0;  // order of making
    } pool;
};

PcodeNode* pcode_new(int op, PcodeNode* kid0, PcodeNode* kid1, int32_t line);
PcodeNode* pcode_new_variable(Symbol* s, int32_t line);
PcodeNode* pcode_new_constant(uint8_t const_type, int32_t const_value, int32_t line);
// The same from a constant record (its value bytes are little-endian).
PcodeNode* pcode_new_constant(const ConstValue& c, int32_t line);
PcodeNode* pcode_copy_tree(const PcodeNode* n, int32_t line);
void pcode_copy_type(PcodeNode* destination, const PcodeNode* source);
// Frees every distinct node reachable from the chain (kids, and the chain's
// `next` links), each once.
void pcode_free_chain(PcodeNode* first);
// Frees one node alone (its kids stay): a node that an operation discards
// after taking its kid.
void pcode_free_node(PcodeNode* n);
// Frees every distinct node of the trees in `trees`, each once.
void pcode_free_trees(const List<PcodeNode*>& trees);
// Prints the tree in pre-order, one line per node, indented four blanks per
// level.
void pcode_dump_tree(const PcodeNode* n);
// The dump's level counter (0 between dumps).
int pcode_dump_level();
// Number of nodes currently alive.
std::size_t pcode_live_nodes();
// Frees every node still alive; the end of a compilation.
void pcode_release_all();
// A mark in the order of making, and the freeing of every node made after
// it: for work whose nodes nothing refers to once it is done.
uint64_t pcode_mark();
void pcode_release_since(uint64_t mark);
