/* Conditions on 16-bit values computed into W:FSR1 rather than read from
   a variable: zero tests and comparisons whose right operand is an
   expression, unsigned and signed, and 16-bit logical not as a value. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char r8[28] = { F4, F4, F4, F4, F4, F4, F4 };

unsigned int a = 300, b = 65236, c = 0x00ff, d = 0x0100;
int s = -300, t = 299, m = -32768;

void main(void)
{
    r8[0] = ((a + b) != 0);                     /* expect 0 */
    r8[1] = !(a + b);                           /* expect 1 */
    r8[2] = !(a - 1);                           /* expect 0 */
    if (a + b) r8[3] = 1; else r8[3] = 2;       /* expect r8[3] = 2 */
    if (c + 1) r8[4] = 1; else r8[4] = 2;       /* expect r8[4] = 1 */
    if (!(d - 256)) r8[5] = 1; else r8[5] = 2;  /* expect r8[5] = 1 */
    r8[6] = (c == d - 1);                       /* expect 1 */
    r8[7] = (c != d - 1);                       /* expect 0 */
    r8[8] = (c < d - 1);                        /* expect 0 */
    r8[9] = (c <= d - 1);                       /* expect 1 */
    r8[10] = (d > c + 1);                       /* expect 0 */
    r8[11] = (d >= c + 1);                      /* expect 1 */
    r8[12] = (a < b + 1000);                    /* expect 1 */
    r8[13] = (s < t + 1);                       /* expect 1 */
    r8[14] = (s > t - 600);                     /* expect 1 */
    r8[15] = (t <= s + 599);                    /* expect 1 */
    r8[16] = (t >= s + 600);                    /* expect 0 */
    r8[17] = (m < s - t);                       /* expect 1 */
    r8[18] = (s == t - 599);                    /* expect 1 */
    r8[19] = (s != t - 599);                    /* expect 0 */
    if (s < t) r8[20] = 1; else r8[20] = 2;     /* expect r8[20] = 1 */
    if (m >= s) r8[21] = 1; else r8[21] = 2;    /* expect r8[21] = 2 */
    if (t > -1) r8[22] = 1; else r8[22] = 2;    /* expect r8[22] = 1 */
    if (a == 300) r8[23] = 1; else r8[23] = 2;  /* expect r8[23] = 1 */
    if (b != 65236) r8[24] = 1; else r8[24] = 2; /* expect r8[24] = 2 */
    r8[25] = (s == -300);                       /* expect 1 */
}
