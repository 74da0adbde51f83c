/* Bit fields reached through pointers (near in the small model, far with
   far data) and the value of a field assignment: the field's new value,
   cut to its width, with its sign for a signed field, whether the field is
   a variable's, an automatic structure's (/Ol-) or a pointer's. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */
/* run-also: compact_gpr /Mc /Op */

unsigned char r8[48] = { F16, F16, F16 };
signed char s8[8] = { F4, F4 };

struct flags {
    unsigned a : 1;
    unsigned b : 2;
    unsigned c : 3;
    unsigned d : 2;
    unsigned e : 4;
    unsigned f : 4;
};
union view {
    struct flags f;
    unsigned char bytes[2];
};
struct sfields {
    int lo : 3;
    int mid : 4;
    int top : 1;
};
union sview {
    struct sfields f;
    unsigned char byte;
};

union view u;
union sview sv;
struct flags *p;
struct sfields *ps;
unsigned char v, w;

void through(struct flags *q, unsigned char x);
void through(struct flags *q, unsigned char x)
{
    q->c = x;
    q->a = x;
}

void main(void)
{
    union view l;
    unsigned char i;

    u.bytes[0] = 0;
    u.bytes[1] = 0xff;
    p = &u.f;
    p->a = 1;
    p->b = 2;
    p->c = 5;
    p->d = 3;
    r8[0] = u.bytes[0];         /* expect 0xed */
    p->e = 0;
    r8[1] = u.bytes[1];         /* expect 0xf0 */
    v = 0x26;
    p->f = v;
    r8[2] = u.bytes[1];         /* expect 0x60 */
    r8[3] = p->a;               /* expect 1 */
    r8[4] = p->b;               /* expect 2 */
    r8[5] = p->c;               /* expect 5 */
    r8[6] = p->d;               /* expect 3 */
    r8[7] = p->f;               /* expect 6 */
    r8[8] = p->b + p->c;        /* expect 7 */
    p->c = 2;
    p->a = 0;
    r8[9] = u.bytes[0];         /* expect 0xd4 */
    for (i = 0; i < 4; i++) {
        p->b = i;
        p->d = 3 - i;
        r8[10] = u.bytes[0];    /* expect 0x16 */
    }
    through(&u.f, 7);
    r8[11] = u.bytes[0];        /* expect 0x3f */

    /* The value of an assignment is the field's new value. */
    v = 0x0d;
    r8[12] = (u.f.c = v);       /* expect 5 */
    r8[13] = u.bytes[0];        /* expect 0x2f */
    r8[14] = (p->e = 0x1b);     /* expect 0x0b */
    r8[15] = u.bytes[1];        /* expect 0x6b */
    r8[16] = (u.f.a = 2);       /* expect 0 */
    r8[17] = (p->a = v);        /* expect 1 */
    w = (p->d = v) + 1;
    r8[18] = w;                 /* expect 2 */
    r8[19] = u.bytes[0];        /* expect 0x6f */
    r8[20] = (u.f.b = (u.f.d = v));  /* expect 1 */
    r8[21] = u.bytes[0];        /* expect 0x6b */

    /* Signed fields: through a pointer, and as assignment values. */
    sv.byte = 0;
    ps = &sv.f;
    ps->lo = -2;
    ps->mid = 5;
    ps->top = 1;
    r8[22] = sv.byte;           /* expect 0xae */
    s8[0] = ps->lo;             /* expect -2 */
    s8[1] = ps->mid;            /* expect 5 */
    s8[2] = ps->top;            /* expect -1 */
    s8[3] = (sv.f.lo = 6);      /* expect -2 */
    s8[4] = (ps->mid = 9);      /* expect -7 */
    s8[5] = (ps->top = 3);      /* expect -1 */
    r8[23] = sv.byte;           /* expect 0xce */

    /* A local structure (on the stack with /Ol-), directly and through a
       pointer. */
    l.bytes[0] = 0x00;
    l.bytes[1] = 0x00;
    l.f.c = 6;
    r8[24] = l.bytes[0];        /* expect 0x30 */
    r8[25] = (l.f.b = 7);       /* expect 3 */
    r8[26] = l.bytes[0];        /* expect 0x36 */
    p = &l.f;
    r8[27] = (p->f = 0x35);     /* expect 5 */
    r8[28] = l.bytes[1];        /* expect 0x50 */
    r8[29] = p->c + p->b;       /* expect 9 */
    through(p, 2);
    r8[30] = l.bytes[0];        /* expect 0x16 */
}
