// The preprocessor's macro table, conditional groups, macro expansion and
// directive actions (see preprocessor.h). The #if expression reader lives
// in condition.cpp.
//
// Macros are kept in a hash map by name (at most 64 characters; longer
// names are cut, also when looked up). A definition is shared with the
// input records expanding it, so #undef during an expansion is safe. Every
// identifier the scanner reads is looked up, and most name no macro, so the
// map has a filter in front: counts of the defined names by length and
// first character, which answer most look-ups without hashing the name.
#include "source/preprocessor.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "host/host.h"
#include "source/input.h"
#include "source/macro.h"
#include "source/position.h"
#include "source/predefined.h"
#include "source/scanner.h"
#include "support/cerror.h"

namespace {

// Names are cut to this length both when defined and when looked up, so two names sharing their
// first 64 characters are one macro.
constexpr std::size_t macro_name_limit = 64;

// Transparent hashing, with std::equal_to<> below, lets find take a string_view without building a
// std::string for each look-up.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class MacroTable {
public:
    const std::shared_ptr<const MacroBody>* find(std::string_view key) const {
        // A zero count proves no defined name falls in this slot, so hashing is skipped; a nonzero
        // count can still end in a miss.
        if (counts_[filter_slot(key)] == 0) return nullptr;
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }
    // Defines the macro, replacing a definition of the same name.
    void define(std::string key, std::shared_ptr<const MacroBody> body) {
        auto [it, inserted] = map_.try_emplace(std::move(key));
        // Only a new key is counted; redefining a name swaps its body and leaves the count alone,
        // so each slot counts distinct names.
        if (inserted) ++counts_[filter_slot(it->first)];
        it->second = std::move(body);
    }
    void erase(std::string_view key) {
        auto it = map_.find(key);
        if (it == map_.end()) return;
        // Erasing an undefined name returns early, so counts never drop below zero.
        --counts_[filter_slot(it->first)];
        map_.erase(it);
    }
    void clear() {
        map_.clear();
        counts_.fill(0);
    }

private:
    // Names that differ in length (modulo 32) or in the low six bits of the
    // first character fall in different slots.
    static std::size_t filter_slot(std::string_view key) {
        // For "FOO" the slot is 3 * 64 + ('F' & 63) = 192 + 6 = 198; lengths 3 and 35 share a
        // length class.
        std::size_t first = key.empty() ? 0 : static_cast<unsigned char>(key[0]) & 63u;
        return (key.size() & 31u) * 64 + first;
    }

    std::unordered_map<std::string, std::shared_ptr<const MacroBody>, NameHash, std::equal_to<>> map_;
    std::array<uint32_t, 32 * 64> counts_{};
};

// skipping tells whether this branch's lines are skipped; parent_skipping whether the enclosing
// group was, which keeps every branch skipped; taken whether a branch has been chosen, so later
// #elif and #else branches are skipped.
struct ConditionalFrame {
    bool skipping = false;
    bool parent_skipping = false;
    bool else_seen = false;
    bool taken = false;
};

MacroTable macro_table;
std::vector<ConditionalFrame> conditional_stack;

// Arguments are read with macro expansion, so an invocation in an argument
// is expanded while the outer one is still collecting: each level is a few
// nested calls. Deeper nesting than this is refused (reported once for the
// outermost invocation) and the name stays an identifier.
constexpr int max_argument_nesting = 200;
// The count of live ArgumentNesting objects; the flag below suppresses repeats of the depth report
// until the count returns to zero.
int argument_nesting = 0;
bool argument_nesting_reported = false;

// Counts one invocation whose arguments are being collected.
class ArgumentNesting {
public:
    ArgumentNesting() { ++argument_nesting; }
    // Runs on every return from expand_macro, so early returns keep the count balanced, and
    // reaching zero rearms the report.
    ~ArgumentNesting() {
        if (--argument_nesting == 0) argument_nesting_reported = false;
    }
    ArgumentNesting(const ArgumentNesting&) = delete;
    ArgumentNesting& operator=(const ArgumentNesting&) = delete;
};

std::string_view macro_key(std::string_view name) { return name.substr(0, macro_name_limit); }

