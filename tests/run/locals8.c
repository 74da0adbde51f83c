/* The 8-bit operations on local variables of main: arithmetic, bitwise
   operations, shifts by constants and by a local count, multiplication,
   division and remainder, compound assignments, increments and decrements,
   and an expression that needs intermediate values. The locals are static
   by default and live on the software stack with /Ol-. Their initialisers
   are constants; the locals copied from globals (ga, gs) get their value
   by assignment. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[32] = { F16, F16 };
signed char s8[32] = { F16, F16 };

unsigned char ga = 0x5c;
signed char gs = -7;

void main(void)
{
    unsigned char a = 200, b = 100, n = 3, z = 0;
    unsigned char x, y;
    signed char p = -100, q = 7, k = -128;
    signed char t;

    x = ga;
    t = gs;
    r8[0] = a + b;              /* expect 0x2c */
    r8[1] = a - b;              /* expect 0x64 */
    r8[2] = b - a;              /* expect 0x9c */
    r8[3] = a & x;              /* expect 0x48 */
    r8[4] = a | x;              /* expect 0xdc */
    r8[5] = a ^ x;              /* expect 0x94 */
    r8[6] = ~x;                 /* expect 0xa3 */
    r8[7] = -a;                 /* expect 0x38 */
    r8[8] = z - 1;              /* expect 0xff */
    r8[9] = a << 2;             /* expect 0x20 */
    r8[10] = a >> 3;            /* expect 0x19 */
    r8[11] = x << n;            /* expect 0xe0 */
    r8[12] = x >> n;            /* expect 0x0b */
    r8[13] = a * b;             /* expect 0x20 */
    r8[14] = a / x;             /* expect 0x02 */
    r8[15] = a % x;             /* expect 0x10 */
    r8[16] = a / 7;             /* expect 0x1c */
    r8[17] = (a + b) * (x - n) ^ (b >> n);  /* expect 0x40 */
    y = a;
    y += x;
    r8[18] = y;                 /* expect 0x24 */
    y -= 100;
    r8[19] = y;                 /* expect 0xc0 */
    y *= n;
    r8[20] = y;                 /* expect 0x40 */
    y /= n;
    r8[21] = y;                 /* expect 0x15 */
    y ^= x;
    r8[22] = y;                 /* expect 0x49 */
    y <<= 1;
    r8[23] = y;                 /* expect 0x92 */
    y >>= n;
    r8[24] = y;                 /* expect 0x12 */
    r8[25] = y++;               /* expect 0x12 */
    r8[26] = ++y;               /* expect 0x14 */
    z--;
    r8[27] = z;                 /* expect 0xff */
    r8[28] = b = a = x;         /* expect 0x5c */
    r8[29] = a + b;             /* expect 0xb8 */

    s8[0] = p + q;              /* expect -93 */
    s8[1] = p - q - q;          /* expect -114 */
    s8[2] = p * q;              /* expect 68 */
    s8[3] = p / q;              /* expect -14 */
    s8[4] = p % q;              /* expect -2 */
    s8[5] = p / t;              /* expect 14 */
    s8[6] = p % t;              /* expect -2 */
    s8[7] = k / -1;             /* expect -128 */
    s8[8] = -k;                 /* expect -128 */
    s8[9] = -p;                 /* expect 100 */
    s8[10] = ~q;                /* expect -8 */
    s8[11] = p >> 2;            /* expect 39 */
    s8[12] = t << 4;            /* expect -112 */
    s8[13] = t >> n;            /* expect 31 */
    s8[14] = (p - t) * (q - t) - k;  /* expect 106 */
    t += p;
    s8[15] = t;                 /* expect -107 */
    t %= q;
    s8[16] = t;                 /* expect -2 */
    k--;
    s8[17] = k;                 /* expect 127 */
    s8[18] = --q;               /* expect 6 */
    s8[19] = q--;               /* expect 6 */
    s8[20] = q;                 /* expect 5 */
}
