/* Conditions on operands in GPR banks 1 and 2 (absolute sections), so that
   the tests select banks between their instructions: 8-bit and 16-bit
   comparisons across two banks, the 24-bit ones, single bits and pairs of
   one-bit fields in two banks, && and || joining tests of different banks.
   The results live in the default section, whose bank the linker decides.
   With near data (the small model) nothing would select these banks, so
   the program runs with far data only. */
/* run-only: compact large large_autolocals */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char r8[48] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4 };

struct flags { unsigned char a:1, b:1, c:1, rest:5; };

#pragma idata bank1 = 0x120
unsigned char a1 = 200, z1 = 0;
signed char s1 = -5;
unsigned int u1 = 0x1234, v1 = 0x1300, w1 = 0;
int i1 = -300;
struct flags f1 = { 1, 0, 1, 0 };
#pragma idata bank2 = 0x220
unsigned char a2 = 100;
signed char s2 = 3;
unsigned int u2 = 0x1234, v2 = 0x12ff;
int i2 = 300;
struct flags f2 = { 0, 1, 1, 0 };
#pragma idata

void main(void)
{
    /* bytes in two banks */
    r8[0] = (a1 < a2);                          /* expect 0 */
    r8[1] = (a1 > a2);                          /* expect 1 */
    r8[2] = (a1 == a2);                         /* expect 0 */
    r8[3] = (a1 != a2);                         /* expect 1 */
    r8[4] = (s1 < s2);                          /* expect 1 */
    r8[5] = (s1 >= s2);                         /* expect 0 */
    if (a2 <= a1) r8[6] = 1; else r8[6] = 2;    /* expect r8[6] = 1 */
    if (s2 > s1) r8[7] = 1; else r8[7] = 2;     /* expect r8[7] = 1 */

    /* 16-bit values in two banks */
    r8[8] = (u1 == u2);                         /* expect 1 */
    r8[9] = (u1 != u2);                         /* expect 0 */
    r8[10] = (u1 < v2);                         /* expect 1 */
    r8[11] = (v1 > v2);                         /* expect 1 */
    r8[12] = (v2 >= u1);                        /* expect 1 */
    r8[13] = (v2 <= u2);                        /* expect 0 */
    r8[14] = (i1 < i2);                         /* expect 1 */
    r8[15] = (i2 <= i1);                        /* expect 0 */
    r8[16] = (i1 > i2);                         /* expect 0 */
    r8[17] = (i2 >= i1);                        /* expect 1 */
    if (u2 < v1) r8[18] = 1; else r8[18] = 2;   /* expect r8[18] = 1 */
    if (i1 >= i2) r8[19] = 1; else r8[19] = 2;  /* expect r8[19] = 2 */
    if (v1 <= v2) r8[20] = 1; else r8[20] = 2;  /* expect r8[20] = 2 */
    if (v2 > u2) r8[21] = 1; else r8[21] = 2;   /* expect r8[21] = 1 */

    /* against constants and zero */
    r8[22] = (u1 < 0x1235);                     /* expect 1 */
    r8[23] = (i1 < 0);                          /* expect 1 */
    r8[24] = (i2 >= 0);                         /* expect 1 */
    r8[25] = (w1 != 0);                         /* expect 0 */
    r8[26] = !w1;                               /* expect 1 */
    r8[27] = (i1 > -301);                       /* expect 1 */
    if (u1 & 0x1000) r8[28] = 1; else r8[28] = 2;       /* expect r8[28] = 1 */
    if (u1 & 0x0800) r8[29] = 1; else r8[29] = 2;       /* expect r8[29] = 2 */

    /* one-bit fields, one in each bank */
    r8[30] = (f1.a && f2.b);                    /* expect 1 */
    r8[31] = (f1.a && f2.a);                    /* expect 0 */
    r8[32] = (f1.b || f2.a);                    /* expect 0 */
    r8[33] = (f1.b || !f2.a);                   /* expect 1 */
    if (f1.c && f2.c) r8[34] = 1; else r8[34] = 2;      /* expect r8[34] = 1 */
    if (!f1.a || f2.a) r8[35] = 1; else r8[35] = 2;     /* expect r8[35] = 2 */

    /* && and || over tests in different banks */
    r8[36] = (a1 > a2 && u1 == u2);             /* expect 1 */
    r8[37] = (a1 < a2 || i1 > i2);              /* expect 0 */
    r8[38] = (z1 || s1 < s2);                   /* expect 1 */
    if (a2 && v1 > v2 && i1 < 0) r8[39] = 1; else r8[39] = 2;   /* expect r8[39] = 1 */
    if (z1 || w1 || f2.a) r8[40] = 1; else r8[40] = 2;          /* expect r8[40] = 2 */
    if (u1 == u2 && (s1 > 0 || f1.c)) r8[41] = 1; else r8[41] = 2; /* expect r8[41] = 1 */
}