const std::shared_ptr<const MacroBody>* find_macro(std::string_view name) { return macro_table.find(macro_key(name)); }

bool is_newline(int token) { return token == NEWLINE_TOKEN; }
// Tokens of zero or below count as end of input, so a directive line ends there as at a newline.
bool ends_line(int token) { return token == NEWLINE_TOKEN || token <= 0; }

void back_to_initial() { set_start_condition(INITIAL_CONDITION); }

void push_conditional(bool condition) {
    ConditionalFrame frame;
    // A group opened inside a skipped one is skipped whatever its condition, so its #else cannot
    // turn reading back on.
    frame.parent_skipping = conditional_stack.empty() ? false : conditional_stack.back().skipping;
    frame.skipping = frame.parent_skipping || !condition;
    frame.taken = condition;
    conditional_stack.push_back(frame);
    set_lexer_skipping(frame.skipping);
}

// A NO_TYPE value counts as false; any other is converted to UNSIGNED_LONG_TYPE and is true when a
// bit is set.
bool condition_value(ConstValue value) {
    if (value.const_type == NO_TYPE) return false;
    const_convert(value, UNSIGNED_LONG_TYPE);
    return const_bits_of(value) != 0;
}

// The token after a directive's operand must end the line.
void expect_line_end(const char* directive) {
    if (!is_newline(next_token())) report_message(1027, directive);
}

void undef_directive() {
    // Literal mode makes expand_identifier leave the name unexpanded, so #undef FOO removes FOO
    // itself; removing an undefined name is silent.
    set_literal_identifier(true);
    int t = next_token();
    set_literal_identifier(false);
    if (t == IDENTIFIER) {
        macro_table.erase(macro_key(token_text()));
        expect_line_end("#undef");
    } else {
        report_message(1057, "#undef");
    }
}

void ifdef_directive(bool want_defined) {
    set_literal_identifier(true);
    int t = next_token();
    set_literal_identifier(false);
    if (t == IDENTIFIER) {
        push_conditional(macro_defined(token_text()) == want_defined);
        expect_line_end(want_defined ? "#ifdef" : "#ifndef");
    } else {
        report_message(1057, want_defined ? "#ifdef" : "ifndef");
    }
}

void if_directive() {
    // In a skipped group the expression is still read, which consumes the line, but an invalid one
    // is not reported.
    bool report = !lexer_skipping();
    push_conditional(condition_value(evaluate_condition(report)));
}

void else_directive() {
    expect_line_end("#else");
    // An #else without an open group is reported and starts skipping, which an #endif on the empty
    // stack turns off.
    if (conditional_stack.empty()) {
        report_message(1024);
        set_lexer_skipping(true);
        return;
    }
    ConditionalFrame& frame = conditional_stack.back();
    // A second #else is reported and changes nothing; the flag is set again from the unchanged
    // frame.
    if (frame.else_seen) {
        report_message(1052);
    } else {
        frame.else_seen = true;
        // The #else branch is read only when the parent reads and no branch was taken: after #if
        // 0, taken is false and skipping becomes false.
        frame.skipping = frame.parent_skipping || frame.taken;
        frame.taken = true;
    }
    set_lexer_skipping(frame.skipping);
}

void elif_directive() {
    // Skipping is turned off so the lexer delivers the expression's tokens; every path below sets
    // the flag again.
    set_lexer_skipping(false);
    ConditionalFrame* frame = conditional_stack.empty() ? nullptr : &conditional_stack.back();
    // The #elif can select its branch only with an open frame, no #else yet, a reading parent and
    // no branch taken.
    bool decides = frame && !frame->else_seen && !frame->parent_skipping && !frame->taken;
    // Expression errors are reported when the #elif decides or is misplaced; in a group whose
    // choice is settled the expression is read silently.
    bool condition = condition_value(evaluate_condition(decides || !frame || frame->else_seen));
    if (!frame) {
        report_message(1023);
        set_lexer_skipping(true);
        return;
    }
    if (frame->else_seen) {
        report_message(1022);
        set_lexer_skipping(true);
        return;
    }
    // After #if 1, taken is true and an #elif 1 branch is skipped; after #if 0 an #elif 1 is read
    // and sets taken.
    frame->skipping = frame->parent_skipping || frame->taken || !condition;
    frame->taken = frame->taken || condition;
    set_lexer_skipping(frame->skipping);
}

