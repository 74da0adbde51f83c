// The inline assembler: reads a block token by token through the lexer and
// builds its instruction list entries.
//
// The reader keeps one token of look-ahead (the current token, read from
// the lexer when first looked at; advancing drops it). A statement is a
// label definition ("name:"), a mnemonic with the operands of its form, or
// the end of the block; anything else is reported and skipped, so reading
// always moves on.
//
// Each operand is parsed by recursive descent into scratch expression nodes
// (a vector cleared per operand, children by index). Constant operands of a
// binary or unary operator are folded at once with the C front end's
// constant arithmetic, so a finished expression is small: it is accepted
// only as a constant, a symbol, a label or `$`, or one of those last three
// plus or minus a constant (a constant minus one of them is warned about
// and rejected, since no relocation expresses it). An enumeration
// constant named in an operand is its value. Nesting of parentheses
// and unary operators is bounded so that hostile input cannot exhaust the
// stack.
#include "parser/inline_asm.h"

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/constexpr.h"
#include "semantic/function.h"
#include "semantic/ilayer.h"
#include "semantic/types.h"
#include "source/position.h"
#include "source/scanner.h"
#include "source/token_dump.h"
#include "support/cerror.h"

namespace {

constexpr AsmMnemonic mnemonic_table[] = {
    {ASM_ADDLW, OP_ADDLW, AsmForm::K},         {ASM_ADDWF, OP_ADDWF, AsmForm::FD},
    {ASM_ADDWFC, OP_ADDWFC, AsmForm::FD},      {ASM_ANDLW, OP_ANDLW, AsmForm::K},
    {ASM_ANDWF, OP_ANDWF, AsmForm::FD},        {ASM_BCF, OP_BCF, AsmForm::FB},
    {ASM_BSF, OP_BSF, AsmForm::FB},            {ASM_BTFSC, OP_BTFSC, AsmForm::FB},
    {ASM_BTFSS, OP_BTFSS, AsmForm::FB},        {ASM_BTG, OP_BTG, AsmForm::FB},
    {ASM_CALL, OP_CALL, AsmForm::Call},        {ASM_CLRF, OP_CLRF, AsmForm::FD},
    {ASM_CLRWDT, OP_CLRWDT, AsmForm::None},    {ASM_COMF, OP_COMF, AsmForm::FD},
    {ASM_CPFSEQ, OP_CPFSEQ, AsmForm::K},       {ASM_CPFSGT, OP_CPFSGT, AsmForm::K},
    {ASM_CPFSLT, OP_CPFSLT, AsmForm::K},       {ASM_DAW, OP_DAW, AsmForm::FD},
    {ASM_DECF, OP_DECF, AsmForm::FD},          {ASM_DECFSZ, OP_DECFSZ, AsmForm::FD},
    {ASM_DCFSNZ, OP_DCFSNZ, AsmForm::FD},      {ASM_GOTO, OP_GOTO, AsmForm::Goto},
    {ASM_INCF, OP_INCF, AsmForm::FD},          {ASM_INCFSZ, OP_INCFSZ, AsmForm::FD},
    {ASM_INFSNZ, OP_INFSNZ, AsmForm::FD},      {ASM_IORLW, OP_IORLW, AsmForm::K},
    {ASM_IORWF, OP_IORWF, AsmForm::FD},        {ASM_LCALL, OP_LCALL, AsmForm::LCall},
    {ASM_MOVFP, OP_MOVFP, AsmForm::FP},        {ASM_MOVLB, OP_MOVLB, AsmForm::Bank},
    {ASM_MOVLR, OP_MOVLR, AsmForm::RegisterBank}, {ASM_MOVLW, OP_MOVLW, AsmForm::K},
    {ASM_MOVPF, OP_MOVPF, AsmForm::PF},        {ASM_MOVWF, OP_MOVWF, AsmForm::K},
    {ASM_MULLW, OP_MULLW, AsmForm::K},         {ASM_MULWF, OP_MULWF, AsmForm::K},
    {ASM_NEGW, OP_NEGW, AsmForm::FD},          {ASM_NOP, OP_NOP, AsmForm::None},
    {ASM_RETFIE, OP_RETFIE, AsmForm::None},    {ASM_RETLW, OP_RETLW, AsmForm::K},
    {ASM_RETURN, OP_RETURN, AsmForm::None},    {ASM_RLCF, OP_RLCF, AsmForm::FD},
    {ASM_RLNCF, OP_RLNCF, AsmForm::FD},        {ASM_RRCF, OP_RRCF, AsmForm::FD},
    {ASM_RRNCF, OP_RRNCF, AsmForm::FD},        {ASM_SETF, OP_SETF, AsmForm::FD},
    {ASM_SLEEP, OP_SLEEP, AsmForm::None},      {ASM_SUBLW, OP_SUBLW, AsmForm::K},
    {ASM_SUBWF, OP_SUBWF, AsmForm::FD},        {ASM_SUBWFB, OP_SUBWFB, AsmForm::FD},
    {ASM_SWAPF, OP_SWAPF, AsmForm::FD},        {ASM_TABLRD, OP_TABLRD, AsmForm::TIF},
    {ASM_TABLWT, OP_TABLWT, AsmForm::TIF},     {ASM_TLRD, OP_TLRD, AsmForm::TF},
    {ASM_TLWT, OP_TLWT, AsmForm::TF},          {ASM_TSTFSZ, OP_TSTFSZ, AsmForm::K},
    {ASM_XORLW, OP_XORLW, AsmForm::K},         {ASM_XORWF, OP_XORWF, AsmForm::FD},
    {ASM_STOP, OP_STOP, AsmForm::None},        {ASM_PAUSE, OP_PAUSE, AsmForm::None},
    {ASM_LOG, OP_LOG, AsmForm::None},          {ASM_BANKSEL, OP_BANKSEL, AsmForm::Name},
    {ASM_PAGESEL, OP_PAGESEL, AsmForm::Name},
};

// The mnemonic tokens are 810-867 and 871-875; a direct index by token.
constexpr int first_token = ASM_ADDLW;
constexpr int last_token = ASM_PAGESEL;

struct TokenIndex {
    int8_t row[last_token - first_token + 1];
};

constexpr TokenIndex make_token_index() {
    TokenIndex index{};
    for (int8_t& r : index.row) r = -1;
    for (int i = 0; i < static_cast<int>(std::size(mnemonic_table)); ++i)
        index.row[mnemonic_table[i].token - first_token] = static_cast<int8_t>(i);
    return index;
}

constexpr TokenIndex token_index = make_token_index();

// Expression node kinds.
enum NodeKind : uint8_t {
    ADD_NODE = 0,
    SUB_NODE = 1,
    MUL_NODE = 2,
    DIV_NODE = 3,
    MOD_NODE = 4,
    SHL_NODE = 5,
    SHR_NODE = 6,
    AND_NODE = 7,
    XOR_NODE = 8,
    OR_NODE = 9,
    NEG_NODE = 10,
    NOT_NODE = 11,
    ADDRESS_NODE = 12,  // a label, or none for `$`
    SYMBOL_NODE = 13,   // a symbol found in the scopes
    CONSTANT_NODE = 14,
};

struct ExprNode {
    uint8_t kind = CONSTANT_NODE;
    ConstValue constant;
    Symbol* symbol = nullptr;
    int left = -1;
    int right = -1;
};

// How an operand slot is read.
enum class OperandReader : uint8_t {
    FileLiteral,
    CallTarget,
    GotoTarget,
    Peripheral,
    MovlrOperand,
    MovlbOperand,
    BitNumber,
    Flag,
};

constexpr int32_t reloc_of(OperandReader r) {
    switch (r) {
    case OperandReader::FileLiteral: return RELOCT_FILEREG;
    case OperandReader::CallTarget: return RELOCT_CALL;
    case OperandReader::GotoTarget: return RELOCT_GOTO;
    case OperandReader::Peripheral: return RELOCT_P;
    case OperandReader::MovlrOperand: return RELOCT_MOVLR;
    case OperandReader::MovlbOperand: return RELOCT_MOVLB;
    case OperandReader::BitNumber:
    case OperandReader::Flag: break;
    }
    return 0;
}

// Parentheses and unary operators nested deeper than this end the operand.
constexpr int max_nesting = 200;

class BlockReader {
public:
    std::unique_ptr<List<MachineInstruction>> read() {
        in_function_ = current_function() != nullptr;
        if (!in_function_ && !preprocessing_only()) report_message(1036);
        block_.reset(new (std::nothrow) List<MachineInstruction>());
        if (!block_) report_message(100);
        for (;;) {
            int t = current();
            if (t == ASM_END) break;
            if (t == IDENTIFIER) label_definition();
            else if (const AsmMnemonic* m = asm_mnemonic(t)) instruction(*m);
            else {
                report_message(1065);
                advance();
            }
        }
        have_token_ = false;
        return std::move(block_);
    }

private:
    // --- Tokens ------------------------------------------------------------

