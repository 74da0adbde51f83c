/* 16-bit multiplication, division and remainder through the arithmetic
   library, unsigned and signed, with the edge operands 0, 1, 255, 256,
   32767, 32768, 65535, -1 and -32768 and divisors of both signs. Division
   truncates toward zero and the remainder takes the dividend's sign;
   -32768 / -1 wraps to -32768. Multiplication by a power of two and
   unsigned division by one are shifts; multiplication by -1 is a
   negation. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[33] = { F16, F16, 0xa5 };
int s16[30] = { F16, F4, F4, F4, 0xa5, 0xa5 };

unsigned a = 40000, b = 300, one = 1, m = 65535, h = 32768, k255 = 255, k256 = 256, z = 0;
int p = 1000, q = -300, n = -32768, x = 32767, y = -1, t = 7, u = -7;

void main(void)
{
    r16[0] = a * b;             /* expect 0x1b00 */
    r16[1] = b * a;             /* expect 0x1b00 */
    r16[2] = m * m;             /* expect 0x0001 */
    r16[3] = h * k256;          /* expect 0x0000 */
    r16[4] = k255 * k255;       /* expect 0xfe01 */
    r16[5] = k256 * k256;       /* expect 0x0000 */
    r16[6] = a * z;             /* expect 0x0000 */
    r16[7] = a * one;           /* expect 0x9c40 */
    r16[8] = a / b;             /* expect 0x0085 */
    r16[9] = a % b;             /* expect 0x0064 */
    r16[10] = m / k255;          /* expect 0x0101 */
    r16[11] = m % k256;          /* expect 0x00ff */
    r16[12] = h / m;             /* expect 0x0000 */
    r16[13] = m / h;             /* expect 0x0001 */
    r16[14] = m % h;             /* expect 0x7fff */
    r16[15] = z / a;             /* expect 0x0000 */
    r16[16] = a / one;           /* expect 0x9c40 */
    r16[17] = b / a;             /* expect 0x0000 */
    r16[18] = b % a;             /* expect 0x012c */
    r16[19] = a * 8;             /* expect 0xe200 */
    r16[20] = a * 1;             /* expect 0x9c40 */
    r16[21] = a * 256;           /* expect 0x4000 */
    r16[22] = a * 0x8000;        /* expect 0x0000 */
    r16[23] = a * 10;            /* expect 0x1a80 */
    r16[24] = a / 8;             /* expect 0x1388 */
    r16[25] = a / 1;             /* expect 0x9c40 */
    r16[26] = a / 256;           /* expect 0x009c */
    r16[27] = m / 0x8000;        /* expect 0x0001 */
    r16[28] = a / 7;             /* expect 0x1652 */
    r16[29] = a % 8;             /* expect 0x0000 */
    r16[30] = a % 1000;          /* expect 0x0000 */
    r16[31] = a * b / k255 % 1000;   /* expect 0x001b */
    r16[32] = (a + b) * (a - b);     /* expect 0xb070 */

    s16[0] = p * q;             /* expect 27680 */
    s16[1] = q * q;             /* expect 24464 */
    s16[2] = x * y;             /* expect -32767 */
    s16[3] = n * y;             /* expect -32768 */
    s16[4] = x * x;             /* expect 1 */
    s16[5] = p / t;             /* expect 142 */
    s16[6] = p / u;             /* expect -142 */
    s16[7] = q / t;             /* expect -42 */
    s16[8] = q / u;             /* expect 42 */
    s16[9] = p % t;             /* expect 6 */
    s16[10] = p % u;             /* expect 6 */
    s16[11] = q % t;             /* expect -6 */
    s16[12] = q % u;             /* expect -6 */
    s16[13] = n / y;             /* expect -32768 */
    s16[14] = n % y;             /* expect 0 */
    s16[15] = n / x;             /* expect -1 */
    s16[16] = x / n;             /* expect 0 */
    s16[17] = n % x;             /* expect -1 */
    s16[18] = y / x;             /* expect 0 */
    s16[19] = q * 4;             /* expect -1200 */
    s16[20] = q * -1;            /* expect 300 */
    s16[21] = n * -1;            /* expect -32768 */
    s16[22] = (p + q) * -1;      /* expect -700 */
    s16[23] = q * 100;           /* expect -30000 */
    s16[24] = q * -100;          /* expect 30000 */
    s16[25] = q / 8;             /* expect -37 */
    s16[26] = q / -8;            /* expect 37 */
    s16[27] = q % 8;             /* expect -4 */
    s16[28] = p / -7;            /* expect -142 */
    s16[29] = (p - q) / (t - u) % t; /* expect 1 */
}
