/* Every comparison operator on unsigned char across the boundary values
   0, 1, 127, 128, 254 and 255, both as a stored 0/1 value and as the
   condition of an if; the operands keep their 8-bit type and compare
   unsigned. ru holds the stored values of == != < > <= >= for each pair in
   turn; bu holds one mask per pair with bit 0 for ==, bit 1 for !=, bit 2
   for <, bit 3 for >, bit 4 for <= and bit 5 for >=, set by the taken
   branches; rc the comparisons with constants. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char ru[54] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4, F4 };
unsigned char bu[9] = { F4, F4, F4 };
unsigned char rc[10] = { F4, F4, F4 };

unsigned char u0 = 0, u1 = 1, u127 = 127, u128 = 128, u254 = 254, u255 = 255;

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
    ru[12] = (u1 == u1);                /* expect 1 */
    ru[13] = (u1 != u1);                /* expect 0 */
    ru[14] = (u1 < u1);                 /* expect 0 */
    ru[15] = (u1 > u1);                 /* expect 0 */
    ru[16] = (u1 <= u1);                /* expect 1 */
    ru[17] = (u1 >= u1);                /* expect 1 */
    ru[18] = (u127 == u128);            /* expect 0 */
    ru[19] = (u127 != u128);            /* expect 1 */
    ru[20] = (u127 < u128);             /* expect 1 */
    ru[21] = (u127 > u128);             /* expect 0 */
    ru[22] = (u127 <= u128);            /* expect 1 */
    ru[23] = (u127 >= u128);            /* expect 0 */
    ru[24] = (u128 == u127);            /* expect 0 */
    ru[25] = (u128 != u127);            /* expect 1 */
    ru[26] = (u128 < u127);             /* expect 0 */
    ru[27] = (u128 > u127);             /* expect 1 */
    ru[28] = (u128 <= u127);            /* expect 0 */
    ru[29] = (u128 >= u127);            /* expect 1 */
    ru[30] = (u255 == u0);              /* expect 0 */
    ru[31] = (u255 != u0);              /* expect 1 */
    ru[32] = (u255 < u0);               /* expect 0 */
    ru[33] = (u255 > u0);               /* expect 1 */
    ru[34] = (u255 <= u0);              /* expect 0 */
    ru[35] = (u255 >= u0);              /* expect 1 */
    ru[36] = (u0 == u255);              /* expect 0 */
    ru[37] = (u0 != u255);              /* expect 1 */
    ru[38] = (u0 < u255);               /* expect 1 */
    ru[39] = (u0 > u255);               /* expect 0 */
    ru[40] = (u0 <= u255);              /* expect 1 */
    ru[41] = (u0 >= u255);              /* expect 0 */
    ru[42] = (u255 == u255);            /* expect 1 */
    ru[43] = (u255 != u255);            /* expect 0 */
    ru[44] = (u255 < u255);             /* expect 0 */
    ru[45] = (u255 > u255);             /* expect 0 */
    ru[46] = (u255 <= u255);            /* expect 1 */
    ru[47] = (u255 >= u255);            /* expect 1 */
    ru[48] = (u254 == u255);            /* expect 0 */
    ru[49] = (u254 != u255);            /* expect 1 */
    ru[50] = (u254 < u255);             /* expect 1 */
    ru[51] = (u254 > u255);             /* expect 0 */
    ru[52] = (u254 <= u255);            /* expect 1 */
    ru[53] = (u254 >= u255);            /* expect 0 */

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
    if (u1 == u1) m = m + 0x01;
    if (u1 != u1) m = m + 0x02;
    if (u1 < u1) m = m + 0x04;
    if (u1 > u1) m = m + 0x08;
    if (u1 <= u1) m = m + 0x10;
    if (u1 >= u1) m = m + 0x20;
    bu[2] = m;                          /* expect 0x31 */
    m = 0;
    if (u127 == u128) m = m + 0x01;
    if (u127 != u128) m = m + 0x02;
    if (u127 < u128) m = m + 0x04;
    if (u127 > u128) m = m + 0x08;
    if (u127 <= u128) m = m + 0x10;
    if (u127 >= u128) m = m + 0x20;
    bu[3] = m;                          /* expect 0x16 */
    m = 0;
    if (u128 == u127) m = m + 0x01;
    if (u128 != u127) m = m + 0x02;
    if (u128 < u127) m = m + 0x04;
    if (u128 > u127) m = m + 0x08;
    if (u128 <= u127) m = m + 0x10;
    if (u128 >= u127) m = m + 0x20;
    bu[4] = m;                          /* expect 0x2a */
    m = 0;
    if (u255 == u0) m = m + 0x01;
    if (u255 != u0) m = m + 0x02;
    if (u255 < u0) m = m + 0x04;
    if (u255 > u0) m = m + 0x08;
    if (u255 <= u0) m = m + 0x10;
    if (u255 >= u0) m = m + 0x20;
    bu[5] = m;                          /* expect 0x2a */
    m = 0;
    if (u0 == u255) m = m + 0x01;
    if (u0 != u255) m = m + 0x02;
    if (u0 < u255) m = m + 0x04;
    if (u0 > u255) m = m + 0x08;
    if (u0 <= u255) m = m + 0x10;
    if (u0 >= u255) m = m + 0x20;
    bu[6] = m;                          /* expect 0x16 */
    m = 0;
    if (u255 == u255) m = m + 0x01;
    if (u255 != u255) m = m + 0x02;
    if (u255 < u255) m = m + 0x04;
    if (u255 > u255) m = m + 0x08;
    if (u255 <= u255) m = m + 0x10;
    if (u255 >= u255) m = m + 0x20;
    bu[7] = m;                          /* expect 0x31 */
    m = 0;
    if (u254 == u255) m = m + 0x01;
    if (u254 != u255) m = m + 0x02;
    if (u254 < u255) m = m + 0x04;
    if (u254 > u255) m = m + 0x08;
    if (u254 <= u255) m = m + 0x10;
    if (u254 >= u255) m = m + 0x20;
    bu[8] = m;                          /* expect 0x16 */

    /* against constants */
    rc[0] = (u0 < 1);                   /* expect 1 */
    rc[1] = (u255 > 254);               /* expect 1 */
    rc[2] = (u127 >= 128);              /* expect 0 */
    rc[3] = (u128 <= 127);              /* expect 0 */
    rc[4] = (u1 == 1);                  /* expect 1 */
    rc[5] = (u0 != 0);                  /* expect 0 */
    if (u128 > 127) rc[6] = 1; else rc[6] = 2;     /* expect rc[6] = 1 */
    if (u255 < 255) rc[7] = 1; else rc[7] = 2;     /* expect rc[7] = 2 */
    if (u0 >= 0) rc[8] = 1; else rc[8] = 2;        /* expect rc[8] = 1 */
    if (u254 == 255) rc[9] = 1; else rc[9] = 2;    /* expect rc[9] = 2 */
}
