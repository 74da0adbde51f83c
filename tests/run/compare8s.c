/* Every comparison operator on signed char across the boundary values
   -128, -127, -1, 0, 1, 126 and 127, both as a stored 0/1 value and as the
   condition of an if; the operands keep their 8-bit type and compare
   signed. rs holds the stored values of == != < > <= >= for each pair in
   turn; bs holds one mask per pair with bit 0 for ==, bit 1 for !=, bit 2
   for <, bit 3 for >, bit 4 for <= and bit 5 for >=, set by the taken
   branches; rc the comparisons with constants. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char rs[54] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4 };
unsigned char bs[9] = { F4, F4, F4 };
unsigned char rc[10] = { F4, F4, F4 };

signed char n128 = -128, n127 = -127, n1 = -1, p0 = 0, p1 = 1, p126 = 126, p127 = 127;

void main(void)
{
    unsigned char m;

    rs[0] = (n128 == p127);             /* expect 0 */
    rs[1] = (n128 != p127);             /* expect 1 */
    rs[2] = (n128 < p127);              /* expect 1 */
    rs[3] = (n128 > p127);              /* expect 0 */
    rs[4] = (n128 <= p127);             /* expect 1 */
    rs[5] = (n128 >= p127);             /* expect 0 */
    rs[6] = (p127 == n128);             /* expect 0 */
    rs[7] = (p127 != n128);             /* expect 1 */
    rs[8] = (p127 < n128);              /* expect 0 */
    rs[9] = (p127 > n128);              /* expect 1 */
    rs[10] = (p127 <= n128);            /* expect 0 */
    rs[11] = (p127 >= n128);            /* expect 1 */
    rs[12] = (n1 == p0);                /* expect 0 */
    rs[13] = (n1 != p0);                /* expect 1 */
    rs[14] = (n1 < p0);                 /* expect 1 */
    rs[15] = (n1 > p0);                 /* expect 0 */
    rs[16] = (n1 <= p0);                /* expect 1 */
    rs[17] = (n1 >= p0);                /* expect 0 */
    rs[18] = (p0 == n1);                /* expect 0 */
    rs[19] = (p0 != n1);                /* expect 1 */
    rs[20] = (p0 < n1);                 /* expect 0 */
    rs[21] = (p0 > n1);                 /* expect 1 */
    rs[22] = (p0 <= n1);                /* expect 0 */
    rs[23] = (p0 >= n1);                /* expect 1 */
    rs[24] = (n1 == n1);                /* expect 1 */
    rs[25] = (n1 != n1);                /* expect 0 */
    rs[26] = (n1 < n1);                 /* expect 0 */
    rs[27] = (n1 > n1);                 /* expect 0 */
    rs[28] = (n1 <= n1);                /* expect 1 */
    rs[29] = (n1 >= n1);                /* expect 1 */
    rs[30] = (n128 == n127);            /* expect 0 */
    rs[31] = (n128 != n127);            /* expect 1 */
    rs[32] = (n128 < n127);             /* expect 1 */
    rs[33] = (n128 > n127);             /* expect 0 */
    rs[34] = (n128 <= n127);            /* expect 1 */
    rs[35] = (n128 >= n127);            /* expect 0 */
    rs[36] = (p1 == p0);                /* expect 0 */
    rs[37] = (p1 != p0);                /* expect 1 */
    rs[38] = (p1 < p0);                 /* expect 0 */
    rs[39] = (p1 > p0);                 /* expect 1 */
    rs[40] = (p1 <= p0);                /* expect 0 */
    rs[41] = (p1 >= p0);                /* expect 1 */
    rs[42] = (p126 == p127);            /* expect 0 */
    rs[43] = (p126 != p127);            /* expect 1 */
    rs[44] = (p126 < p127);             /* expect 1 */
    rs[45] = (p126 > p127);             /* expect 0 */
    rs[46] = (p126 <= p127);            /* expect 1 */
    rs[47] = (p126 >= p127);            /* expect 0 */
    rs[48] = (n1 == p1);                /* expect 0 */
    rs[49] = (n1 != p1);                /* expect 1 */
    rs[50] = (n1 < p1);                 /* expect 1 */
    rs[51] = (n1 > p1);                 /* expect 0 */
    rs[52] = (n1 <= p1);                /* expect 1 */
    rs[53] = (n1 >= p1);                /* expect 0 */

    m = 0;
    if (n128 == p127) m = m + 0x01;
    if (n128 != p127) m = m + 0x02;
    if (n128 < p127) m = m + 0x04;
    if (n128 > p127) m = m + 0x08;
    if (n128 <= p127) m = m + 0x10;
    if (n128 >= p127) m = m + 0x20;
    bs[0] = m;                          /* expect 0x16 */
    m = 0;
    if (p127 == n128) m = m + 0x01;
    if (p127 != n128) m = m + 0x02;
    if (p127 < n128) m = m + 0x04;
    if (p127 > n128) m = m + 0x08;
    if (p127 <= n128) m = m + 0x10;
    if (p127 >= n128) m = m + 0x20;
    bs[1] = m;                          /* expect 0x2a */
    m = 0;
    if (n1 == p0) m = m + 0x01;
    if (n1 != p0) m = m + 0x02;
    if (n1 < p0) m = m + 0x04;
    if (n1 > p0) m = m + 0x08;
    if (n1 <= p0) m = m + 0x10;
    if (n1 >= p0) m = m + 0x20;
    bs[2] = m;                          /* expect 0x16 */
    m = 0;
    if (p0 == n1) m = m + 0x01;
    if (p0 != n1) m = m + 0x02;
    if (p0 < n1) m = m + 0x04;
    if (p0 > n1) m = m + 0x08;
    if (p0 <= n1) m = m + 0x10;
    if (p0 >= n1) m = m + 0x20;
    bs[3] = m;                          /* expect 0x2a */
    m = 0;
    if (n1 == n1) m = m + 0x01;
    if (n1 != n1) m = m + 0x02;
    if (n1 < n1) m = m + 0x04;
    if (n1 > n1) m = m + 0x08;
    if (n1 <= n1) m = m + 0x10;
    if (n1 >= n1) m = m + 0x20;
    bs[4] = m;                          /* expect 0x31 */
    m = 0;
    if (n128 == n127) m = m + 0x01;
    if (n128 != n127) m = m + 0x02;
    if (n128 < n127) m = m + 0x04;
    if (n128 > n127) m = m + 0x08;
    if (n128 <= n127) m = m + 0x10;
    if (n128 >= n127) m = m + 0x20;
    bs[5] = m;                          /* expect 0x16 */
    m = 0;
    if (p1 == p0) m = m + 0x01;
    if (p1 != p0) m = m + 0x02;
    if (p1 < p0) m = m + 0x04;
    if (p1 > p0) m = m + 0x08;
    if (p1 <= p0) m = m + 0x10;
    if (p1 >= p0) m = m + 0x20;
    bs[6] = m;                          /* expect 0x2a */
    m = 0;
    if (p126 == p127) m = m + 0x01;
    if (p126 != p127) m = m + 0x02;
    if (p126 < p127) m = m + 0x04;
    if (p126 > p127) m = m + 0x08;
    if (p126 <= p127) m = m + 0x10;
    if (p126 >= p127) m = m + 0x20;
    bs[7] = m;                          /* expect 0x16 */
    m = 0;
    if (n1 == p1) m = m + 0x01;
    if (n1 != p1) m = m + 0x02;
    if (n1 < p1) m = m + 0x04;
    if (n1 > p1) m = m + 0x08;
    if (n1 <= p1) m = m + 0x10;
    if (n1 >= p1) m = m + 0x20;
    bs[8] = m;                          /* expect 0x16 */

    /* against constants */
    rc[0] = (p0 < 1);                   /* expect 1 */
    rc[1] = (n1 < 0);                   /* expect 1 */
    rc[2] = (n128 <= -127);             /* expect 1 */
    rc[3] = (p127 > 126);               /* expect 1 */
    rc[4] = (n1 >= -1);                 /* expect 1 */
    rc[5] = (p1 != 1);                  /* expect 0 */
    if (n1 > -2) rc[6] = 1; else rc[6] = 2;        /* expect rc[6] = 1 */
    if (n127 < -127) rc[7] = 1; else rc[7] = 2;    /* expect rc[7] = 2 */
    if (p0 >= 0) rc[8] = 1; else rc[8] = 2;        /* expect rc[8] = 1 */
    if (n1 == -1) rc[9] = 1; else rc[9] = 2;       /* expect rc[9] = 1 */
}
