// The parse of one translation unit.
//
// parse() runs the generated LALR(1) parser over the whole unit, pulling
// tokens from the lexer; it returns 0 when the unit was accepted and 1 when
// the parse failed (a syntax error, a refused function definition, the
// stack limit). A fatal report, the error limit or a failed consistency
// check inside an action leaves parse() by AbandonCompilation; the values
// the parse was holding are freed on the way out.
#pragma once

int parse();
