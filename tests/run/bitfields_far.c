/* Bit fields through far pointers into GPR banks 1 and 2: a field read or
   written through the pointer selects the pointer's bank, the value to
   store waits across the bank computation, and the next variable access
   selects its own bank again. Near data would not reach these banks, so
   only the far-data configurations run. */
/* run-only: compact large large_autolocals */
/* run-also: compact_gpr /Mc /Op */
/* run-also: large_gpr_autolocals /Ml /Op /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[16] = { F16 };
signed char s8[4] = { F4 };

struct flags {
    unsigned a : 1;
    unsigned b : 3;
    unsigned c : 4;
};
struct sfields {
    int lo : 3;
    int hi : 5;
};

struct flags *p, *q;
struct sfields *ps;
unsigned char v;

#pragma udata bank1 = 0x120
union { struct flags f; unsigned char byte; } one;
#pragma udata bank2 = 0x240
union { struct flags f; unsigned char byte; } two;
union { struct sfields f; unsigned char byte; } sv;
#pragma udata

void main(void)
{
    one.byte = 0;
    two.byte = 0xff;
    p = &one.f;
    q = &two.f;
    v = 0x1d;
    p->b = v;
    q->c = 3;
    p->a = 1;
    q->a = 0;
    r8[0] = one.byte;           /* expect 0x0b */
    r8[1] = two.byte;           /* expect 0x3e */
    r8[2] = p->b + q->b;        /* expect 12 */
    r8[3] = (p->c = q->b);      /* expect 7 */
    r8[4] = one.byte;           /* expect 0x7b */
    r8[5] = (q->b = v);         /* expect 5 */
    r8[6] = two.byte;           /* expect 0x3a */
    q->c = p->c + 1;
    r8[7] = two.byte;           /* expect 0x8a */
    r8[8] = q->c;               /* expect 8 */

    sv.byte = 0;
    ps = &sv.f;
    ps->lo = -3;
    ps->hi = 13;
    r8[9] = sv.byte;            /* expect 0x6d */
    s8[0] = ps->lo;             /* expect -3 */
    s8[1] = ps->hi;             /* expect 13 */
    s8[2] = (ps->hi = 0x13);    /* expect -13 */
    r8[10] = sv.byte;           /* expect 0x9d */
}
