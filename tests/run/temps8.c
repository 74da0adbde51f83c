/* 8-bit expressions deep enough to need several intermediate values at
   once: both operands of an operator are themselves expressions, chains
   nest to the right, and multiplication, division and shifts sit inside
   sums. Every intermediate value is cut to 8 bits. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[32] = { F16, F16 };
signed char s8[16] = { F16 };

unsigned char a = 200, b = 100, c = 0x5a, d = 0x33, e = 0xf0, f = 0x0f, g = 0xc3, h = 0x3c;
signed char sa = -100, sb = 7, sc = -7, sd = 45, se = -128, sf = 3;

void main(void)
{
    r8[0] = (a + b) * (c - d) ^ ((e | f) - (g & h));                        /* expect 0x4b */
    r8[1] = ((a - b) & (c | d)) + ((e ^ f) * (g + h));                      /* expect 0x61 */
    r8[2] = a + (b + (c + (d + (e + (f + (g + h))))));                      /* expect 0xb7 */
    r8[3] = a - (b - (c - (d - (e - (f - (g - h))))));                      /* expect 0xf3 */
    r8[4] = ((a + b) + (c + d)) + ((e + f) + (g + h));                      /* expect 0xb7 */
    r8[5] = ((a * b) + c) / (d - f);                                        /* expect 0x03 */
    r8[6] = (a >> (b & 7)) + (c << 2) - (d >> 1);                           /* expect 0x5b */
    r8[7] = ~(a + b) & -(c - d);                                            /* expect 0xd1 */
    r8[8] = ((a * b) % (c + 1)) ^ ((d / f) << 1);                           /* expect 0x26 */
    r8[9] = (a ^ b) - ((c & d) | (e ^ (f + (g - h))));                      /* expect 0x36 */
    r8[10] = ((a + 1) * (b - 1)) - ((c + 2) * (d - 2));                     /* expect 0x1f */
    r8[11] = (a / (b - 90)) + (c % (d - 40)) * (e >> 4);                    /* expect 0x32 */
    r8[12] = ((a | b) & (c | d)) ^ ((e & f) | (g & h)) ^ ((a ^ h) + (b ^ g)); /* expect 0xf3 */
    r8[13] = (a + b) * (a - b) * (c + d) * (c - d);                         /* expect 0x10 */
    r8[14] = -(a - (b << 1)) + ~(c ^ -d);                                   /* expect 0x68 */
    r8[15] = (((a + b) >> 1) + ((c + d) >> 1)) >> 1;                        /* expect 0x2e */

    s8[0] = (sa - sb) / (sc + sf);                                          /* expect 26 */
    s8[1] = (sa * sf) % (sd - sb) + (se / (sb - sf));                       /* expect -38 */
    s8[2] = ((sa + sd) * (sb - sc)) - ((se | sf) ^ (sa & sd));              /* expect 111 */
    s8[3] = sa / (sb / (sc / sf));                                          /* expect 33 */
    s8[4] = -(sa + (sb * (sc + (sd * (se + sf)))));                         /* expect 100 */
    s8[5] = (sa - sd) % sb - (sc - sd) % sf;                                /* expect 7 */
    s8[6] = ((se + 1) / sc) * ((sd - 1) % sc);                              /* expect 36 */
    s8[7] = (sa >> 2) + (sc << 3) - (se >> 7);                              /* expect -18 */
}