    int current() {
        if (!have_token_) {
            token_ = yylex();
            have_token_ = true;
            symbol_ = nullptr;
            if (token_ == CONSTANT) constant_ = yylval.constant;
            else if (token_ == ASM_BEGIN) {
                // A block opened inside this one was read whole by a nested
                // reader; it is no statement of this block (the loop reports
                // it) and nobody else will own it.
                delete std::exchange(yylval.assembly, nullptr);
            } else if (token_ == IDENTIFIER) {
                symbol_ = yylval.symbol;
                name_ = last_identifier();
            }
        }
        return token_;
    }
    void advance() { have_token_ = false; }

    // --- Entries -----------------------------------------------------------

    MachineInstruction* new_entry(uint8_t kind) {
        MachineInstruction* e = block_->append();
        if (!e) report_message(100);
        e->kind = kind;
        e->lineno = current_line();
        e->comment = "USER ASSEMBLY";
        e->no_optimize = 1;
        return e;
    }

    void label_definition() {
        std::string name = name_;
        advance();
        if (current() != ':') {
            report_message(1065);
            // The closing word stays for the statement loop.
            if (current() != ASM_END) advance();
            return;
        }
        // Outside a function there is no function scope to hold labels.
        if (in_function_) {
            Symbol* label = lookup_label(name);
            if (!label) label = declare_label(name);
            else if (label->label_node || label->asm_label) report_message(1021, label->name.c_str());
            label->asm_label = 1;
            new_entry(LABEL_ENTRY)->symbol = label;
        }
        advance();
    }

