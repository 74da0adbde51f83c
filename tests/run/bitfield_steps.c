/* Increments and decrements of bit fields, prefix and postfix, as
   statements and inside expressions: a field wraps within its width and
   leaves its neighbours alone, a prefix step gives the new value and a
   postfix step the old one (a signed field's with its sign), directly, on
   an automatic structure (/Ol-) and through pointers. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */
/* run-also: compact_gpr /Mc /Op */

unsigned char r8[32] = { F16, F16 };
signed char s8[16] = { F16 };

struct flags {
    unsigned a : 1;
    unsigned b : 3;
    unsigned c : 4;
};
union view {
    struct flags f;
    unsigned char byte;
};
struct sfields {
    int lo : 3;
    int hi : 5;
};
union sview {
    struct sfields f;
    unsigned char byte;
};

union view u, w[2];
union sview sv;
struct flags *p;
struct sfields *ps;

void main(void)
{
    union view l;
    unsigned char i;

    u.byte = 0x00;
    u.f.b++;
    ++u.f.c;
    u.f.a--;
    r8[0] = u.byte;             /* expect 0x13 */
    u.f.b = 7;
    u.f.b++;
    r8[1] = u.byte;             /* expect 0x11 */
    r8[2] = u.f.b++;            /* expect 0 */
    r8[3] = ++u.f.b;            /* expect 2 */
    r8[4] = u.f.c--;            /* expect 1 */
    r8[5] = u.f.c--;            /* expect 0 */
    r8[6] = u.f.c;              /* expect 15 */
    r8[7] = --u.f.a;            /* expect 0 */
    r8[8] = u.byte;             /* expect 0xf4 */

    sv.byte = 0;
    sv.f.lo = 3;
    s8[0] = sv.f.lo++;          /* expect 3 */
    s8[1] = sv.f.lo;            /* expect -4 */
    s8[2] = sv.f.lo--;          /* expect -4 */
    s8[3] = sv.f.lo;            /* expect 3 */
    sv.f.hi = -16;
    s8[4] = --sv.f.hi;          /* expect 15 */
    s8[5] = sv.f.hi++;          /* expect 15 */
    s8[6] = sv.f.hi;            /* expect -16 */
    r8[9] = sv.byte;            /* expect 0x83 */

    /* Through pointers. */
    p = &u.f;
    u.byte = 0xf0;
    p->c++;
    r8[10] = u.byte;            /* expect 0x00 */
    r8[11] = p->b--;            /* expect 0 */
    r8[12] = u.byte;            /* expect 0x0e */
    r8[13] = ++p->a + p->b;     /* expect 8 */
    ps = &sv.f;
    s8[7] = ps->lo--;           /* expect 3 */
    s8[8] = --ps->lo;           /* expect 1 */
    w[0].byte = 0;
    w[1].byte = 0x20;
    i = 1;
    w[i].f.c--;
    w[i].f.b += 2;
    r8[14] = w[1].byte;         /* expect 0x14 */
    r8[15] = w[0].byte;         /* expect 0 */

    /* A local structure, directly and through a pointer. */
    l.byte = 0x0f;
    l.f.c++;
    l.f.a++;
    r8[16] = l.byte;            /* expect 0x1e */
    p = &l.f;
    r8[17] = p->b++;            /* expect 7 */
    r8[18] = l.byte;            /* expect 0x10 */
}
