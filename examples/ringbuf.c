/* A ring buffer of 8 bytes, as a UART driver keeps received characters:
 * the producer puts bytes in until the buffer is full, the consumer takes
 * some out, more go in (wrapping around), and everything is drained.
 * expect-output: full 7 drop 1 out abcdefghij */
#include "console.h"

#define RING_SIZE 8
#define RING_MASK 7

unsigned char ring[RING_SIZE];
unsigned char head;
unsigned char tail;
unsigned char dropped;

unsigned char ring_put(unsigned char c);
unsigned char ring_get(void);
unsigned char ring_count(void);

unsigned char ring_count(void)
{
    return (head - tail) & RING_MASK;
}

/* One slot stays free so that a full ring differs from an empty one. */
unsigned char ring_put(unsigned char c)
{
    unsigned char next;
    next = (head + 1) & RING_MASK;
    if (next == tail) {
        dropped++;
        return 0;
    }
    ring[head] = c;
    head = next;
    return 1;
}

unsigned char ring_get(void)
{
    unsigned char c;
    c = ring[tail];
    tail = (tail + 1) & RING_MASK;
    return c;
}

void main(void)
{
    unsigned char c;
    for (c = 'a'; c <= 'h'; c++)
        ring_put(c);              /* 'h' does not fit */
    put_char('f'); put_char('u'); put_char('l'); put_char('l'); put_char(' ');
    put_char('0' + ring_count());
    put_char(' '); put_char('d'); put_char('r'); put_char('o'); put_char('p'); put_char(' ');
    put_char('0' + dropped);
    put_char(' '); put_char('o'); put_char('u'); put_char('t'); put_char(' ');
    for (c = 0; c < 4; c++)
        put_char(ring_get());
    for (c = 'e' + 3; c <= 'j'; c++)
        ring_put(c);
    while (ring_count() != 0)
        put_char(ring_get());
    put_char('\n');
}
