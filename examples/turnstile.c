/* A table-driven state machine: a coin-operated turnstile. The transition
 * table and the event script live in program memory; each step looks up
 * the next state and the action by (state, event) and prints the state.
 * expect-output: LUULLAALUL coins 3 passes 2 alarms 1 */
#include "console.h"

#define LOCKED   0
#define UNLOCKED 1
#define ALARM    2

#define EV_COIN  0
#define EV_PUSH  1
#define EV_RESET 2

#define DO_NOTHING 0
#define DO_COUNT   1
#define DO_PASS    2
#define DO_ALARM   3

/* next state and action at [state * 3 + event] */
rom unsigned char next_state[9] = {
    UNLOCKED, ALARM,    LOCKED,
    UNLOCKED, LOCKED,   LOCKED,
    ALARM,    ALARM,    LOCKED,
};
rom unsigned char action[9] = {
    DO_COUNT,   DO_ALARM,   DO_NOTHING,
    DO_COUNT,   DO_PASS,    DO_NOTHING,
    DO_NOTHING, DO_NOTHING, DO_NOTHING,
};
rom char state_letter[3] = { 'L', 'U', 'A' };
rom unsigned char script[10] = {
    EV_RESET, EV_COIN, EV_COIN, EV_PUSH, EV_RESET, EV_PUSH, EV_COIN, EV_RESET, EV_COIN, EV_PUSH
};

unsigned char state;
unsigned char coins;
unsigned char passes;
unsigned char alarms;

void step(unsigned char event);

void step(unsigned char event)
{
    unsigned char what;
    unsigned char at;
    at = state * 3 + event;
    what = action[at];
    if (what == DO_COUNT) coins++;
    else if (what == DO_PASS) passes++;
    else if (what == DO_ALARM) alarms++;
    state = next_state[at];
    put_char(state_letter[state]);
}

void main(void)
{
    unsigned char i;
    state = LOCKED;
    for (i = 0; i < 10; i++)
        step(script[i]);
    put_char(' '); put_char('c'); put_char('o'); put_char('i'); put_char('n'); put_char('s'); put_char(' ');
    put_char('0' + coins);
    put_char(' '); put_char('p'); put_char('a'); put_char('s'); put_char('s'); put_char('e'); put_char('s'); put_char(' ');
    put_char('0' + passes);
    put_char(' '); put_char('a'); put_char('l'); put_char('a'); put_char('r'); put_char('m'); put_char('s'); put_char(' ');
    put_char('0' + alarms);
    put_char('\n');
}