    bool comma_follows() { return current() == ','; }

    void instruction(const AsmMnemonic& m) {
        MachineInstruction* e = new_entry(INSTRUCTION_ENTRY);
        e->opcode = m.opcode;
        switch (m.form) {
        case AsmForm::None: advance(); break;
        case AsmForm::K: read_operand(e, 0, OperandReader::FileLiteral); break;
        case AsmForm::FD:
            read_operand(e, 0, OperandReader::FileLiteral);
            if (comma_follows()) read_operand(e, 1, OperandReader::Flag);
            else genLiteralOperand(e, 1, 1);
            break;
        case AsmForm::FB:
            read_operand(e, 0, OperandReader::FileLiteral);
            if (comma_follows()) read_operand(e, 1, OperandReader::BitNumber);
            else report_message(1059);
            break;
        case AsmForm::Call: read_target(e, OperandReader::CallTarget); break;
        case AsmForm::Goto: read_target(e, OperandReader::GotoTarget); break;
        case AsmForm::LCall: read_target(e, OperandReader::FileLiteral); break;
        case AsmForm::FP:
            read_operand(e, 0, OperandReader::FileLiteral);
            if (comma_follows()) read_operand(e, 1, OperandReader::Peripheral);
            break;
        case AsmForm::PF:
            read_operand(e, 0, OperandReader::Peripheral);
            if (comma_follows()) read_operand(e, 1, OperandReader::FileLiteral);
            break;
        case AsmForm::Bank: read_operand(e, 0, OperandReader::MovlbOperand); break;
        case AsmForm::RegisterBank: read_operand(e, 0, OperandReader::MovlrOperand); break;
        case AsmForm::TIF:
            read_operand(e, 0, OperandReader::Flag);
            if (!comma_follows()) break;
            read_operand(e, 1, OperandReader::Flag);
            if (comma_follows()) read_operand(e, 2, OperandReader::FileLiteral);
            break;
        case AsmForm::TF:
            read_operand(e, 0, OperandReader::Flag);
            if (comma_follows()) read_operand(e, 1, OperandReader::FileLiteral);
            break;
        case AsmForm::Name: read_name(e, m.opcode == OP_BANKSEL ? RELOCT_BANKSEL : RELOCT_PAGESEL); break;
        }
    }

    // banksel and pagesel name a symbol; anything else is no operand for
    // the linker to replace the word with.
    void read_name(MachineInstruction* e, int32_t reloc) {
        advance();
        if (current() == IDENTIFIER && symbol_) genVariableOperand(e, 0, symbol_, 0, reloc);
        else report_message(1041);
        // The closing word stays for the statement loop.
        if (current() != ASM_END) advance();
    }

    void read_target(MachineInstruction* e, OperandReader r) {
        address_context_ = true;
        read_operand(e, 0, r);
        address_context_ = false;
    }

