/* 16-bit addition, subtraction, bitwise operations, complement and
   negation on signed int, with the edge operands 0, 1, -1, 32767 and
   -32768 and expressions that need intermediate values. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

int s16[28] = { F16, F4, F4, F4 };

int p = 1000, q = -300, n = -32768, x = 32767, y = -1, t = 3, w = 0, one = 1;

void main(void)
{
    s16[0] = p + q;             /* expect 700 */
    s16[1] = p - q;             /* expect 1300 */
    s16[2] = q - p;             /* expect -1300 */
    s16[3] = x + one;           /* expect -32768 */
    s16[4] = n - one;           /* expect 32767 */
    s16[5] = -n;                /* expect -32768 */
    s16[6] = -x;                /* expect -32767 */
    s16[7] = -y;                /* expect 1 */
    s16[8] = -q;                /* expect 300 */
    s16[9] = -w;                /* expect 0 */
    s16[10] = ~q;                /* expect 299 */
    s16[11] = ~y;                /* expect 0 */
    s16[12] = q & p;             /* expect 704 */
    s16[13] = q | p;             /* expect -4 */
    s16[14] = q ^ y;             /* expect 299 */
    s16[15] = x + y;             /* expect 32766 */
    s16[16] = n + y;             /* expect 32767 */
    s16[17] = x - n;             /* expect -1 */
    s16[18] = y - x;             /* expect -32768 */
    s16[19] = p + q + t - w;     /* expect 703 */
    s16[20] = -(p + q);          /* expect -700 */
    s16[21] = (q - p) - (t - q); /* expect -1603 */
    s16[22] = (p ^ q) + (x & n) - (y | t);   /* expect -707 */
    s16[23] = ~(q - t) + -(p - x);           /* expect 32069 */
    s16[24] = n;                 /* expect -32768 */
    s16[25] = -1;                /* expect -1 */
    s16[26] = -300;              /* expect -300 */
    s16[27] = 32767;             /* expect 32767 */
}
