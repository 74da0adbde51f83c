/* 8-bit compound assignments, increments and decrements, and chained
   assignments. Each operation works on its own initialised global so that
   the results do not depend on one another; the result arrays get the
   variable's value afterwards, or the value of the assignment expression
   itself. x op= y computes x op y at the operands' own 8-bit types and
   converts the result to x's type; ++ and -- wrap around. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
signed char s8[48] = { F16, F16, F16 };

unsigned char b = 100, e = 7, f = 3;
signed char sb = -7, sf = 3;

unsigned char ua = 200, us = 10, um = 20, ud = 250, ur = 250, uan = 0x5a, uor = 0x5a, ux = 0x5b;
unsigned char ul = 0x5b, uh = 0xb5, ul9 = 0xff, uhv = 0xb5, uc = 30, uk = 9;
signed char sa = 100, ss = -100, sm = -20, sd = -100, sr = -100, sl = -75, sh = -75;
signed char sdu = -100, smc = 11, sneg = 50;
unsigned char uas = 5;

unsigned char i1 = 10, i2 = 10, i3 = 10, i4 = 10, i5 = 255, i6 = 0, i7 = 10, i8 = 10;
unsigned char j1 = 20, j2 = 20, j3 = 20, j4 = 20;
signed char si1 = 127, si2 = -128, si3 = -1, si4 = 0;

unsigned char ca, cb, cc = 77;
signed char cs;
unsigned char cu;

void main(void)
{
    ua += b;
    r8[0] = ua;                 /* expect 0x2c */
    us -= b;
    r8[1] = us;                 /* expect 0xa6 */
    um *= e;
    r8[2] = um;                 /* expect 0x8c */
    ud /= e;
    r8[3] = ud;                 /* expect 0x23 */
    ur %= e;
    r8[4] = ur;                 /* expect 0x05 */
    uan &= 0x0f;
    r8[5] = uan;                /* expect 0x0a */
    uor |= b;
    r8[6] = uor;                /* expect 0x7e */
    ux ^= 0xff;
    r8[7] = ux;                 /* expect 0xa4 */
    ul <<= f;
    r8[8] = ul;                 /* expect 0xd8 */
    uh >>= 3;
    r8[9] = uh;                 /* expect 0x16 */
    ul9 <<= 9;
    r8[10] = ul9;               /* expect 0x00 */
    uhv >>= e;
    r8[11] = uhv;               /* expect 0x01 */
    r8[12] = uc += 250;         /* expect 0x18 */
    r8[13] = uc;                /* expect 0x18 */
    r8[14] = uk *= uk;          /* expect 0x51 */
    uas -= sb;
    r8[15] = uas;               /* expect 0x0c */

    sa += sa;
    s8[0] = sa;                 /* expect -56 */
    ss -= 50;
    s8[1] = ss;                 /* expect 106 */
    sm *= sb;
    s8[2] = sm;                 /* expect -116 */
    sd /= sb;
    s8[3] = sd;                 /* expect 14 */
    sr %= sb;
    s8[4] = sr;                 /* expect -2 */
    sl >>= 2;
    s8[5] = sl;                 /* expect 45 */
    sh <<= sf;
    s8[6] = sh;                 /* expect -88 */
    sdu /= e;
    s8[7] = sdu;                /* expect 22 */
    s8[8] = smc %= -4;          /* expect 3 */
    sneg -= 100;
    s8[9] = sneg;               /* expect -50 */

    i1++;
    r8[16] = i1;                /* expect 0x0b */
    ++i2;
    r8[17] = i2;                /* expect 0x0b */
    i3--;
    r8[18] = i3;                /* expect 0x09 */
    --i4;
    r8[19] = i4;                /* expect 0x09 */
    i5++;
    r8[20] = i5;                /* expect 0x00 */
    i6--;
    r8[21] = i6;                /* expect 0xff */
    r8[22] = i7++;              /* expect 0x0a */
    r8[23] = i7;                /* expect 0x0b */
    r8[24] = ++i8;              /* expect 0x0b */
    r8[25] = --i8;              /* expect 0x0a */
    r8[26] = i8--;              /* expect 0x0a */
    r8[27] = i8;                /* expect 0x09 */
    r8[28] = j1++ + b;          /* expect 0x78 */
    r8[29] = j1;                /* expect 0x15 */
    r8[30] = --j2 - e;          /* expect 0x0c */
    r8[31] = j2;                /* expect 0x13 */
    r8[32] = (j3++ ^ e) + (j4-- & e); /* expect 0x17 */
    r8[33] = j3 - j4;           /* expect 0x02 */
    si1++;
    s8[10] = si1;               /* expect -128 */
    si2--;
    s8[11] = si2;               /* expect 127 */
    s8[12] = ++si3;             /* expect 0 */
    s8[13] = si4--;             /* expect 0 */
    s8[14] = si4;               /* expect -1 */

    ca = cb = cc;
    r8[34] = ca;                /* expect 0x4d */
    r8[35] = cb;                /* expect 0x4d */
    r8[36] = ca = cb = 91;      /* expect 0x5b */
    r8[37] = ca;                /* expect 0x5b */
    cs = cu = 200;
    s8[15] = cs;                /* expect -56 */
    r8[38] = cu;                /* expect 0xc8 */
    cu = cs = -3;
    r8[39] = cu;                /* expect 0xfd */
    s8[16] = cs;                /* expect -3 */
}