    void read_operand(MachineInstruction* e, int slot, OperandReader r) {
        advance();
        int32_t reloc = reloc_of(r);
        if (current() == ASM_HIGH || current() == ASM_LOW) {
            if (r == OperandReader::FileLiteral) reloc = current() == ASM_HIGH ? RELOCT_HIGH : RELOCT_LOW;
            else report_message(1028);
            advance();
        }
        nodes_.clear();
        depth_ = 0;
        const int root = or_expr();
        if (r == OperandReader::BitNumber || r == OperandReader::Flag) {
            const bool bit = r == OperandReader::BitNumber;
            if (kind_of(root) == CONSTANT_NODE)
                genLiteralOperand(e, slot, const_value_of(nodes_[root].constant) & (bit ? 7 : 1));
            else report_message(bit ? 1056 : 1055);
            return;
        }
        store(e, slot, root, reloc);
    }

    // --- Expressions -------------------------------------------------------

    int kind_of(int n) const { return n < 0 ? -1 : nodes_[n].kind; }
    bool is_target(int n) const { return kind_of(n) == SYMBOL_NODE || kind_of(n) == ADDRESS_NODE; }

    int make(uint8_t kind, int left = -1, int right = -1) {
        ExprNode n;
        n.kind = kind;
        n.left = left;
        n.right = right;
        nodes_.push_back(n);
        return static_cast<int>(nodes_.size()) - 1;
    }
    int make_constant(const ConstValue& c) {
        int n = make(CONSTANT_NODE);
        nodes_[n].constant = c;
        return n;
    }
    int make_reference(uint8_t kind, Symbol* s) {
        int n = make(kind);
        nodes_[n].symbol = s;
        return n;
    }

    // A binary node, folded when both operands are constants.
    int binary(uint8_t kind, int op, int a, int b) {
        if (kind_of(a) == CONSTANT_NODE && kind_of(b) == CONSTANT_NODE) {
            ConstValue v = nodes_[a].constant;
            const ConstValue& w = nodes_[b].constant;
            switch (kind) {
            case ADD_NODE:
            case SUB_NODE: const_additive_expr(v, w, op); break;
            case MUL_NODE:
            case DIV_NODE:
            case MOD_NODE: const_multiplicative_expr(v, w, op); break;
            case SHL_NODE:
            case SHR_NODE: const_shift_expr(v, w, op); break;
            case AND_NODE: const_AND_expr(v, w); break;
            case XOR_NODE: const_exclusive_OR_expr(v, w); break;
            default: const_inclusive_OR_expr(v, w); break;
            }
            return make_constant(v);
        }
        if (kind == ADD_NODE && !is_target(a)) std::swap(a, b);
        return make(kind, a, b);
    }

    // Binary operators, loosest first; each level is left-associative over
    // the next one.
    struct BinaryLevel {
        int token[3];
        uint8_t kind[3];
    };
    static constexpr BinaryLevel binary_levels[] = {
        {{'|', -1, -1}, {OR_NODE}},
        {{'^', -1, -1}, {XOR_NODE}},
        {{'&', -1, -1}, {AND_NODE}},
        {{LEFT_OP, RIGHT_OP, -1}, {SHL_NODE, SHR_NODE}},
        {{'+', '-', -1}, {ADD_NODE, SUB_NODE}},
        {{'*', '/', '%'}, {MUL_NODE, DIV_NODE, MOD_NODE}},
    };
    static constexpr std::size_t multiplicative_level = std::size(binary_levels) - 1;

    int binary_expr(std::size_t level) {
        if (level == std::size(binary_levels)) return unary_expr();
        const BinaryLevel& l = binary_levels[level];
        int a = binary_expr(level + 1);
        for (;;) {
            const int t = current();
            int i = 0;
            while (i < 3 && l.token[i] != t) ++i;
            if (i == 3) return a;
            advance();
            a = binary(l.kind[i], t, a, binary_expr(level + 1));
        }
    }
    int or_expr() { return binary_expr(0); }
    int multiplicative_expr() { return binary_expr(multiplicative_level); }

    // The unary operator applies to the whole product after it.
    int unary_expr() {
        const int t = current();
        if (t != '+' && t != '-' && t != '~') return primary();
        if (depth_ >= max_nesting) return -1;
        advance();
        ++depth_;
        int a = multiplicative_expr();
        --depth_;
        if (t == '+') return a;
        if (kind_of(a) == CONSTANT_NODE) {
            ConstValue v = nodes_[a].constant;
            const_unary_expr(v, t);
            return make_constant(v);
        }
        return make(t == '-' ? NEG_NODE : NOT_NODE, a);
    }

