// The parse driver's side of the generated parser: the token source, the
// error report and the growth of the parse stacks.
//
// The stacks start with room for 500 entries and grow by half their size
// up to 10000 entries; a push beyond that reports "yacc stack overflow",
// and a failed allocation "yyparse: memory exhausted"; either ends the
// parse with failure.
#pragma once

#include <cstddef>

#define YYINITDEPTH 500
#define YYMAXDEPTH 10000

// The next token for the parser, its value stored in cplval.
int cplex();
// The parser's error report ("syntax error").
void cperror(const char* message);

// Moves the stacks (states and values, `used` entries in use) into larger
// buffers; false, after the report, when they cannot grow.
bool grow_parse_stacks(void** states, std::size_t state_size, void** values, std::size_t value_size,
                       std::ptrdiff_t used, std::ptrdiff_t* capacity);

template <typename State, typename Value, typename Size>
void grow_stacks(State** states, std::size_t state_bytes, Value** values, Size* capacity) {
    void* s = *states;
    void* v = *values;
    std::ptrdiff_t cap = static_cast<std::ptrdiff_t>(*capacity);
    if (grow_parse_stacks(&s, sizeof(State), &v, sizeof(Value),
                          static_cast<std::ptrdiff_t>(state_bytes / sizeof(State)), &cap)) {
        *states = static_cast<State*>(s);
        *values = static_cast<Value*>(v);
        *capacity = static_cast<Size>(cap);
    }
}

// The generated parser calls this when a push finds the stacks full; it
// gives up (without a further message) when the capacity did not grow.
#define yyoverflow(message, states, state_bytes, values, value_bytes, capacity) \
    grow_stacks(states, static_cast<std::size_t>(state_bytes), values, capacity)
