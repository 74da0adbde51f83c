/* 8-bit addition, subtraction, bitwise operations, complement and negation
   on unsigned char and signed char. Operands keep their 8-bit type, so
   every result wraps at 8 bits; a signed char meeting an unsigned char is
   converted to unsigned char. Inputs are initialised globals, a few
   expressions are constants that the compiler folds. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
signed char s8[32] = { F16, F16 };

unsigned char a = 200, b = 100, c = 0x5a, d = 0xf0, z = 0, m = 255, one = 1;
signed char p = 100, q = 50, n = -100, k = -128, x = 127, y = -1, t = -3;

void main(void)
{
    r8[0] = a + b;              /* expect 0x2c */
    r8[1] = b + a;              /* expect 0x2c */
    r8[2] = a - b;              /* expect 0x64 */
    r8[3] = b - a;              /* expect 0x9c */
    r8[4] = a + b + c;          /* expect 0x86 */
    r8[5] = a - b - c;          /* expect 0x0a */
    r8[6] = z - one;            /* expect 0xff */
    r8[7] = m + one;            /* expect 0x00 */
    r8[8] = m + m;              /* expect 0xfe */
    r8[9] = a & c;              /* expect 0x48 */
    r8[10] = a | c;             /* expect 0xda */
    r8[11] = a ^ c;             /* expect 0x92 */
    r8[12] = c & d;             /* expect 0x50 */
    r8[13] = c | d;             /* expect 0xfa */
    r8[14] = c ^ d;             /* expect 0xaa */
    r8[15] = ~a;                /* expect 0x37 */
    r8[16] = ~z;                /* expect 0xff */
    r8[17] = ~m;                /* expect 0x00 */
    r8[18] = -a;                /* expect 0x38 */
    r8[19] = -one;              /* expect 0xff */
    r8[20] = -z;                /* expect 0x00 */
    r8[21] = a + 1;             /* expect 0xc9 */
    r8[22] = a - 1;             /* expect 0xc7 */
    r8[23] = a + 55;            /* expect 0xff */
    r8[24] = a + 56;            /* expect 0x00 */
    r8[25] = a + 200;           /* expect 0x90 */
    r8[26] = 3 - a;             /* expect 0x3b */
    r8[27] = a & 0x0f;          /* expect 0x08 */
    r8[28] = a | 0x0f;          /* expect 0xcf */
    r8[29] = a ^ 0xff;          /* expect 0x37 */
    r8[30] = (a + b) - (c ^ d); /* expect 0x82 */
    r8[31] = ~(a - b);          /* expect 0x9b */
    r8[32] = -(c + d);          /* expect 0xb6 */
    r8[33] = a - -b;            /* expect 0x2c */
    r8[34] = n + a;             /* expect 0x64 */
    r8[35] = a - p;             /* expect 0x64 */
    r8[36] = k ^ m;             /* expect 0x7f */
    r8[37] = 200 + 100;         /* expect 0x2c */
    r8[38] = 10 - 20;           /* expect 0xf6 */
    r8[39] = ~0x0f;             /* expect 0xf0 */
    r8[40] = 0xf0 | 0x0f & 0x3c; /* expect 0xfc */
    r8[41] = a;                 /* expect 0xc8 */
    r8[42] = 7;                 /* expect 0x07 */
    r8[43] = 255;               /* expect 0xff */
    r8[44] = 0;                 /* expect 0x00 */

    s8[0] = p + q;              /* expect -106 */
    s8[1] = n - q;              /* expect 106 */
    s8[2] = k - 1;              /* expect 127 */
    s8[3] = x + 1;              /* expect -128 */
    s8[4] = -k;                 /* expect -128 */
    s8[5] = -n;                 /* expect 100 */
    s8[6] = -y;                 /* expect 1 */
    s8[7] = ~n;                 /* expect 99 */
    s8[8] = n & q;              /* expect 16 */
    s8[9] = n | q;              /* expect -66 */
    s8[10] = n ^ y;             /* expect 99 */
    s8[11] = x + y;             /* expect 126 */
    s8[12] = n + n;             /* expect 56 */
    s8[13] = t - x;             /* expect 126 */
    s8[14] = y - k;             /* expect 127 */
    s8[15] = p - n - n;         /* expect 44 */
    s8[16] = -(p + q);          /* expect 106 */
    s8[17] = ~t & 0x7f;         /* expect 2 */
    s8[18] = t + -5;            /* expect -8 */
    s8[19] = 100 + 100;         /* expect -56 */
    s8[20] = -100 - 50;         /* expect 106 */
    s8[21] = (signed char)-128 - 1; /* expect 127 */
    s8[22] = k;                 /* expect -128 */
    s8[23] = -1;                /* expect -1 */
}
