/* Every comparison operator on unsigned int across the boundary values
   0, 1, 127, 128, 255, 256, 32767, 32768 and 65535, both as a stored 0/1
   value and as the condition of an if. The pairs make the high bytes
   decide, or tie the high bytes and let the low bytes decide, in both
   directions (255/256, 1/256, 32767/32768 ...). ru holds the stored values
   of == != < > <= >= for each pair in turn; bu holds one mask per pair
   with bit 0 for ==, bit 1 for !=, bit 2 for <, bit 3 for >, bit 4 for <=
   and bit 5 for >=, set by the taken branches; rc the comparisons with
   constants. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char ru[78] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4 };
unsigned char bu[13] = { F4, F4, F4, F4 };
unsigned char rc[15] = { F4, F4, F4, F4 };

unsigned int u0 = 0, u1 = 1, u127 = 127, u128 = 128, u255 = 255, u256 = 256, u32767 = 32767, u32768 = 32768, u65535 = 65535;

void main(void)
{
    unsigned char m;

    ru[0] = (u0 == u1);                 /* expect 0 */
    ru[1] = (u0 != u1);                 /* expect 1 */
    ru[2] = (u0 < u1);                  /* expect 1 */
    ru[3] = (u0 > u1);                  /* expect 0 */
    ru[4] = (u0 <= u1);                 /* expect 1 */
    ru[5] = (u0 >= u1);                 /* expect 0 */
    ru[6] = (u1 == u0);                 /* expect 0 */
    ru[7] = (u1 != u0);                 /* expect 1 */
    ru[8] = (u1 < u0);                  /* expect 0 */
    ru[9] = (u1 > u0);                  /* expect 1 */
    ru[10] = (u1 <= u0);                /* expect 0 */
    ru[11] = (u1 >= u0);                /* expect 1 */
    ru[12] = (u255 == u256);            /* expect 0 */
    ru[13] = (u255 != u256);            /* expect 1 */
    ru[14] = (u255 < u256);             /* expect 1 */
    ru[15] = (u255 > u256);             /* expect 0 */
    ru[16] = (u255 <= u256);            /* expect 1 */
    ru[17] = (u255 >= u256);            /* expect 0 */
    ru[18] = (u256 == u255);            /* expect 0 */
    ru[19] = (u256 != u255);            /* expect 1 */
    ru[20] = (u256 < u255);             /* expect 0 */
    ru[21] = (u256 > u255);             /* expect 1 */
    ru[22] = (u256 <= u255);            /* expect 0 */
    ru[23] = (u256 >= u255);            /* expect 1 */
    ru[24] = (u256 == u256);            /* expect 1 */
    ru[25] = (u256 != u256);            /* expect 0 */
    ru[26] = (u256 < u256);             /* expect 0 */
    ru[27] = (u256 > u256);             /* expect 0 */
    ru[28] = (u256 <= u256);            /* expect 1 */
    ru[29] = (u256 >= u256);            /* expect 1 */
    ru[30] = (u127 == u128);            /* expect 0 */
    ru[31] = (u127 != u128);            /* expect 1 */
    ru[32] = (u127 < u128);             /* expect 1 */
    ru[33] = (u127 > u128);             /* expect 0 */
    ru[34] = (u127 <= u128);            /* expect 1 */
    ru[35] = (u127 >= u128);            /* expect 0 */
    ru[36] = (u32767 == u32768);        /* expect 0 */
    ru[37] = (u32767 != u32768);        /* expect 1 */
    ru[38] = (u32767 < u32768);         /* expect 1 */
    ru[39] = (u32767 > u32768);         /* expect 0 */
    ru[40] = (u32767 <= u32768);        /* expect 1 */
    ru[41] = (u32767 >= u32768);        /* expect 0 */
    ru[42] = (u32768 == u32767);        /* expect 0 */
    ru[43] = (u32768 != u32767);        /* expect 1 */
    ru[44] = (u32768 < u32767);         /* expect 0 */
    ru[45] = (u32768 > u32767);         /* expect 1 */
    ru[46] = (u32768 <= u32767);        /* expect 0 */
    ru[47] = (u32768 >= u32767);        /* expect 1 */
    ru[48] = (u0 == u65535);            /* expect 0 */
    ru[49] = (u0 != u65535);            /* expect 1 */
    ru[50] = (u0 < u65535);             /* expect 1 */
    ru[51] = (u0 > u65535);             /* expect 0 */
    ru[52] = (u0 <= u65535);            /* expect 1 */
    ru[53] = (u0 >= u65535);            /* expect 0 */
    ru[54] = (u65535 == u0);            /* expect 0 */
    ru[55] = (u65535 != u0);            /* expect 1 */
    ru[56] = (u65535 < u0);             /* expect 0 */
    ru[57] = (u65535 > u0);             /* expect 1 */
    ru[58] = (u65535 <= u0);            /* expect 0 */
    ru[59] = (u65535 >= u0);            /* expect 1 */
    ru[60] = (u65535 == u65535);        /* expect 1 */
    ru[61] = (u65535 != u65535);        /* expect 0 */
    ru[62] = (u65535 < u65535);         /* expect 0 */
    ru[63] = (u65535 > u65535);         /* expect 0 */
    ru[64] = (u65535 <= u65535);        /* expect 1 */
    ru[65] = (u65535 >= u65535);        /* expect 1 */
    ru[66] = (u1 == u256);              /* expect 0 */
    ru[67] = (u1 != u256);              /* expect 1 */
    ru[68] = (u1 < u256);               /* expect 1 */
    ru[69] = (u1 > u256);               /* expect 0 */
    ru[70] = (u1 <= u256);              /* expect 1 */
    ru[71] = (u1 >= u256);              /* expect 0 */
    ru[72] = (u256 == u1);              /* expect 0 */
    ru[73] = (u256 != u1);              /* expect 1 */
    ru[74] = (u256 < u1);               /* expect 0 */
    ru[75] = (u256 > u1);               /* expect 1 */
    ru[76] = (u256 <= u1);              /* expect 0 */
    ru[77] = (u256 >= u1);              /* expect 1 */

    m = 0;
    if (u0 == u1) m = m + 0x01;
    if (u0 != u1) m = m + 0x02;
    if (u0 < u1) m = m + 0x04;
    if (u0 > u1) m = m + 0x08;
    if (u0 <= u1) m = m + 0x10;
    if (u0 >= u1) m = m + 0x20;
    bu[0] = m;                          /* expect 0x16 */
    m = 0;
    if (u1 == u0) m = m + 0x01;
    if (u1 != u0) m = m + 0x02;
    if (u1 < u0) m = m + 0x04;
    if (u1 > u0) m = m + 0x08;
    if (u1 <= u0) m = m + 0x10;
    if (u1 >= u0) m = m + 0x20;
    bu[1] = m;                          /* expect 0x2a */
    m = 0;
    if (u255 == u256) m = m + 0x01;
    if (u255 != u256) m = m + 0x02;
    if (u255 < u256) m = m + 0x04;
    if (u255 > u256) m = m + 0x08;
    if (u255 <= u256) m = m + 0x10;
    if (u255 >= u256) m = m + 0x20;
    bu[2] = m;                          /* expect 0x16 */
    m = 0;
    if (u256 == u255) m = m + 0x01;
    if (u256 != u255) m = m + 0x02;
    if (u256 < u255) m = m + 0x04;
    if (u256 > u255) m = m + 0x08;
    if (u256 <= u255) m = m + 0x10;
    if (u256 >= u255) m = m + 0x20;
    bu[3] = m;                          /* expect 0x2a */
    m = 0;
    if (u256 == u256) m = m + 0x01;
    if (u256 != u256) m = m + 0x02;
    if (u256 < u256) m = m + 0x04;
    if (u256 > u256) m = m + 0x08;
    if (u256 <= u256) m = m + 0x10;
    if (u256 >= u256) m = m + 0x20;
    bu[4] = m;                          /* expect 0x31 */
    m = 0;
    if (u127 == u128) m = m + 0x01;
    if (u127 != u128) m = m + 0x02;
    if (u127 < u128) m = m + 0x04;
    if (u127 > u128) m = m + 0x08;
    if (u127 <= u128) m = m + 0x10;
    if (u127 >= u128) m = m + 0x20;
    bu[5] = m;                          /* expect 0x16 */
    m = 0;
    if (u32767 == u32768) m = m + 0x01;
    if (u32767 != u32768) m = m + 0x02;
    if (u32767 < u32768) m = m + 0x04;
    if (u32767 > u32768) m = m + 0x08;
    if (u32767 <= u32768) m = m + 0x10;
    if (u32767 >= u32768) m = m + 0x20;
    bu[6] = m;                          /* expect 0x16 */
    m = 0;
    if (u32768 == u32767) m = m + 0x01;
    if (u32768 != u32767) m = m + 0x02;
    if (u32768 < u32767) m = m + 0x04;
    if (u32768 > u32767) m = m + 0x08;
    if (u32768 <= u32767) m = m + 0x10;
    if (u32768 >= u32767) m = m + 0x20;
    bu[7] = m;                          /* expect 0x2a */
    m = 0;
    if (u0 == u65535) m = m + 0x01;
    if (u0 != u65535) m = m + 0x02;
    if (u0 < u65535) m = m + 0x04;
    if (u0 > u65535) m = m + 0x08;
    if (u0 <= u65535) m = m + 0x10;
    if (u0 >= u65535) m = m + 0x20;
    bu[8] = m;                          /* expect 0x16 */
    m = 0;
    if (u65535 == u0) m = m + 0x01;
    if (u65535 != u0) m = m + 0x02;
    if (u65535 < u0) m = m + 0x04;
    if (u65535 > u0) m = m + 0x08;
    if (u65535 <= u0) m = m + 0x10;
    if (u65535 >= u0) m = m + 0x20;
    bu[9] = m;                          /* expect 0x2a */
    m = 0;
    if (u65535 == u65535) m = m + 0x01;
    if (u65535 != u65535) m = m + 0x02;
    if (u65535 < u65535) m = m + 0x04;
    if (u65535 > u65535) m = m + 0x08;
    if (u65535 <= u65535) m = m + 0x10;
    if (u65535 >= u65535) m = m + 0x20;
    bu[10] = m;                         /* expect 0x31 */
    m = 0;
    if (u1 == u256) m = m + 0x01;
    if (u1 != u256) m = m + 0x02;
    if (u1 < u256) m = m + 0x04;
    if (u1 > u256) m = m + 0x08;
    if (u1 <= u256) m = m + 0x10;
    if (u1 >= u256) m = m + 0x20;
    bu[11] = m;                         /* expect 0x16 */
    m = 0;
    if (u256 == u1) m = m + 0x01;
    if (u256 != u1) m = m + 0x02;
    if (u256 < u1) m = m + 0x04;
    if (u256 > u1) m = m + 0x08;
    if (u256 <= u1) m = m + 0x10;
    if (u256 >= u1) m = m + 0x20;
    bu[12] = m;                         /* expect 0x2a */

    /* against constants */
    rc[0] = (u0 < 5);                   /* expect 1 */
    rc[1] = (u255 < 256);               /* expect 1 */
    rc[2] = (u256 >= 256);              /* expect 1 */
    rc[3] = (u65535 > 65534);           /* expect 1 */
    rc[4] = (u32768 >= 32768);          /* expect 1 */
    rc[5] = (u32767 > 32767);           /* expect 0 */
    rc[6] = (u128 <= 127);              /* expect 0 */
    rc[7] = (u0 != 0);                  /* expect 0 */
    rc[8] = (u256 != 0);                /* expect 1 */
    if (u1 < 5) rc[9] = 1; else rc[9] = 2;         /* expect rc[9] = 1 */
    if (u256 < 5) rc[10] = 1; else rc[10] = 2;     /* expect rc[10] = 2 */
    if (u255 > 255) rc[11] = 1; else rc[11] = 2;   /* expect rc[11] = 2 */
    if (u65535 <= 65535) rc[12] = 1; else rc[12] = 2; /* expect rc[12] = 1 */
    if (u32767 < 32768) rc[13] = 1; else rc[13] = 2; /* expect rc[13] = 1 */
    if (u0 > 0) rc[14] = 1; else rc[14] = 2;       /* expect rc[14] = 2 */
}
