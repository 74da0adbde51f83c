/* 16-bit addition, subtraction, bitwise operations, complement and
   negation on unsigned int, with the edge operands 0, 1, 255, 256, 32768
   and 65535, and expressions that need intermediate values. Every result
   wraps at 16 bits; an int meeting an unsigned is converted to unsigned. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[33] = { F16, F16, 0xa5 };

unsigned a = 40000, b = 30000, z = 0, one = 1, m = 65535, h = 32768;
unsigned k255 = 255, k256 = 256, c = 0x5a3c, d = 0xf00f;
int p = 1000, q = -300, n = -32768;

void main(void)
{
    r16[0] = a + b;             /* expect 0x1170 */
    r16[1] = b + a;             /* expect 0x1170 */
    r16[2] = a - b;             /* expect 0x2710 */
    r16[3] = b - a;             /* expect 0xd8f0 */
    r16[4] = z - one;           /* expect 0xffff */
    r16[5] = m + one;           /* expect 0x0000 */
    r16[6] = m + m;             /* expect 0xfffe */
    r16[7] = k255 + one;        /* expect 0x0100 */
    r16[8] = k256 - one;        /* expect 0x00ff */
    r16[9] = h - one;           /* expect 0x7fff */
    r16[10] = c & d;             /* expect 0x500c */
    r16[11] = c | d;             /* expect 0xfa3f */
    r16[12] = c ^ d;             /* expect 0xaa33 */
    r16[13] = ~c;                /* expect 0xa5c3 */
    r16[14] = ~z;                /* expect 0xffff */
    r16[15] = -a;                /* expect 0x63c0 */
    r16[16] = -one;              /* expect 0xffff */
    r16[17] = -z;                /* expect 0x0000 */
    r16[18] = -h;                /* expect 0x8000 */
    r16[19] = (a + b) - (c ^ d);     /* expect 0x673d */
    r16[20] = ~(a - b);              /* expect 0xd8ef */
    r16[21] = -(c + d);              /* expect 0xb5b5 */
    r16[22] = a - -b;                /* expect 0x1170 */
    r16[23] = (c & d) | (a ^ b);     /* expect 0xf97c */
    r16[24] = a + b + c + d;         /* expect 0x5bbb */
    r16[25] = a - b - c - d;         /* expect 0xdcc5 */
    r16[26] = (a - c) ^ (b - d) ^ (m - h);   /* expect 0xb8da */
    r16[27] = p + a;                 /* expect 0xa028 */
    r16[28] = a - q;                 /* expect 0x9d6c */
    r16[29] = n + h;                 /* expect 0x0000 */
    r16[30] = q & c;                 /* expect 0x5a14 */
    r16[31] = c;                     /* expect 0x5a3c */
    r16[32] = 40000 + 30000;         /* expect 0x1170 */
}
