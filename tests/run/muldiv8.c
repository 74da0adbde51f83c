/* 8-bit multiplication, division and remainder, unsigned and signed, by
   variables and by constants. The product keeps only its low 8 bits, also
   inside a larger expression: (a * b) / c divides the wrapped product.
   Signed division truncates toward zero and the remainder takes the sign
   of the dividend; -128 / -1 is 128 cut to 8 bits, that is -128, with
   remainder 0. A signed char meeting an unsigned char is converted to
   unsigned char, so such a division is an unsigned one. Constant operands
   below 128 are signed char, 128 to 255 unsigned char; -128 written as a
   constant is the negation of the unsigned char 128, which is 128. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
signed char s8[48] = { F16, F16, F16 };

unsigned char u1 = 200, u2 = 7, u3 = 13, u4 = 255, u5 = 16, u6 = 1;
signed char sa = -100, sb = 7, sc = -7, sd = -128, se = -1, sf = 127, sg = 3, sh = -3;

void main(void)
{
    r8[0] = u1 * u2;            /* expect 0x78 */
    r8[1] = u4 * u4;            /* expect 0x01 */
    r8[2] = u3 * u5;            /* expect 0xd0 */
    r8[3] = u1 * 3;             /* expect 0x58 */
    r8[4] = u1 * 200;           /* expect 0x40 */
    r8[5] = u2 * u6;            /* expect 0x07 */
    r8[6] = u1 * 2;             /* expect 0x90 */
    r8[7] = u5 * 16;            /* expect 0x00 */
    r8[8] = u1 / u2;            /* expect 0x1c */
    r8[9] = u1 % u2;            /* expect 0x04 */
    r8[10] = u4 / u3;           /* expect 0x13 */
    r8[11] = u4 % u3;           /* expect 0x08 */
    r8[12] = u2 / u1;           /* expect 0x00 */
    r8[13] = u2 % u1;           /* expect 0x07 */
    r8[14] = u1 / 16;           /* expect 0x0c */
    r8[15] = u1 % 16;           /* expect 0x08 */
    r8[16] = u4 / 200;          /* expect 0x01 */
    r8[17] = u4 % 200;          /* expect 0x37 */
    r8[18] = u1 / u1;           /* expect 0x01 */
    r8[19] = u4 / u6;           /* expect 0xff */
    r8[20] = (u1 * u2) / u3;    /* expect 0x09 */
    r8[21] = u1 * u2 % u3;      /* expect 0x03 */
    r8[22] = u4 / u2 / u6;      /* expect 0x24 */
    r8[23] = u1 * u2 * u3;      /* expect 0x18 */
    r8[24] = sa / u2;           /* expect 0x16 */
    r8[25] = sa % u2;           /* expect 0x02 */
    r8[26] = u1 / sh;           /* expect 0x00 */
    r8[27] = u1 / -3;           /* expect 0x00 */
    r8[28] = 200 * 3;           /* expect 0x58 */
    r8[29] = 250 / 7;           /* expect 0x23 */
    r8[30] = 250 % 7;           /* expect 0x05 */
    r8[31] = -128 / -1;         /* expect 0x00 */
    r8[32] = u4 * 0;            /* expect 0x00 */
    r8[33] = u4 / 1;            /* expect 0xff */

    s8[0] = sa * sb;            /* expect 68 */
    s8[1] = sa * sc;            /* expect -68 */
    s8[2] = sd * se;            /* expect -128 */
    s8[3] = sf * sf;            /* expect 1 */
    s8[4] = sa * 3;             /* expect -44 */
    s8[5] = sa * -3;            /* expect 44 */
    s8[6] = sb * sc;            /* expect -49 */
    s8[7] = sc * -1;            /* expect 7 */
    s8[8] = sa / sb;            /* expect -14 */
    s8[9] = sa % sb;            /* expect -2 */
    s8[10] = sa / sc;           /* expect 14 */
    s8[11] = sa % sc;           /* expect -2 */
    s8[12] = sb / sa;           /* expect 0 */
    s8[13] = sb % sa;           /* expect 7 */
    s8[14] = sd / se;           /* expect -128 */
    s8[15] = sd % se;           /* expect 0 */
    s8[16] = sf / sh;           /* expect -42 */
    s8[17] = sf % sh;           /* expect 1 */
    s8[18] = sa / 3;            /* expect -33 */
    s8[19] = sa % 3;            /* expect -1 */
    s8[20] = sa / -3;           /* expect 33 */
    s8[21] = sa % -3;           /* expect -1 */
    s8[22] = sd / sg;           /* expect -42 */
    s8[23] = sd % sg;           /* expect -2 */
    s8[24] = sc / sb;           /* expect -1 */
    s8[25] = sc % sb;           /* expect 0 */
    s8[26] = sc / sc;           /* expect 1 */
    s8[27] = sd / sd;           /* expect 1 */
    s8[28] = sf / se;           /* expect -127 */
    s8[29] = sd / sf;           /* expect -1 */
    s8[30] = sd % sf;           /* expect -1 */
    s8[31] = (sa * sg) / sh;    /* expect 14 */
    s8[32] = sa * sg % sb;      /* expect -2 */
    s8[33] = sd * 2;            /* expect 0 */
    s8[34] = -sd / sg;          /* expect -42 */
    s8[35] = -100 / 3;          /* expect -33 */
    s8[36] = -100 % 3;          /* expect -1 */
    s8[37] = (signed char)-128 / (signed char)-1; /* expect -128 */
    s8[38] = 100 * 3;           /* expect 44 */
}
