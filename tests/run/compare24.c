/* Comparisons of three-byte program-memory pointers: equality, ordering
   and tests against 0, stored and as conditions. A pointer holds a word
   address (bytes 0 and 1) and a half selector (byte 2: 0x80 for the odd
   byte of a word); the comparisons go byte by byte from byte 2 down. c and
   a are 512 bytes (256 words) apart, so their low bytes are equal and the
   middle byte decides; b and c differ the other way in the low byte; o
   differs from a only in the half selector. Ordering is tested between
   pointers to even bytes, where the selector is 0 on both sides. */
/* run-also: medium /Mm */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char r8[38] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, 0xa5, 0xa5 };

rom char big[600];
rom char *a = big, *a2 = big, *b = big + 2, *c = big + 512, *d = big + 514, *o = big + 1, *o2 = big + 1, *z = 0;

void main(void)
{
    r8[0] = (a == a2);                  /* expect 1 */
    r8[1] = (a == b);                   /* expect 0 */
    r8[2] = (a == c);                   /* expect 0 */
    r8[3] = (a != c);                   /* expect 1 */
    r8[4] = (b != d);                   /* expect 1 */
    r8[5] = (a != a2);                  /* expect 0 */
    r8[6] = (a < b);                    /* expect 1 */
    r8[7] = (b < c);                    /* expect 1 */
    r8[8] = (c < b);                    /* expect 0 */
    r8[9] = (a < a2);                   /* expect 0 */
    r8[10] = (c > b);                   /* expect 1 */
    r8[11] = (b > c);                   /* expect 0 */
    r8[12] = (d > c);                   /* expect 1 */
    r8[13] = (a <= a2);                 /* expect 1 */
    r8[14] = (c <= b);                  /* expect 0 */
    r8[15] = (b <= c);                  /* expect 1 */
    r8[16] = (a >= a2);                 /* expect 1 */
    r8[17] = (b >= c);                  /* expect 0 */
    r8[18] = (d >= c);                  /* expect 1 */
    r8[19] = (z == 0);                  /* expect 1 */
    r8[20] = (a == 0);                  /* expect 0 */
    r8[21] = (z != 0);                  /* expect 0 */
    r8[22] = (c != 0);                  /* expect 1 */
    r8[23] = !c;                        /* expect 0 */
    r8[24] = !z;                        /* expect 1 */
    if (a < c) r8[25] = 1; else r8[25] = 2;     /* expect r8[25] = 1 */
    if (c <= a) r8[26] = 1; else r8[26] = 2;    /* expect r8[26] = 2 */
    if (d > c) r8[27] = 1; else r8[27] = 2;     /* expect r8[27] = 1 */
    if (a >= b) r8[28] = 1; else r8[28] = 2;    /* expect r8[28] = 2 */
    if (a == c) r8[29] = 1; else r8[29] = 2;    /* expect r8[29] = 2 */
    if (a != a2) r8[30] = 1; else r8[30] = 2;   /* expect r8[30] = 2 */
    if (b == b) r8[31] = 1; else r8[31] = 2;    /* expect r8[31] = 1 */
    if (z) r8[32] = 1; else r8[32] = 2;         /* expect r8[32] = 2 */
    if (!z) r8[33] = 1; else r8[33] = 2;        /* expect r8[33] = 1 */
    if (c) r8[34] = 1; else r8[34] = 2;         /* expect r8[34] = 1 */
    r8[35] = (o == a);                  /* expect 0 */
    r8[36] = (o == o2);                 /* expect 1 */
    r8[37] = (o != a);                  /* expect 1 */
}