void endif_directive() {
    expect_line_end("#endif");
    // A stray #endif is reported and leaves the stack alone; either way the enclosing group's
    // state returns, or reading when none is open.
    if (conditional_stack.empty()) report_message(1025);
    else conditional_stack.pop_back();
    set_lexer_skipping(conditional_stack.empty() ? false : conditional_stack.back().skipping);
}

// Leading and trailing white space and the blanks next to a '.' go.
std::string trim_include_name(const std::string& name) {
    const char* space = " \t\n\r\f\v";
    std::size_t b = name.find_first_not_of(space);
    if (b == std::string::npos) return {};
    std::size_t e = name.find_last_not_of(space);
    std::string core = name.substr(b, e - b + 1);
    std::string out;
    // Within the name a run of spaces touching a '.' is dropped, so "stdio . h" becomes "stdio.h"
    // while "my file.h" keeps its space; only ' ' counts.
    for (std::size_t i = 0; i < core.size(); ++i) {
        if (core[i] == ' ') {
            std::size_t j = i;
            while (j < core.size() && core[j] == ' ') ++j;
            bool after_dot = !out.empty() && out.back() == '.';
            bool before_dot = j < core.size() && core[j] == '.';
            if (after_dot || before_dot) {
                i = j - 1;
                continue;
            }
        }
        out += core[i];
    }
    return out;
}

void include_directive() {
    int t = next_token();
    // A <name> is read as raw characters up to '>', so text that would not form tokens reaches the
    // file name as written.
    if (t == '<') {
        std::string name;
        for (;;) {
            int c = read_raw_input();
            if (c == '>') break;
            if (c == '\n' || c < 0) {
                // The newline is put back so the lexer still sees the end of the directive line.
                if (c == '\n') unread_char('\n');
                report_message(1093, ">");
                return;
            }
            name += static_cast<char>(c);
        }
        t = next_token();
        // Extra tokens after '>' are reported and dropped but the file is still opened; after a
        // quoted name they cancel the include.
        if (!ends_line(t)) {
            report_message(1103, "#include");
            drop_rest_of_line();
        }
        back_to_initial();
        open_include(trim_include_name(name), false);
        return;
    }
    if (t == STRING_LITERAL) {
        // The name as written between the quotes: a backslash in it
        // separates directories, it does not escape (__FILE__ and macros
        // give the string's value).
        std::string_view raw = token_text();
        // Without surrounding quotes in the token text, the converted value in yylval.string is
        // used instead.
        std::string name = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"'
                               ? std::string(raw.substr(1, raw.size() - 2))
                               : yylval.string;
        t = next_token();
        if (!ends_line(t)) {
            report_message(1103, "#include");
            drop_rest_of_line();
            return;
        }
        back_to_initial();
        open_include(trim_include_name(name), true);
        return;
    }
    // The rest of the line is dropped unless the offending token already ended it.
    report_message(1092);
    if (!ends_line(t)) drop_rest_of_line();
}

void error_directive() {
    std::string text;
    // Each token's text is followed by one blank, so the message loses the original spacing and
    // ends in a blank.
    for (int t = next_token(); !ends_line(t); t = next_token()) {
        text += token_text();
        text += ' ';
    }
    report_message(1015, text.c_str());
}

