/* 16-bit shifts of unsigned int by constant counts and by a count held in a
   variable, 0 to 17. A shift by 16 or more gives 0; >> is a logical shift,
   zeros come in from the left. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[58] = { F16, F16, F16, F4, F4, 0xa5, 0xa5 };

unsigned a = 0xb5c3;
unsigned char k;

void main(void)
{
    r16[0] = a << 0;             /* expect 0xb5c3 */
    r16[1] = a << 1;             /* expect 0x6b86 */
    r16[2] = a << 2;             /* expect 0xd70c */
    r16[3] = a << 3;             /* expect 0xae18 */
    r16[4] = a << 4;             /* expect 0x5c30 */
    r16[5] = a << 5;             /* expect 0xb860 */
    r16[6] = a << 6;             /* expect 0x70c0 */
    r16[7] = a << 7;             /* expect 0xe180 */
    r16[8] = a << 8;             /* expect 0xc300 */
    r16[9] = a << 9;             /* expect 0x8600 */
    r16[10] = a << 10;            /* expect 0x0c00 */
    r16[11] = a << 11;            /* expect 0x1800 */
    r16[12] = a << 12;            /* expect 0x3000 */
    r16[13] = a << 13;            /* expect 0x6000 */
    r16[14] = a << 14;            /* expect 0xc000 */
    r16[15] = a << 15;            /* expect 0x8000 */
    r16[16] = a << 16;            /* expect 0x0000 */
    r16[17] = a << 17;            /* expect 0x0000 */
    r16[18] = a >> 0;             /* expect 0xb5c3 */
    r16[19] = a >> 1;             /* expect 0x5ae1 */
    r16[20] = a >> 2;             /* expect 0x2d70 */
    r16[21] = a >> 3;             /* expect 0x16b8 */
    r16[22] = a >> 4;             /* expect 0x0b5c */
    r16[23] = a >> 5;             /* expect 0x05ae */
    r16[24] = a >> 6;             /* expect 0x02d7 */
    r16[25] = a >> 7;             /* expect 0x016b */
    r16[26] = a >> 8;             /* expect 0x00b5 */
    r16[27] = a >> 9;             /* expect 0x005a */
    r16[28] = a >> 10;            /* expect 0x002d */
    r16[29] = a >> 11;            /* expect 0x0016 */
    r16[30] = a >> 12;            /* expect 0x000b */
    r16[31] = a >> 13;            /* expect 0x0005 */
    r16[32] = a >> 14;            /* expect 0x0002 */
    r16[33] = a >> 15;            /* expect 0x0001 */
    r16[34] = a >> 16;            /* expect 0x0000 */
    r16[35] = a >> 17;            /* expect 0x0000 */
    k = 0;
    r16[36] = a << k;              /* expect 0xb5c3 */
    r16[37] = a >> k;              /* expect 0xb5c3 */
    k = 1;
    r16[38] = a << k;              /* expect 0x6b86 */
    r16[39] = a >> k;              /* expect 0x5ae1 */
    k = 2;
    r16[40] = a << k;              /* expect 0xd70c */
    r16[41] = a >> k;              /* expect 0x2d70 */
    k = 5;
    r16[42] = a << k;              /* expect 0xb860 */
    r16[43] = a >> k;              /* expect 0x05ae */
    k = 7;
    r16[44] = a << k;              /* expect 0xe180 */
    r16[45] = a >> k;              /* expect 0x016b */
    k = 8;
    r16[46] = a << k;              /* expect 0xc300 */
    r16[47] = a >> k;              /* expect 0x00b5 */
    k = 9;
    r16[48] = a << k;              /* expect 0x8600 */
    r16[49] = a >> k;              /* expect 0x005a */
    k = 12;
    r16[50] = a << k;              /* expect 0x3000 */
    r16[51] = a >> k;              /* expect 0x000b */
    k = 15;
    r16[52] = a << k;              /* expect 0x8000 */
    r16[53] = a >> k;              /* expect 0x0001 */
    k = 16;
    r16[54] = a << k;              /* expect 0x0000 */
    r16[55] = a >> k;              /* expect 0x0000 */
    k = 17;
    r16[56] = a << k;              /* expect 0x0000 */
    r16[57] = a >> k;              /* expect 0x0000 */
}
