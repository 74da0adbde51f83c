/* 8-bit shifts by constant counts 0 to 9 and by variable counts 0 to 9, in
   both directions, on unsigned char and signed char. A byte shifted by 8 or
   more is 0. The right shift is a logical one for signed char as well: the
   vacated bits are zeros, so a negative value does not keep its sign. The
   count is an unsigned char (c0 ... c9) or a signed char (sc3). */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
signed char s8[48] = { F16, F16, F16 };

unsigned char u = 0xb7, w = 0x81;
signed char s = -75, v = 0x4b;
unsigned char c0 = 0, c1 = 1, c2 = 2, c3 = 3, c4 = 4, c5 = 5, c6 = 6, c7 = 7, c8 = 8, c9 = 9;
signed char sc3 = 3;

void main(void)
{
    r8[0] = u << 0;           /* expect 0xb7 */
    r8[1] = u << 1;           /* expect 0x6e */
    r8[2] = u << 2;           /* expect 0xdc */
    r8[3] = u << 3;           /* expect 0xb8 */
    r8[4] = u << 4;           /* expect 0x70 */
    r8[5] = u << 5;           /* expect 0xe0 */
    r8[6] = u << 6;           /* expect 0xc0 */
    r8[7] = u << 7;           /* expect 0x80 */
    r8[8] = u << 8;           /* expect 0x00 */
    r8[9] = u << 9;           /* expect 0x00 */
    r8[10] = u >> 0;          /* expect 0xb7 */
    r8[11] = u >> 1;          /* expect 0x5b */
    r8[12] = u >> 2;          /* expect 0x2d */
    r8[13] = u >> 3;          /* expect 0x16 */
    r8[14] = u >> 4;          /* expect 0x0b */
    r8[15] = u >> 5;          /* expect 0x05 */
    r8[16] = u >> 6;          /* expect 0x02 */
    r8[17] = u >> 7;          /* expect 0x01 */
    r8[18] = u >> 8;          /* expect 0x00 */
    r8[19] = u >> 9;          /* expect 0x00 */
    r8[20] = u << c0;         /* expect 0xb7 */
    r8[21] = u << c1;         /* expect 0x6e */
    r8[22] = u << c2;         /* expect 0xdc */
    r8[23] = u << c3;         /* expect 0xb8 */
    r8[24] = u << c4;         /* expect 0x70 */
    r8[25] = u << c5;         /* expect 0xe0 */
    r8[26] = u << c6;         /* expect 0xc0 */
    r8[27] = u << c7;         /* expect 0x80 */
    r8[28] = u << c8;         /* expect 0x00 */
    r8[29] = u << c9;         /* expect 0x00 */
    r8[30] = u >> c0;         /* expect 0xb7 */
    r8[31] = u >> c1;         /* expect 0x5b */
    r8[32] = u >> c2;         /* expect 0x2d */
    r8[33] = u >> c3;         /* expect 0x16 */
    r8[34] = u >> c4;         /* expect 0x0b */
    r8[35] = u >> c5;         /* expect 0x05 */
    r8[36] = u >> c6;         /* expect 0x02 */
    r8[37] = u >> c7;         /* expect 0x01 */
    r8[38] = u >> c8;         /* expect 0x00 */
    r8[39] = u >> c9;         /* expect 0x00 */
    r8[40] = w >> sc3;        /* expect 0x10 */
    r8[41] = w << sc3;        /* expect 0x08 */
    r8[42] = (u + w) >> 2;    /* expect 0x0e */
    r8[43] = u >> (c1 + c2);  /* expect 0x16 */
    r8[44] = u << (c9 - c5);  /* expect 0x70 */
    r8[45] = 0xb7 >> 3;       /* expect 0x16 */
    r8[46] = 0xb7 << 5;       /* expect 0xe0 */
    r8[47] = (w << c1) >> c1; /* expect 0x01 */

    s8[0] = s << 0;           /* expect -75 */
    s8[1] = s << 1;           /* expect 106 */
    s8[2] = s << 2;           /* expect -44 */
    s8[3] = s << 3;           /* expect -88 */
    s8[4] = s << 4;           /* expect 80 */
    s8[5] = s << 5;           /* expect -96 */
    s8[6] = s << 6;           /* expect 64 */
    s8[7] = s << 7;           /* expect -128 */
    s8[8] = s << 8;           /* expect 0 */
    s8[9] = s << 9;           /* expect 0 */
    s8[10] = s >> 0;          /* expect -75 */
    s8[11] = s >> 1;          /* expect 90 */
    s8[12] = s >> 2;          /* expect 45 */
    s8[13] = s >> 3;          /* expect 22 */
    s8[14] = s >> 4;          /* expect 11 */
    s8[15] = s >> 5;          /* expect 5 */
    s8[16] = s >> 6;          /* expect 2 */
    s8[17] = s >> 7;          /* expect 1 */
    s8[18] = s >> 8;          /* expect 0 */
    s8[19] = s >> 9;          /* expect 0 */
    s8[20] = s << c0;         /* expect -75 */
    s8[21] = s << c1;         /* expect 106 */
    s8[22] = s << c2;         /* expect -44 */
    s8[23] = s << c3;         /* expect -88 */
    s8[24] = s << c4;         /* expect 80 */
    s8[25] = s << c5;         /* expect -96 */
    s8[26] = s << c6;         /* expect 64 */
    s8[27] = s << c7;         /* expect -128 */
    s8[28] = s << c8;         /* expect 0 */
    s8[29] = s << c9;         /* expect 0 */
    s8[30] = s >> c0;         /* expect -75 */
    s8[31] = s >> c1;         /* expect 90 */
    s8[32] = s >> c2;         /* expect 45 */
    s8[33] = s >> c3;         /* expect 22 */
    s8[34] = s >> c4;         /* expect 11 */
    s8[35] = s >> c5;         /* expect 5 */
    s8[36] = s >> c6;         /* expect 2 */
    s8[37] = s >> c7;         /* expect 1 */
    s8[38] = s >> c8;         /* expect 0 */
    s8[39] = s >> c9;         /* expect 0 */
    s8[40] = v << 1;          /* expect -106 */
    s8[41] = v >> c1;         /* expect 37 */
    s8[42] = s >> sc3;        /* expect 22 */
    s8[43] = (s - v) >> 1;    /* expect 53 */
    s8[44] = (signed char)-128 >> 7; /* expect 1 */
    s8[45] = (signed char)-2 >> 1; /* expect 127 */
    s8[46] = -s >> c2;        /* expect 18 */
    s8[47] = (s >> c1) << c1; /* expect -76 */
}