void define_directive() {
    set_literal_identifier(true);
    set_in_macro_definition(true);
    // The destructor runs on every return, including error returns, so the literal and definition
    // modes never outlive the directive and the look-ahead is cleared.
    struct Reset {
        ~Reset() {
            set_literal_identifier(false);
            set_in_macro_definition(false);
            directive_clear();
        }
    } reset;

    int t = next_token();
    if (t != IDENTIFIER) {
        report_message(1046);
        if (!ends_line(t)) drop_rest_of_line();
        return;
    }
    std::string name(macro_key(token_text()));
    auto body = std::make_shared<MacroBody>();
    // The character right after the name is read raw: only a '(' touching the name makes a
    // function-like macro, so "#define F (x)" is object-like.
    int c = read_raw_input();
    if (c == '(') {
        body->has_parameters = true;
        t = next_token();
        // "F()" exits this loop at once with no parameters, yet has_parameters stays true, so
        // invocations still need parentheses.
        while (t == IDENTIFIER) {
            body->parameters.emplace_back(token_text());
            t = next_token();
            if (t == ',') {
                t = next_token();
            } else if (t == ')') {
                break;
            } else {
                report_message(1012);
                if (!ends_line(t)) drop_rest_of_line();
                return;
            }
        }
        // The token that ended the list (')' or a non-name) is consumed.
    } else if (c >= 0) {
        // Any other character goes back to start the replacement text; at end of input nothing is
        // put back.
        unread_char(c);
    }
    std::string& text = body->text;
    for (t = next_token(); !ends_line(t); t = next_token()) {
        // "#define N 1+2" stores " 1 + 2", each token preceded by a blank.
        text += ' ';
        text += token_text();
    }
    // Different text is reported but still replaces the old body; identical text is silent, and
    // parameter lists are not compared.
    if (const std::shared_ptr<const MacroBody>* old = macro_table.find(name); old && (*old)->text != text)
        report_message(2005, name.c_str());
    macro_table.define(std::move(name), std::move(body));
}

// The default line directive: "#line number ["file"]".
void default_line_directive() {
    if (directive_token() != CONSTANT) {
        report_message(1037);
        return;
    }
    std::string digits(token_text());
    set_current_line(static_cast<int32_t>(std::strtoul(digits.c_str(), nullptr, 0)) - 1);
    directive_advance();
    if (directive_token() == STRING_LITERAL) {
        set_current_file_name(yylval.string);
        directive_advance();
    }
    if (!is_newline(directive_token())) report_message(1027, "#line");
}

void default_pragma_directive() {
    if (!ends_line(directive_token())) drop_rest_of_line();
}

// These start as the built-in handlers; the setters below restore them when given null.
DirectiveHandler line_handler = default_line_directive;
DirectiveHandler pragma_handler = default_pragma_directive;

MacroAction expand_macro(const std::string& name, std::shared_ptr<const MacroBody> body) {
    if (!body->has_parameters) {
        push_macro_source(name, std::move(body), {}, take_lookahead());
        return MacroAction::EXPANDED;
    }
    // At the limit the name stays an ordinary identifier, reported once per outermost invocation.
    if (argument_nesting >= max_argument_nesting) {
        if (!argument_nesting_reported)
            report_error_text("macro invocations nested more than %d deep in arguments", max_argument_nesting);
        argument_nesting_reported = true;
        return MacroAction::NONE;
    }
    ArgumentNesting nesting;
    // The starting line is kept for the report when input ends inside the arguments, which may
    // come lines later.
    int32_t line = current_line();
    int t = next_token();
    if (t < 0) return MacroAction::UNFINISHED;
    // A function-like name without '(' is reported and nothing is pushed.
    if (t != '(') {
        report_message(1069);
        return MacroAction::EXPANDED;
    }
    std::vector<std::vector<std::string>> arguments;
    t = next_token();
    if (t != ')') {
        std::vector<std::string> argument;
        // depth counts parentheses inside an argument, so nested commas and ')' belong to it: in
        // F((a,b),c) the first argument is ( a , b ).
        int depth = 0;
        for (;; t = next_token()) {
            if (t <= 0) {
                report_message(1050, line);
                return MacroAction::UNFINISHED;
            }
            if (depth == 0 && (t == ',' || t == ')')) {
                // An empty argument is reported and stands as one blank, keeping its position.
                if (argument.empty()) {
                    report_message(1047, static_cast<int>(arguments.size() + 1), name.c_str());
                    argument.emplace_back(" ");
                }
                arguments.push_back(std::move(argument));
                argument.clear();
                if (t == ')') break;
                continue;
            }
            if (t == '(') ++depth;
            else if (t == ')') --depth;
            argument.emplace_back(token_text());
        }
    }
    // On a count mismatch nothing is pushed; F() matches a macro without parameters, since both
    // lists are empty.
    if (arguments.size() != body->parameters.size()) {
        report_message(1045, name.c_str());
        return MacroAction::EXPANDED;
    }
    push_macro_source(name, std::move(body), std::move(arguments), take_lookahead());
    return MacroAction::EXPANDED;
}

}  // namespace

