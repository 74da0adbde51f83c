/* Statements built on conditions: if / else chains, nested ifs, while, do,
   for, break, continue and goto, with 8-bit and 16-bit counters and
   conditions. Each loop's result is a count or sum worked out by hand:
   a loop that runs one time too many or too few shows as a wrong value. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char r8[24] = { F4, F4, F4, F4, F4, F4 };
unsigned int r16[8] = { 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5 };

unsigned char ten = 10, zero = 0, big = 200;
signed char neg = -3;
unsigned int n300 = 300, n0 = 0;
int m5 = -5;
unsigned int k, s;
int t;

void main(void)
{
    unsigned char i, j, c;

    /* if / else chains */
    if (ten > 5) r8[0] = 1; else r8[0] = 2;                     /* expect r8[0] = 1 */
    if (zero) r8[1] = 1; else if (ten == 10) r8[1] = 3; else r8[1] = 4; /* expect r8[1] = 3 */
    if (big < 100) r8[2] = 1; else if (big < 150) r8[2] = 2; else r8[2] = 5; /* expect r8[2] = 5 */
    if (neg < 0) { if (neg < -5) r8[3] = 1; else r8[3] = 6; } else r8[3] = 7; /* expect r8[3] = 6 */
    if (n300 > 255) { if (m5 < 0) r8[4] = 8; else r8[4] = 9; }  /* expect r8[4] = 8 */

    /* while: sum 1..10 */
    i = 0; c = 0;
    while (i < ten) { i++; c += i; }
    r8[5] = c;                                                  /* expect 55 */
    r8[6] = i;                                                  /* expect 10 */

    /* while that never runs */
    c = 7;
    while (zero) c = 0;
    r8[7] = c;                                                  /* expect 7 */

    /* do runs at least once */
    c = 0;
    do c++; while (zero);
    r8[8] = c;                                                  /* expect 1 */

    /* do counting down to 0 */
    i = 5; c = 0;
    do { c += 2; i--; } while (i != 0);
    r8[9] = c;                                                  /* expect 10 */

    /* for with break and continue: odd numbers below 20, stop past 11 */
    c = 0;
    for (i = 0; i < 20; i++) {
        if ((i & 1) == 0) continue;
        if (i > 11) break;
        c += i;
    }
    r8[10] = c;                                                 /* expect 36 */
    r8[11] = i;                                                 /* expect 13 */

    /* nested for: 4 x 3 iterations */
    c = 0;
    for (i = 0; i < 4; i++)
        for (j = 3; j != 0; j--)
            c++;
    r8[12] = c;                                                 /* expect 12 */

    /* goto backwards and forwards */
    c = 0; i = 0;
again:
    c += 3;
    i++;
    if (i < 4) goto again;
    goto done;
    c = 99;
done:
    r8[13] = c;                                                 /* expect 12 */

    /* signed loop counter through zero */
    c = 0;
    for (neg = -3; neg <= 2; neg++) c++;
    r8[14] = c;                                                 /* expect 6 */

    /* unsigned char counter up to 255 and wrapping: stops at 255 */
    c = 0;
    for (i = 250; i != 255; i++) c++;
    r8[15] = c;                                                 /* expect 5 */

    /* 16-bit counter past 256 */
    k = 0; s = 0;
    while (k < n300) { k += 50; s++; }
    r16[0] = k;                                                 /* expect 300 */
    r16[1] = s;                                                 /* expect 6 */

    /* 16-bit signed loop from -5 to 4 */
    s = 0;
    for (t = m5; t < 5; t++) s++;
    r16[2] = s;                                                 /* expect 10 */

    /* 16-bit do with a test against 0 */
    k = 1000; s = 0;
    do { k -= 250; s++; } while (k != 0);
    r16[3] = s;                                                 /* expect 4 */

    /* while over a 16-bit zero never runs */
    s = 77;
    while (n0) s = 0;
    r16[4] = s;                                                 /* expect 77 */

    /* break out of an endless loop */
    c = 0;
    for (;;) { c++; if (c == 9) break; }
    r8[16] = c;                                                 /* expect 9 */
    c = 0;
    while (1) { if (++c >= 4) break; }
    r8[17] = c;                                                 /* expect 4 */
}