    int primary() {
        switch (current()) {
        case CONSTANT: {
            int n = make_constant(constant_);
            advance();
            return n;
        }
        case IDENTIFIER: {
            int n = identifier();
            advance();
            return n;
        }
        case '$':
            advance();
            return make_reference(ADDRESS_NODE, nullptr);
        case '(': {
            if (depth_ >= max_nesting) return -1;
            advance();
            ++depth_;
            int n = or_expr();
            --depth_;
            if (current() == ')') advance();
            else report_message(1014);
            return n;
        }
        default: return -1;
        }
    }

    int identifier() {
        if (symbol_) return named_symbol(symbol_);
        // Under -E nothing is declared: a name is not known to be wrong.
        if (preprocessing_only()) return make_constant(unsigned_constant(0));
        if (!address_context_) {
            report_error_text("Undefined symbol '%s'", name_.c_str());
            return make_constant(unsigned_constant(0));
        }
        // A jump target nothing declares yet: a label of the function, which
        // the end of the function reports unless C or assembly places it.
        // Outside a function (already reported) no label is made.
        if (!in_function_) return make_constant(unsigned_constant(0));
        Symbol* label = lookup_label(name_);
        if (!label) {
            label = declare_label(name_);
            add_used_label(label);
        }
        return make_reference(ADDRESS_NODE, label);
    }

    // A C name in an operand: an enumeration constant is its value; a
    // variable is a reference (code generation takes a parameter's copy
    // for it and refuses an automatic variable).
    int named_symbol(Symbol* s) {
        if (s->type == ENUM_CONSTANT_SYMBOL) return make_constant(signed_constant(s->value));
        return make_reference(SYMBOL_NODE, s);
    }

    // --- Storing -----------------------------------------------------------

    // A symbolic operand; `$` (no symbol) is a position relative to the
    // instruction only in the first slot.
    void store_reference(MachineInstruction* e, int slot, Symbol* s, int32_t offset, int32_t reloc) {
        if (!s && slot != 0) report_message(1041);
        else genVariableOperand(e, slot, s, offset, reloc);
    }

    void store(MachineInstruction* e, int slot, int root, int32_t reloc) {
        switch (kind_of(root)) {
        case CONSTANT_NODE: {
            int32_t v = const_value_of(nodes_[root].constant);
            if (reloc == RELOCT_HIGH) v = (v & 0xFF00) >> 8;
            genLiteralOperand(e, slot, v);
            return;
        }
        case SYMBOL_NODE:
        case ADDRESS_NODE: store_reference(e, slot, nodes_[root].symbol, 0, reloc); return;
        case ADD_NODE:
        case SUB_NODE: {
            const ExprNode& n = nodes_[root];
            int target = -1, constant = -1;
            if (is_target(n.left) && kind_of(n.right) == CONSTANT_NODE) target = n.left, constant = n.right;
            else if (kind_of(n.left) == CONSTANT_NODE && is_target(n.right)) target = n.right, constant = n.left;
            if (target < 0) break;
            Symbol* s = nodes_[target].symbol;
            if (!s && slot != 0) break;
            const int32_t c = const_value_of(nodes_[constant].constant);
            if (n.kind == ADD_NODE) store_reference(e, slot, s, c, reloc);
            else if (target == n.left) store_reference(e, slot, s, -c, reloc);
            else {
                // A constant minus an address has no relocation to express
                // it. The warning says so; the slot stays empty, so the
                // statement is also an error: an object holding the
                // instruction with a zero field would silently run other code.
                report_warning_text("Not sure if we can do this one");
                report_message(1041);
            }
            return;
        }
        default: break;
        }
        report_message(1041);
    }

    std::unique_ptr<List<MachineInstruction>> block_;
    bool in_function_ = false;
    bool address_context_ = false;
    bool have_token_ = false;
    int token_ = 0;
    ConstValue constant_;
    Symbol* symbol_ = nullptr;
    std::string name_;
    std::vector<ExprNode> nodes_;
    int depth_ = 0;
};

void assembly_block_reader(TokenValue& value) { value.assembly = read_assembly_block(); }

}  // namespace

const AsmMnemonic* asm_mnemonic(int token) {
    if (token < first_token || token > last_token) return nullptr;
    const int row = token_index.row[token - first_token];
    return row < 0 ? nullptr : &mnemonic_table[row];
}

List<MachineInstruction>* read_assembly_block() {
    BlockReader reader;
    return reader.read().release();
}

void install_inline_assembler() { set_assembly_block_reader(assembly_block_reader); }
