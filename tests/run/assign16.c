/* 16-bit assignments: compound assignments with variables and constants,
   ++ and -- as statements and inside expressions (the old value for the
   postfix forms, the new one for the prefix forms), carries and borrows
   between the bytes, chained =, and copies between variables. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[33] = { F16, F16, 0xa5 };
int s16[20] = { F16, F4 };

unsigned u = 0x00ff, v = 0x1234, w;
int i = -1, j = 300, k;
unsigned char c = 5;
signed char sc = -2;

void main(void)
{
    u++;
    r16[0] = u;                 /* expect 0x0100 */
    u--;
    r16[1] = u;                 /* expect 0x00ff */
    ++u;
    r16[2] = u;                 /* expect 0x0100 */
    --u;
    r16[3] = u;                 /* expect 0x00ff */
    r16[4] = u++;               /* expect 0x00ff */
    r16[5] = u;                 /* expect 0x0100 */
    r16[6] = ++u;               /* expect 0x0101 */
    r16[7] = u--;               /* expect 0x0101 */
    r16[8] = --u;               /* expect 0x00ff */
    r16[9] = u;                 /* expect 0x00ff */
    u += v;
    r16[10] = u;                 /* expect 0x1333 */
    u -= 0x1300;
    r16[11] = u;                 /* expect 0x0033 */
    u += 0x0101;
    r16[12] = u;                 /* expect 0x0134 */
    u += 1;
    r16[13] = u;                 /* expect 0x0135 */
    u += 0x00fe;
    r16[14] = u;                 /* expect 0x0233 */
    u -= 1;
    r16[15] = u;                 /* expect 0x0232 */
    u *= 3;
    r16[16] = u;                 /* expect 0x0696 */
    u /= 7;
    r16[17] = u;                 /* expect 0x00f0 */
    u %= 100;
    r16[18] = u;                 /* expect 0x0028 */
    u |= 0xf000;
    r16[19] = u;                 /* expect 0xf028 */
    u &= v;
    r16[20] = u;                 /* expect 0x1020 */
    u ^= 0x00ff;
    r16[21] = u;                 /* expect 0x10df */
    u <<= 3;
    r16[22] = u;                 /* expect 0x86f8 */
    u >>= c;
    r16[23] = u;                 /* expect 0x0437 */
    u += c;
    r16[24] = u;                 /* expect 0x043c */
    u -= sc;
    r16[25] = u;                 /* expect 0x043e */
    u = ~u;
    r16[26] = u;                 /* expect 0xfbc1 */
    u = -u;
    r16[27] = u;                 /* expect 0x043f */
    w = u = v;
    r16[28] = w;                 /* expect 0x1234 */
    r16[29] = u;                 /* expect 0x1234 */
    w = 0xffff;
    w++;
    r16[30] = w;                 /* expect 0x0000 */
    w--;
    r16[31] = w;                 /* expect 0xffff */
    r16[32] = (u = v + 1) + 1;   /* expect 0x1236 */

    i++;
    s16[0] = i;                 /* expect 0 */
    i--;
    s16[1] = i;                 /* expect -1 */
    s16[2] = i++;               /* expect -1 */
    s16[3] = i--;               /* expect 0 */
    s16[4] = --i;               /* expect -2 */
    s16[5] = ++i;               /* expect -1 */
    i += j;
    s16[6] = i;                 /* expect 299 */
    i -= 1000;
    s16[7] = i;                 /* expect -701 */
    i *= -3;
    s16[8] = i;                 /* expect 2103 */
    i /= -7;
    s16[9] = i;                 /* expect -300 */
    i %= 7;
    s16[10] = i;                 /* expect -6 */
    i -= j;
    s16[11] = i;                 /* expect -306 */
    i += sc;
    s16[12] = i;                 /* expect -308 */
    i >>= 2;
    s16[13] = i;                 /* expect 16307 */
    i = k = j;
    s16[14] = i;                 /* expect 300 */
    s16[15] = k;                 /* expect 300 */
    k = -32768;
    k--;
    s16[16] = k;                 /* expect 32767 */
    k++;
    s16[17] = k;                 /* expect -32768 */
    s16[18] = j++ - 1;           /* expect 299 */
    s16[19] = j;                 /* expect 301 */
}
