/* Bit fields of every width at every position within a byte: writes of
   constants and variables replace the field's previous bits and leave the
   neighbours alone, reads give the field's value, single bits are set,
   cleared, copied, complemented and toggled; signed fields read back
   with their sign. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */

unsigned char r8[64] = { F16, F16, F16, F16 };

struct flags {
    unsigned a : 1;
    unsigned b : 2;
    unsigned c : 3;
    unsigned d : 2;
    unsigned e : 4;
    unsigned f : 4;
    unsigned g : 7;
    unsigned h : 1;
    unsigned w : 8;
};

union view {
    struct flags f;
    unsigned char bytes[4];
};

union view u;
unsigned char v;

struct bits {
    unsigned b0 : 1;
    unsigned b1 : 1;
    unsigned b2 : 1;
    unsigned b3 : 1;
    unsigned b4 : 1;
    unsigned b5 : 1;
    unsigned b6 : 1;
    unsigned b7 : 1;
};
union bitbyte {
    struct bits b;
    unsigned char byte;
};
union bitbyte s, t;

struct sfields {
    int lo : 3;
    int mid : 4;
    int top : 1;
};
union sview {
    struct sfields f;
    unsigned char byte;
};
union sview sv;
signed char s8[8] = { F4, F4 };

void main(void)
{
    unsigned char i;

    u.bytes[0] = 0;
    u.bytes[1] = 0;
    u.bytes[2] = 0;
    u.bytes[3] = 0;
    u.f.a = 1;
    u.f.b = 2;
    u.f.c = 5;
    u.f.d = 3;
    r8[0] = u.bytes[0];         /* expect 0xed */
    u.f.e = 9;
    u.f.f = 6;
    r8[1] = u.bytes[1];         /* expect 0x69 */
    u.f.g = 0x55;
    u.f.h = 1;
    r8[2] = u.bytes[2];         /* expect 0xd5 */
    u.f.w = 0x3c;
    r8[3] = u.bytes[3];         /* expect 0x3c */
    r8[4] = u.f.a;              /* expect 1 */
    r8[5] = u.f.b;              /* expect 2 */
    r8[6] = u.f.c;              /* expect 5 */
    r8[7] = u.f.d;              /* expect 3 */
    r8[8] = u.f.e;              /* expect 9 */
    r8[9] = u.f.f;              /* expect 6 */
    r8[10] = u.f.g;             /* expect 0x55 */
    r8[11] = u.f.h;             /* expect 1 */
    r8[12] = u.f.w;             /* expect 0x3c */

    /* Rewrites clear the old value. */
    u.f.c = 2;
    r8[13] = u.bytes[0];        /* expect 0xd5 */
    u.f.b = 1;
    r8[14] = u.bytes[0];        /* expect 0xd3 */
    u.f.b = 0;
    r8[15] = u.bytes[0];        /* expect 0xd1 */
    v = 0;
    u.f.e = v;
    r8[16] = u.bytes[1];        /* expect 0x60 */
    v = 0xff;
    u.f.e = v;
    r8[17] = u.bytes[1];        /* expect 0x6f */
    v = 0x12;
    u.f.f = v;
    r8[18] = u.bytes[1];        /* expect 0x2f */
    u.f.g = 0;
    r8[19] = u.bytes[2];        /* expect 0x80 */
    v = 0x7f;
    u.f.g = v;
    u.f.h = 0;
    r8[20] = u.bytes[2];        /* expect 0x7f */
    v = 2;
    u.f.a = v;
    r8[21] = u.bytes[0];        /* expect 0xd0 */
    v = 3;
    u.f.a = v;
    r8[22] = u.bytes[0];        /* expect 0xd1 */
    u.f.d = 0;
    r8[23] = u.bytes[0];        /* expect 0x11 */

    /* Every position of a 2-bit field, through a variable. */
    for (i = 0; i < 4; i++) {
        u.f.b = i;
        u.f.d = 3 - i;
        r8[24] = u.bytes[0];    /* expect 0x17 */
    }
    r8[25] = u.f.b + u.f.d;     /* expect 3 */

    /* Single bits. */
    s.b.b0 = 1;
    s.b.b3 = 1;
    s.b.b7 = 1;
    r8[26] = s.byte;  /* expect 0x89 */
    t.b.b1 = s.b.b3;
    t.b.b2 = s.b.b2;
    t.b.b6 = !s.b.b7;
    t.b.b5 = !s.b.b6;
    r8[27] = t.byte;  /* expect 0x22 */
    s.b.b3 = !s.b.b3;
    s.b.b4 = !s.b.b4;
    r8[28] = s.byte;  /* expect 0x91 */
    s.b.b0 = 0;
    r8[29] = s.byte;  /* expect 0x90 */
    r8[30] = s.b.b4;              /* expect 1 */
    r8[31] = s.b.b5;              /* expect 0 */

    /* Signed fields read back with their sign. */
    sv.byte = 0;
    sv.f.lo = -2;
    sv.f.mid = 5;
    sv.f.top = 1;
    r8[32] = sv.byte;           /* expect 0xae */
    s8[0] = sv.f.lo;            /* expect -2 */
    s8[1] = sv.f.mid;           /* expect 5 */
    s8[2] = sv.f.top;           /* expect -1 */
    sv.f.mid = -8;
    r8[33] = sv.byte;           /* expect 0xc6 */
    s8[3] = sv.f.mid;           /* expect -8 */
    s8[4] = sv.f.lo + 1;        /* expect -1 */
}
