/* Bit-banged serial output through a peripheral register, with the bit
 * routine written in inline assembly and placed by section pragmas.
 * Bit 0 of the port register at 0x10 is the data line and bit 1 the
 * clock; each bit is driven, clocked, and sampled back the way a loop-back
 * test of a shift register would. The driver's code sits at word 0x0400
 * and its variables in a section of their own.
 * expect-output: sent a5 got a5 sent 3c got 3c clocks 16 */
#include "console.h"

#pragma udata bitbang_vars
unsigned char line_level;   /* 0 or 1: the level to drive */
unsigned char received;     /* bits sampled back, first bit highest */
unsigned char clocks;
#pragma udata

#pragma code bitbang_code = 0x0400
void clock_bit(void);
void shift_out(unsigned char value);

/* Drives the data line (0x10 = the level, clock low), raises the clock
 * (bit 1), sets the carry (ALUSTA bit 0, at 0x04) to the line as read
 * back, rotates it into `received`, counts the clock and lowers it; the
 * caller expects bank 0 selected again. */
void clock_bit(void)
{
    _asm
    banksel line_level
    movfp line_level, WREG
    movwf 0x10
    bsf 0x10, 1
    bcf 0x04, 0
    btfsc 0x10, 0
    bsf 0x04, 0
    banksel received
    rlcf received, 1
    incf clocks, 1
    bcf 0x10, 1
    movlr 0
    _endasm
}

void shift_out(unsigned char value)
{
    unsigned char bit;
    for (bit = 0; bit < 8; bit++) {
        if (value & 0x80) line_level = 1; else line_level = 0;
        clock_bit();
        value = value << 1;
    }
}
#pragma code

void send(unsigned char value);

void send(unsigned char value)
{
    received = 0;
    shift_out(value);
    put_char('s'); put_char('e'); put_char('n'); put_char('t'); put_char(' ');
    put_hex(value);
    put_char(' '); put_char('g'); put_char('o'); put_char('t'); put_char(' ');
    put_hex(received);
    put_char(' ');
}

void main(void)
{
    send(0xA5);
    send(0x3C);
    put_char('c'); put_char('l'); put_char('o'); put_char('c'); put_char('k'); put_char('s'); put_char(' ');
    put_char('0' + clocks / 10);
    put_char('0' + clocks % 10);
    put_char('\n');
}