void preprocessor_start(const std::vector<MacroDefinition>& definitions) {
    macro_table.clear();
    conditional_stack.clear();
    directive_clear();
    reset_lexer();
    for (const MacroDefinition& d : definitions) {
        auto body = std::make_shared<MacroBody>();
        // An option without '=' defines the name with empty text.
        body->text = d.text.value_or("");
        macro_table.define(std::string(macro_key(d.name)), std::move(body));
    }
    for (auto& [name, text] : predefined_macros(host::local_time())) {
        if (macro_table.find(name)) continue;
        auto body = std::make_shared<MacroBody>();
        body->text = std::move(text);
        macro_table.define(std::move(name), std::move(body));
    }
}

void preprocessor_cleanup() {
    if (!conditional_stack.empty() && get_error_count() == 0) report_message(1051);
    preprocessor_release();
}

void preprocessor_release() {
    macro_table.clear();
    conditional_stack.clear();
    directive_clear();
    release_unclaimed_assembly();
    close_input_sources();
}

void run_directive(DirectiveRule rule) {
    // The lexer enters LINE before any handler reads its operands, and every case, skipped ones
    // included, returns it to INITIAL.
    set_start_condition(LINE_CONDITION);
    // In a skipped group only the conditional directives run, as they must track nesting to find
    // the group's end.
    bool skipping = lexer_skipping();
    switch (rule) {
    case UNDEF_RULE:
        if (!skipping) undef_directive();
        break;
    case IFNDEF_RULE: ifdef_directive(false); break;
    case IFDEF_RULE: ifdef_directive(true); break;
    case IF_RULE: if_directive(); break;
    case ELSE_RULE: else_directive(); break;
    case ENDIF_RULE: endif_directive(); break;
    case ELIF_RULE: elif_directive(); break;
    case INCLUDE_RULE:
        if (!skipping) include_directive();
        break;
    case ERROR_RULE:
        if (!skipping) error_directive();
        break;
    case DEFINE_RULE:
        if (!skipping) define_directive();
        break;
    case LINE_RULE:
    case PRAGMA_RULE:
        if (!skipping) {
            (rule == LINE_RULE ? line_handler : pragma_handler)();
            directive_clear();
        }
        break;
    }
    back_to_initial();
}

void unknown_directive(std::string_view name) {
    report_message(1104, std::string(name).c_str());
    // In LINE the newline is a token, so dropping stops at the end of this line.
    set_start_condition(LINE_CONDITION);
    drop_rest_of_line();
    back_to_initial();
}

MacroAction expand_identifier(std::string_view name) {
    // Parameters are replaced before any other check, so substitution happens even in literal mode
    // or while skipping.
    if (const MacroBody* body = macro_text_being_read(); body && body->has_parameters) {
        for (std::size_t i = 0; i < body->parameters.size(); ++i) {
            if (body->parameters[i] == name) {
                take_lookahead();  // the blank after the name; not delivered again
                push_argument_source(i);
                return MacroAction::EXPANDED;
            }
        }
    }
    if (literal_identifier() || lexer_skipping()) return MacroAction::NONE;
    const std::shared_ptr<const MacroBody>* found = find_macro(name);
    if (!found || macro_is_expanding(macro_key(name))) return MacroAction::NONE;
    // The cut key is passed, so the expanding name matches the table's form.
    return expand_macro(std::string(macro_key(name)), *found);
}

bool macro_defined(std::string_view name) { return find_macro(name) != nullptr; }

std::optional<std::string> macro_text(std::string_view name) {
    const std::shared_ptr<const MacroBody>* found = find_macro(name);
    if (!found) return std::nullopt;
    return (*found)->text;
}

void set_line_directive_handler(DirectiveHandler handler) {
    line_handler = handler ? handler : default_line_directive;
}

void set_pragma_directive_handler(DirectiveHandler handler) {
    pragma_handler = handler ? handler : default_pragma_directive;
}

void drop_rest_of_line() {
    // Starts from the held look-ahead, if any, so a token a handler already read is counted, then
    // clears it at the newline or end of input.
    int t = directive_token();
    while (!ends_line(t)) t = next_token();
    directive_clear();
}
