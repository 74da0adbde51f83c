// The #if expression and the directive readers' look-ahead (see
// preprocessor.h).
//
// A recursive-descent reader over the tokens of a directive line, one
// function per precedence level, every binary operator left-associative;
// each operator is folded with the constant evaluator of the same name.
// There is no conditional operator. An operand that cannot begin a primary
// makes the whole expression invalid: its value is 0 and 1013 is reported
// once (when the caller asks for it). The integral-only operators are given
// a floating operand the same way, instead of reaching the evaluators'
// internal type checks.
#include <functional>

#include "source/preprocessor.h"
#include "source/scanner.h"
#include "support/cerror.h"

namespace {

int lookahead = -1;

// Parentheses and unary operators nested deeper than this make the
// expression invalid (each level is a dozen nested calls).
constexpr int max_nesting = 200;

struct ConditionReader {
    bool report_invalid;
    bool invalid = false;
    int depth = 0;
    bool too_deep = false;

    void fail() {
        if (!invalid && report_invalid) report_message(1013);
        invalid = true;
    }

    // True (with the expression invalid and the rest of its line dropped)
    // when one more level of nesting would be too deep.
    bool nesting_exhausted() {
        if (depth < max_nesting) return false;
        if (!too_deep) {
            fail();
            too_deep = true;
            for (int t = directive_token(); t != NEWLINE_TOKEN && t > 0; t = directive_token()) directive_advance();
        }
        return true;
    }

    ConstValue primary() {
        int t = directive_token();
        if (t == '(') {
            if (nesting_exhausted()) return make_constant(UNSIGNED_CHAR_TYPE, 0);
            directive_advance();
            ++depth;
            ConstValue v = logical_or();
            --depth;
            if (directive_token() == ')') directive_advance();
            else if (!too_deep) report_message(1014);
            return v;
        }
        if (t == DEFINED) {
            directive_advance();
            bool parenthesized = directive_token() == '(';
            if (parenthesized) directive_advance();
            bool exists = false;
            if (directive_token() == IDENTIFIER) {
                exists = macro_defined(token_text());
                set_literal_identifier(false);
                directive_advance();
            } else {
                set_literal_identifier(false);
                report_message(1029);
            }
            if (parenthesized) {
                if (directive_token() == ')') directive_advance();
                else report_message(1014);
            }
            return make_constant(UNSIGNED_CHAR_TYPE, exists ? 1 : 0);
        }
        if (t == CONSTANT || t == FLOAT_CONSTANT) {
            ConstValue v = yylval.constant;
            directive_advance();
            return v;
        }
        if (t == IDENTIFIER || t == TYPE_NAME) {
            directive_advance();
            return make_constant(UNSIGNED_CHAR_TYPE, 0);
        }
        fail();
        return make_constant(UNSIGNED_CHAR_TYPE, 0);
    }

    ConstValue unary() {
        int t = directive_token();
        if (t == '+' || t == '-' || t == '~' || t == '!') {
            if (nesting_exhausted()) return make_constant(UNSIGNED_CHAR_TYPE, 0);
            directive_advance();
            ++depth;
            ConstValue v = unary();
            --depth;
            if (t == '~' && !const_is_integral(v)) fail();
            else if (!invalid) const_unary_expr(v, t);
            return v;
        }
        return primary();
    }

    // One left-associative level: operands from `next`, operators in `ops`.
    template <typename Fold>
    ConstValue level(ConstValue (ConditionReader::*next)(), std::initializer_list<int> ops, bool integral_only,
                     Fold fold) {
        ConstValue a = (this->*next)();
        for (;;) {
            int t = directive_token();
            bool match = false;
            for (int op : ops) match = match || op == t;
            if (!match) return a;
            directive_advance();
            ConstValue b = (this->*next)();
            if (integral_only && (!const_is_integral(a) || !const_is_integral(b))) fail();
            if (!invalid) fold(a, b, t);
        }
    }

    ConstValue multiplicative() {
        return level(&ConditionReader::unary, {'*', '/', '%'}, false,
                     [](ConstValue& a, ConstValue b, int op) { const_multiplicative_expr(a, b, op); });
    }
    ConstValue additive() {
        return level(&ConditionReader::multiplicative, {'+', '-'}, false,
                     [](ConstValue& a, ConstValue b, int op) { const_additive_expr(a, b, op); });
    }
    ConstValue shift() {
        return level(&ConditionReader::additive, {LEFT_OP, RIGHT_OP}, true,
                     [](ConstValue& a, ConstValue b, int op) { const_shift_expr(a, b, op); });
    }
    ConstValue relational() {
        return level(&ConditionReader::shift, {'<', '>', LE_OP, GE_OP}, false,
                     [](ConstValue& a, ConstValue b, int op) { const_relational_expr(a, b, op); });
    }
    ConstValue equality() {
        return level(&ConditionReader::relational, {EQ_OP, NE_OP}, false,
                     [](ConstValue& a, ConstValue b, int op) { const_equality_expr(a, b, op); });
    }
    ConstValue bitwise_and() {
        return level(&ConditionReader::equality, {'&'}, true,
                     [](ConstValue& a, ConstValue b, int) { const_AND_expr(a, b); });
    }
    ConstValue exclusive_or() {
        return level(&ConditionReader::bitwise_and, {'^'}, true,
                     [](ConstValue& a, ConstValue b, int) { const_exclusive_OR_expr(a, b); });
    }
    ConstValue inclusive_or() {
        return level(&ConditionReader::exclusive_or, {'|'}, true,
                     [](ConstValue& a, ConstValue b, int) { const_inclusive_OR_expr(a, b); });
    }
    ConstValue logical_and() {
        return level(&ConditionReader::inclusive_or, {AND_OP}, true,
                     [](ConstValue& a, ConstValue b, int) { const_logical_AND_expr(a, b); });
    }
    ConstValue logical_or() {
        return level(&ConditionReader::logical_and, {OR_OP}, true,
                     [](ConstValue& a, ConstValue b, int) { const_logical_OR_expr(a, b); });
    }
};

}  // namespace

int directive_token() {
    if (lookahead == -1) lookahead = next_token();
    return lookahead;
}

void directive_advance() { lookahead = next_token(); }

void directive_clear() { lookahead = -1; }

ConstValue evaluate_condition(bool report_invalid) {
    ConditionReader reader{report_invalid};
    ConstValue value = reader.logical_or();
    directive_clear();
    if (reader.invalid) return make_constant(UNSIGNED_CHAR_TYPE, 0);
    return value;
}
