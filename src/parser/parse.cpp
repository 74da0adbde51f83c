// The parse driver (see parse.h and parse_driver.h).
//
// Tokens come from the lexer with their values in the lexer's TokenValue;
// cplex turns each into the parser's value: identifiers, strings and
// assembly blocks become records of the parse's arena, constants travel by
// value. A negative token (an unfinished macro invocation at the end of the
// input) counts as the end of the input.
#include "parser/parse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "machine/instruction.h"
#include "parser/cparse.h"
#include "parser/actions.h"
#include "parser/parse_driver.h"
#include "semantic/inter.h"
#include "source/scanner.h"
#include "support/cerror.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QRN_PARSE_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QRN_PARSE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QRN_PARSE_POISON(p, n) ((void)(p), (void)(n))
#define QRN_PARSE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

ParseArena* current_arena = nullptr;

// The stacks' heap buffers, kept for the life of the process.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
std::unique_ptr<void, FreeDeleter> heap_states;
std::unique_ptr<void, FreeDeleter> heap_values;

// Clears the parser's own state on every way out of a parse.
struct ParseStateGuard {
    ParseStateGuard() {
        reset_action_state();
        reset_expression_state();
    }
    ~ParseStateGuard() { reset_action_state(); }
    ParseStateGuard(const ParseStateGuard&) = delete;
    ParseStateGuard& operator=(const ParseStateGuard&) = delete;
};

}  // namespace

// --- Arena ---------------------------------------------------------------------

ParseArena::ParseArena() {
    QRN_CHECK(current_arena == nullptr, "cparse");
    current_arena = this;
}

ParseArena::~ParseArena() {
    while (head_) {
        ParseValue* next = head_->arena_next;
        delete head_;
        head_ = next;
    }
    while (KeptIdent* k = kept_idents_) {
        QRN_PARSE_UNPOISON(k, sizeof(IdentValue));
        kept_idents_ = k->next;
        ::operator delete(static_cast<void*>(k));
    }
    current_arena = nullptr;
}

void ParseArena::adopt(ParseValue* v) {
    v->arena_prev = nullptr;
    v->arena_next = head_;
    if (head_) head_->arena_prev = v;
    head_ = v;
    ++live_;
}

void ParseArena::release(ParseValue* v) {
    if (v->arena_prev) v->arena_prev->arena_next = v->arena_next;
    else head_ = v->arena_next;
    if (v->arena_next) v->arena_next->arena_prev = v->arena_prev;
    --live_;
    if (!v->kept_for_reuse()) {
        delete v;
        return;
    }
    // Only the link to the next kept memory stays readable: the leak
    // checker follows no pointer stored in poisoned memory.
    v->~ParseValue();
    kept_idents_ = new (static_cast<void*>(v)) KeptIdent{kept_idents_};
    QRN_PARSE_POISON(reinterpret_cast<char*>(v) + sizeof(KeptIdent), sizeof(IdentValue) - sizeof(KeptIdent));
}

IdentValue* ParseArena::make_ident() {
    KeptIdent* k = kept_idents_;
    if (!k) return new (std::nothrow) IdentValue();
    QRN_PARSE_UNPOISON(k, sizeof(IdentValue));
    kept_idents_ = k->next;
    return new (static_cast<void*>(k)) IdentValue();
}

ParseArena& parse_arena() {
    if (!current_arena) internal_check("current_arena != NULL", "cparse", __LINE__);
    return *current_arena;
}

// --- Tokens, errors, stacks --------------------------------------------------------

int cplex() {
    int token = yylex();
    if (token < 0) token = 0;
    switch (token) {
    case IDENTIFIER:
    case TYPE_NAME: {
        auto* v = hold<IdentValue>();
        v->name = last_identifier();
        v->symbol = yylval.symbol;
        v->line = last_identifier_line();
        cplval.ident = v;
        break;
    }
    case CONSTANT:
    case FLOAT_CONSTANT:
        cplval.constant = raw_const(yylval.constant);
        break;
    case STRING_LITERAL: {
        auto* v = hold<TextValue>();
        v->text = std::move(yylval.string);
        cplval.text = v;
        break;
    }
    case ASM_BEGIN: {
        auto* v = hold<AsmValue>();
        v->block.reset(yylval.assembly);
        yylval.assembly = nullptr;
        cplval.block = v;
        break;
    }
    default:
        cplval.code = token;
        break;
    }
    return token;
}

void cperror(const char* message) {
    if (std::strcmp(message, "syntax error") == 0) report_error_text("syntax error");
    else report_error_text("%s", message);
}

bool grow_parse_stacks(void** states, std::size_t state_size, void** values, std::size_t value_size,
                       std::ptrdiff_t used, std::ptrdiff_t* capacity) {
    if (*capacity >= YYMAXDEPTH) {
        report_error_text("yacc stack overflow");
        return false;
    }
    std::ptrdiff_t next = std::min<std::ptrdiff_t>(*capacity + (*capacity + 1) / 2, YYMAXDEPTH);
    std::unique_ptr<void, FreeDeleter> s(std::malloc(static_cast<std::size_t>(next) * state_size));
    std::unique_ptr<void, FreeDeleter> v(std::malloc(static_cast<std::size_t>(next) * value_size));
    if (!s || !v) {
        report_error_text("yyparse: memory exhausted");
        return false;
    }
    std::memcpy(s.get(), *states, static_cast<std::size_t>(used) * state_size);
    std::memcpy(v.get(), *values, static_cast<std::size_t>(used) * value_size);
    *states = s.get();
    *values = v.get();
    heap_states = std::move(s);
    heap_values = std::move(v);
    *capacity = next;
    return true;
}

// --- parse -----------------------------------------------------------------------

int parse() {
    ParseArena arena;
    ParseStateGuard guard;
    return cpparse() == 0 ? 0 : 1;
}
