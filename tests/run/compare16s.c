/* Every comparison operator on int across the boundary values -32768,
   -256, -1, 0, 1, 255, 256 and 32767, both as a stored 0/1 value and as
   the condition of an if. The pairs make the high bytes decide, or tie the
   high bytes and let the low bytes decide, in both directions (-256/-1,
   255/256, 1/256 ...); the sign decides before the magnitude. rs holds the
   stored values of == != < > <= >= for each pair in turn; bs holds one
   mask per pair with bit 0 for ==, bit 1 for !=, bit 2 for <, bit 3 for >,
   bit 4 for <= and bit 5 for >=, set by the taken branches; rc the
   comparisons with constants. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char rs[78] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4 };
unsigned char bs[13] = { F4, F4, F4, F4 };
unsigned char rc[18] = { F4, F4, F4, F4, F4 };

int n32768 = -32768, n256 = -256, n1 = -1, p0 = 0, p1 = 1, p255 = 255, p256 = 256, p32767 = 32767;

void main(void)
{
    unsigned char m;

    rs[0] = (n32768 == p32767);         /* expect 0 */
    rs[1] = (n32768 != p32767);         /* expect 1 */
    rs[2] = (n32768 < p32767);          /* expect 1 */
    rs[3] = (n32768 > p32767);          /* expect 0 */
    rs[4] = (n32768 <= p32767);         /* expect 1 */
    rs[5] = (n32768 >= p32767);         /* expect 0 */
    rs[6] = (p32767 == n32768);         /* expect 0 */
    rs[7] = (p32767 != n32768);         /* expect 1 */
    rs[8] = (p32767 < n32768);          /* expect 0 */
    rs[9] = (p32767 > n32768);          /* expect 1 */
    rs[10] = (p32767 <= n32768);        /* expect 0 */
    rs[11] = (p32767 >= n32768);        /* expect 1 */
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
    rs[30] = (n256 == n1);              /* expect 0 */
    rs[31] = (n256 != n1);              /* expect 1 */
    rs[32] = (n256 < n1);               /* expect 1 */
    rs[33] = (n256 > n1);               /* expect 0 */
    rs[34] = (n256 <= n1);              /* expect 1 */
    rs[35] = (n256 >= n1);              /* expect 0 */
    rs[36] = (n1 == n256);              /* expect 0 */
    rs[37] = (n1 != n256);              /* expect 1 */
    rs[38] = (n1 < n256);               /* expect 0 */
    rs[39] = (n1 > n256);               /* expect 1 */
    rs[40] = (n1 <= n256);              /* expect 0 */
    rs[41] = (n1 >= n256);              /* expect 1 */
    rs[42] = (p255 == p256);            /* expect 0 */
    rs[43] = (p255 != p256);            /* expect 1 */
    rs[44] = (p255 < p256);             /* expect 1 */
    rs[45] = (p255 > p256);             /* expect 0 */
    rs[46] = (p255 <= p256);            /* expect 1 */
    rs[47] = (p255 >= p256);            /* expect 0 */
    rs[48] = (p256 == p255);            /* expect 0 */
    rs[49] = (p256 != p255);            /* expect 1 */
    rs[50] = (p256 < p255);             /* expect 0 */
    rs[51] = (p256 > p255);             /* expect 1 */
    rs[52] = (p256 <= p255);            /* expect 0 */
    rs[53] = (p256 >= p255);            /* expect 1 */
    rs[54] = (p1 == n1);                /* expect 0 */
    rs[55] = (p1 != n1);                /* expect 1 */
    rs[56] = (p1 < n1);                 /* expect 0 */
    rs[57] = (p1 > n1);                 /* expect 1 */
    rs[58] = (p1 <= n1);                /* expect 0 */
    rs[59] = (p1 >= n1);                /* expect 1 */
    rs[60] = (n32768 == n32768);        /* expect 1 */
    rs[61] = (n32768 != n32768);        /* expect 0 */
    rs[62] = (n32768 < n32768);         /* expect 0 */
    rs[63] = (n32768 > n32768);         /* expect 0 */
    rs[64] = (n32768 <= n32768);        /* expect 1 */
    rs[65] = (n32768 >= n32768);        /* expect 1 */
    rs[66] = (p1 == p256);              /* expect 0 */
    rs[67] = (p1 != p256);              /* expect 1 */
    rs[68] = (p1 < p256);               /* expect 1 */
    rs[69] = (p1 > p256);               /* expect 0 */
    rs[70] = (p1 <= p256);              /* expect 1 */
    rs[71] = (p1 >= p256);              /* expect 0 */
    rs[72] = (p256 == p1);              /* expect 0 */
    rs[73] = (p256 != p1);              /* expect 1 */
    rs[74] = (p256 < p1);               /* expect 0 */
    rs[75] = (p256 > p1);               /* expect 1 */
    rs[76] = (p256 <= p1);              /* expect 0 */
    rs[77] = (p256 >= p1);              /* expect 1 */

    m = 0;
    if (n32768 == p32767) m = m + 0x01;
    if (n32768 != p32767) m = m + 0x02;
    if (n32768 < p32767) m = m + 0x04;
    if (n32768 > p32767) m = m + 0x08;
    if (n32768 <= p32767) m = m + 0x10;
    if (n32768 >= p32767) m = m + 0x20;
    bs[0] = m;                          /* expect 0x16 */
    m = 0;
    if (p32767 == n32768) m = m + 0x01;
    if (p32767 != n32768) m = m + 0x02;
    if (p32767 < n32768) m = m + 0x04;
    if (p32767 > n32768) m = m + 0x08;
    if (p32767 <= n32768) m = m + 0x10;
    if (p32767 >= n32768) m = m + 0x20;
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
    if (n256 == n1) m = m + 0x01;
    if (n256 != n1) m = m + 0x02;
    if (n256 < n1) m = m + 0x04;
    if (n256 > n1) m = m + 0x08;
    if (n256 <= n1) m = m + 0x10;
    if (n256 >= n1) m = m + 0x20;
    bs[5] = m;                          /* expect 0x16 */
    m = 0;
    if (n1 == n256) m = m + 0x01;
    if (n1 != n256) m = m + 0x02;
    if (n1 < n256) m = m + 0x04;
    if (n1 > n256) m = m + 0x08;
    if (n1 <= n256) m = m + 0x10;
    if (n1 >= n256) m = m + 0x20;
    bs[6] = m;                          /* expect 0x2a */
    m = 0;
    if (p255 == p256) m = m + 0x01;
    if (p255 != p256) m = m + 0x02;
    if (p255 < p256) m = m + 0x04;
    if (p255 > p256) m = m + 0x08;
    if (p255 <= p256) m = m + 0x10;
    if (p255 >= p256) m = m + 0x20;
    bs[7] = m;                          /* expect 0x16 */
    m = 0;
    if (p256 == p255) m = m + 0x01;
    if (p256 != p255) m = m + 0x02;
    if (p256 < p255) m = m + 0x04;
    if (p256 > p255) m = m + 0x08;
    if (p256 <= p255) m = m + 0x10;
    if (p256 >= p255) m = m + 0x20;
    bs[8] = m;                          /* expect 0x2a */
    m = 0;
    if (p1 == n1) m = m + 0x01;
    if (p1 != n1) m = m + 0x02;
    if (p1 < n1) m = m + 0x04;
    if (p1 > n1) m = m + 0x08;
    if (p1 <= n1) m = m + 0x10;
    if (p1 >= n1) m = m + 0x20;
    bs[9] = m;                          /* expect 0x2a */
    m = 0;
    if (n32768 == n32768) m = m + 0x01;
    if (n32768 != n32768) m = m + 0x02;
    if (n32768 < n32768) m = m + 0x04;
    if (n32768 > n32768) m = m + 0x08;
    if (n32768 <= n32768) m = m + 0x10;
    if (n32768 >= n32768) m = m + 0x20;
    bs[10] = m;                         /* expect 0x31 */
    m = 0;
    if (p1 == p256) m = m + 0x01;
    if (p1 != p256) m = m + 0x02;
    if (p1 < p256) m = m + 0x04;
    if (p1 > p256) m = m + 0x08;
    if (p1 <= p256) m = m + 0x10;
    if (p1 >= p256) m = m + 0x20;
    bs[11] = m;                         /* expect 0x16 */
    m = 0;
    if (p256 == p1) m = m + 0x01;
    if (p256 != p1) m = m + 0x02;
    if (p256 < p1) m = m + 0x04;
    if (p256 > p1) m = m + 0x08;
    if (p256 <= p1) m = m + 0x10;
    if (p256 >= p1) m = m + 0x20;
    bs[12] = m;                         /* expect 0x2a */

    /* against constants */
    rc[0] = (n1 < 0);                   /* expect 1 */
    rc[1] = (p0 < 0);                   /* expect 0 */
    rc[2] = (n1 >= 0);                  /* expect 0 */
    rc[3] = (p0 >= 0);                  /* expect 1 */
    rc[4] = (n32768 < -256);            /* expect 1 */
    rc[5] = (n256 <= -256);             /* expect 1 */
    rc[6] = (p32767 > 32766);           /* expect 1 */
    rc[7] = (p256 > 255);               /* expect 1 */
    rc[8] = (n1 > -2);                  /* expect 1 */
    rc[9] = (p1 < 5);                   /* expect 1 */
    if (n1 < 5) rc[10] = 1; else rc[10] = 2;       /* expect rc[10] = 1 */
    if (p255 < 5) rc[11] = 1; else rc[11] = 2;     /* expect rc[11] = 2 */
    if (n32768 >= 0) rc[12] = 1; else rc[12] = 2;  /* expect rc[12] = 2 */
    if (p32767 >= 0) rc[13] = 1; else rc[13] = 2;  /* expect rc[13] = 1 */
    if (n256 > -257) rc[14] = 1; else rc[14] = 2;  /* expect rc[14] = 1 */
    if (p256 <= 255) rc[15] = 1; else rc[15] = 2;  /* expect rc[15] = 2 */
    if (n1 != 0) rc[16] = 1; else rc[16] = 2;      /* expect rc[16] = 1 */
    if (p0 > -1) rc[17] = 1; else rc[17] = 2;      /* expect rc[17] = 1 */
}
