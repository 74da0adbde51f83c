/* 16-bit shifts of signed int by constant counts and by a count held in a
   variable, 0 to 17. A shift by 16 or more gives 0; >> is a logical shift,
   zeros come in from the left for signed int too. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

int s16[58] = { F16, F16, F16, F4, F4, 0xa5, 0xa5 };

int q = -18749;
unsigned char k;

void main(void)
{
    s16[0] = q << 0;             /* expect -18749 */
    s16[1] = q << 1;             /* expect 28038 */
    s16[2] = q << 2;             /* expect -9460 */
    s16[3] = q << 3;             /* expect -18920 */
    s16[4] = q << 4;             /* expect 27696 */
    s16[5] = q << 5;             /* expect -10144 */
    s16[6] = q << 6;             /* expect -20288 */
    s16[7] = q << 7;             /* expect 24960 */
    s16[8] = q << 8;             /* expect -15616 */
    s16[9] = q << 9;             /* expect -31232 */
    s16[10] = q << 10;            /* expect 3072 */
    s16[11] = q << 11;            /* expect 6144 */
    s16[12] = q << 12;            /* expect 12288 */
    s16[13] = q << 13;            /* expect 24576 */
    s16[14] = q << 14;            /* expect -16384 */
    s16[15] = q << 15;            /* expect -32768 */
    s16[16] = q << 16;            /* expect 0 */
    s16[17] = q << 17;            /* expect 0 */
    s16[18] = q >> 0;             /* expect -18749 */
    s16[19] = q >> 1;             /* expect 23393 */
    s16[20] = q >> 2;             /* expect 11696 */
    s16[21] = q >> 3;             /* expect 5848 */
    s16[22] = q >> 4;             /* expect 2924 */
    s16[23] = q >> 5;             /* expect 1462 */
    s16[24] = q >> 6;             /* expect 731 */
    s16[25] = q >> 7;             /* expect 365 */
    s16[26] = q >> 8;             /* expect 182 */
    s16[27] = q >> 9;             /* expect 91 */
    s16[28] = q >> 10;            /* expect 45 */
    s16[29] = q >> 11;            /* expect 22 */
    s16[30] = q >> 12;            /* expect 11 */
    s16[31] = q >> 13;            /* expect 5 */
    s16[32] = q >> 14;            /* expect 2 */
    s16[33] = q >> 15;            /* expect 1 */
    s16[34] = q >> 16;            /* expect 0 */
    s16[35] = q >> 17;            /* expect 0 */
    k = 0;
    s16[36] = q << k;              /* expect -18749 */
    s16[37] = q >> k;              /* expect -18749 */
    k = 1;
    s16[38] = q << k;              /* expect 28038 */
    s16[39] = q >> k;              /* expect 23393 */
    k = 2;
    s16[40] = q << k;              /* expect -9460 */
    s16[41] = q >> k;              /* expect 11696 */
    k = 5;
    s16[42] = q << k;              /* expect -10144 */
    s16[43] = q >> k;              /* expect 1462 */
    k = 7;
    s16[44] = q << k;              /* expect 24960 */
    s16[45] = q >> k;              /* expect 365 */
    k = 8;
    s16[46] = q << k;              /* expect -15616 */
    s16[47] = q >> k;              /* expect 182 */
    k = 9;
    s16[48] = q << k;              /* expect -31232 */
    s16[49] = q >> k;              /* expect 91 */
    k = 12;
    s16[50] = q << k;              /* expect 12288 */
    s16[51] = q >> k;              /* expect 11 */
    k = 15;
    s16[52] = q << k;              /* expect -32768 */
    s16[53] = q >> k;              /* expect 1 */
    k = 16;
    s16[54] = q << k;              /* expect 0 */
    s16[55] = q >> k;              /* expect 0 */
    k = 17;
    s16[56] = q << k;              /* expect 0 */
    s16[57] = q >> k;              /* expect 0 */
}
