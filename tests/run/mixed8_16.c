/* Expressions that mix 8- and 16-bit operands. The byte is widened to the
   16-bit operand's type (zero-extended from unsigned char, sign-extended
   from signed char) and the operation is done at 16 bits; an int meeting
   an unsigned is unsigned. Assignments narrow a 16-bit value to its low
   byte and widen a byte by its own signedness. The 16-bit register pair
   PROD holds the whole product of an 8-bit multiplication. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[25] = { F16, F4, F4, 0xa5 };
int s16[18] = { F16, 0xa5, 0xa5 };
unsigned char r8[8] = { F4, F4 };
signed char s8[4] = { F4 };

unsigned a = 40000, e = 0x00ff;
int p = 1000, q = -300, n = -32768;
unsigned char c = 200, k = 3, z = 0;
signed char s = -100, t = 100, y = -1;

void main(void)
{
    r16[0] = a + c;             /* expect 0x9d08 */
    r16[1] = c + a;             /* expect 0x9d08 */
    r16[2] = a + s;             /* expect 0x9bdc */
    r16[3] = e + c;             /* expect 0x01c7 */
    r16[4] = e + y;             /* expect 0x00fe */
    r16[5] = a - c;             /* expect 0x9b78 */
    r16[6] = c - a;             /* expect 0x6488 */
    r16[7] = a - s;             /* expect 0x9ca4 */
    r16[8] = s - a;             /* expect 0x635c */
    r16[9] = a & c;             /* expect 0x0040 */
    r16[10] = a | s;             /* expect 0xffdc */
    r16[11] = a ^ y;             /* expect 0x63bf */
    r16[12] = a * c;             /* expect 0x1200 */
    r16[13] = a / c;             /* expect 0x00c8 */
    r16[14] = a % c;             /* expect 0x0000 */
    r16[15] = c;                 /* expect 0x00c8 */
    r16[16] = s;                 /* expect 0xff9c */
    r16[17] = a >> k;            /* expect 0x1388 */
    r16[18] = a << k;            /* expect 0xe200 */
    r16[19] = (a + c) * (k + k); /* expect 0xae30 */
    r16[20] = c + c;             /* expect 0x0090 */
    r16[21] = c + 100;           /* expect 0x002c */
    r16[22] = c + 300;           /* expect 0x01f4 */

    s16[0] = p + c;             /* expect 1200 */
    s16[1] = p + s;             /* expect 900 */
    s16[2] = s + q;             /* expect -400 */
    s16[3] = q + y;             /* expect -301 */
    s16[4] = q + t;             /* expect -200 */
    s16[5] = n + y;             /* expect 32767 */
    s16[6] = p - s;             /* expect 1100 */
    s16[7] = s - p;             /* expect -1100 */
    s16[8] = q * s;             /* expect 30000 */
    s16[9] = q / s;             /* expect 3 */
    s16[10] = p % s;             /* expect 0 */
    s16[11] = s;                 /* expect -100 */
    s16[12] = y;                 /* expect -1 */
    s16[13] = c;                 /* expect 200 */
    s16[14] = -s;                /* expect 100 */
    s16[15] = ~s;                /* expect 99 */
    s16[16] = s * t;             /* expect -16 */
    s16[17] = (s + q) - (c + p); /* expect -1600 */

    r8[0] = a;                  /* expect 0x40 */
    r8[1] = a + c;              /* expect 0x08 */
    r8[2] = p;                  /* expect 0xe8 */
    r8[3] = c + k;              /* expect 0xcb */
    r8[4] = q >> 8;             /* expect 0xfe */
    r8[5] = (a >> 8) + c;       /* expect 0x64 */
    s8[0] = q;                  /* expect -44 */
    s8[1] = q + s;              /* expect 112 */
    s8[2] = p / 10;             /* expect 100 */
    s8[3] = (q >> k) + s;       /* expect 118 */

    r8[6] = c * k;              /* expect 0x58 */
    r16[23] = PROD;              /* expect 0x0258 */
    PROD = a;
    r16[24] = PROD;              /* expect 0x9c40 */
    r8[7] = PRODH;              /* expect 0x9c */
}
