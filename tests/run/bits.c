/* Tests of single bits: a byte or a 16-bit value ANDed with a power of two
   (low and high byte), one-bit fields alone and under !, and two one-bit
   fields joined by && || & | with either side negated, each as a stored
   value and as the condition of an if. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char r8[48] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4 };

struct flags { unsigned char a:1, b:1, c:1, rest:5; };
struct flags f = { 1, 0, 1, 0 }, g = { 0, 1, 1, 3 };
unsigned char x = 0x81;
unsigned int w = 0x8110;

void main(void)
{
    /* a byte and a power of two */
    r8[0] = ((x & 0x80) != 0);                          /* expect 1 */
    r8[1] = ((x & 0x40) != 0);                          /* expect 0 */
    if (x & 1) r8[2] = 1; else r8[2] = 2;               /* expect r8[2] = 1 */
    if (x & 2) r8[3] = 1; else r8[3] = 2;               /* expect r8[3] = 2 */
    if (!(x & 4)) r8[4] = 1; else r8[4] = 2;            /* expect r8[4] = 1 */

    /* a 16-bit value and a power of two, in either byte */
    if (w & 0x10) r8[5] = 1; else r8[5] = 2;            /* expect r8[5] = 1 */
    if (w & 0x20) r8[6] = 1; else r8[6] = 2;            /* expect r8[6] = 2 */
    if (w & 0x100) r8[7] = 1; else r8[7] = 2;           /* expect r8[7] = 1 */
    if (w & 0x200) r8[8] = 1; else r8[8] = 2;           /* expect r8[8] = 2 */
    if (w & 0x8000) r8[9] = 1; else r8[9] = 2;          /* expect r8[9] = 1 */
    if (!(w & 0x8000)) r8[10] = 1; else r8[10] = 2;     /* expect r8[10] = 2 */
    if (!(w & 0x4000)) r8[11] = 1; else r8[11] = 2;     /* expect r8[11] = 1 */
    if (!(w & 1)) r8[12] = 1; else r8[12] = 2;          /* expect r8[12] = 1 */

    /* one field */
    if (f.a) r8[13] = 1; else r8[13] = 2;               /* expect r8[13] = 1 */
    if (f.b) r8[14] = 1; else r8[14] = 2;               /* expect r8[14] = 2 */
    if (!f.a) r8[15] = 1; else r8[15] = 2;              /* expect r8[15] = 2 */
    if (!f.b) r8[16] = 1; else r8[16] = 2;              /* expect r8[16] = 1 */
    r8[17] = !g.a;                                      /* expect 1 */
    r8[18] = (g.c != 0);                                /* expect 1 */

    /* two fields */
    r8[19] = (f.a && g.b);                              /* expect 1 */
    r8[20] = (f.a && g.a);                              /* expect 0 */
    r8[21] = (f.b && g.b);                              /* expect 0 */
    r8[22] = (!f.b && g.c);                             /* expect 1 */
    r8[23] = (f.c && !g.a);                             /* expect 1 */
    r8[24] = (!f.b && !g.a);                            /* expect 1 */
    r8[25] = (!f.a && !g.a);                            /* expect 0 */
    r8[26] = (f.b || g.a);                              /* expect 0 */
    r8[27] = (f.b || g.b);                              /* expect 1 */
    r8[28] = (!f.a || g.a);                             /* expect 0 */
    r8[29] = (f.b || !g.c);                             /* expect 0 */
    r8[30] = (!f.a || !g.b);                            /* expect 0 */
    r8[31] = (!f.b || !g.b);                            /* expect 1 */
    r8[32] = (f.a & g.c) ? 1 : 2;                       /* expect 1 */
    r8[33] = (f.a & g.a) ? 1 : 2;                       /* expect 2 */
    r8[34] = (f.b | g.a) ? 1 : 2;                       /* expect 2 */
    r8[35] = (f.b | g.c) ? 1 : 2;                       /* expect 1 */
    if (f.a && f.c) r8[36] = 1; else r8[36] = 2;        /* expect r8[36] = 1 */
    if (f.a && !f.c) r8[37] = 1; else r8[37] = 2;       /* expect r8[37] = 2 */
    if (f.b || g.a) r8[38] = 1; else r8[38] = 2;        /* expect r8[38] = 2 */
    if (!f.b || g.a) r8[39] = 1; else r8[39] = 2;       /* expect r8[39] = 1 */
    if (g.a || g.b) r8[40] = 1; else r8[40] = 2;        /* expect r8[40] = 1 */
}
