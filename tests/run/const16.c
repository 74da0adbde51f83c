/* 16-bit operations with a constant operand. The constant's shape chooses
   the form: 1 (an increment), a low byte only, a high byte only, both
   bytes, bytes of 0 or 0xFF, and single bits set or clear. Constants
   subtracted are added negated. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[38] = { F16, F16, F4, 0xa5, 0xa5 };
int s16[11] = { F4, F4, 0xa5, 0xa5, 0xa5 };

unsigned a = 40000, z = 0, m = 65535, k255 = 255, k256 = 256, c = 0x5a3c;
int q = -300, y = -1, w = 0;

void main(void)
{
    r16[0] = a + 1;             /* expect 0x9c41 */
    r16[1] = m + 1;             /* expect 0x0000 */
    r16[2] = k255 + 1;          /* expect 0x0100 */
    r16[3] = a - 1;             /* expect 0x9c3f */
    r16[4] = z - 1;             /* expect 0xffff */
    r16[5] = k256 - 1;          /* expect 0x00ff */
    r16[6] = a + 5;             /* expect 0x9c45 */
    r16[7] = a + 255;           /* expect 0x9d3f */
    r16[8] = k255 + 255;        /* expect 0x01fe */
    r16[9] = a + 256;           /* expect 0x9d40 */
    r16[10] = a + 0x0105;        /* expect 0x9d45 */
    r16[11] = a + 30000;         /* expect 0x1170 */
    r16[12] = a - 0x0105;        /* expect 0x9b3b */
    r16[13] = a - 40001;         /* expect 0xffff */
    r16[14] = c & 0xff00;        /* expect 0x5a00 */
    r16[15] = c & 0x00ff;        /* expect 0x003c */
    r16[16] = c & 0xfeff;        /* expect 0x5a3c */
    r16[17] = c & 0xfffe;        /* expect 0x5a3c */
    r16[18] = c & 0x7f3c;        /* expect 0x5a3c */
    r16[19] = c & 0x1200;        /* expect 0x1200 */
    r16[20] = c | 0x0100;        /* expect 0x5b3c */
    r16[21] = c | 0x00ff;        /* expect 0x5aff */
    r16[22] = c | 0xff00;        /* expect 0xff3c */
    r16[23] = c | 0x1234;        /* expect 0x5a3c */
    r16[24] = c | 0x8001;        /* expect 0xda3d */
    r16[25] = c ^ 0x8000;        /* expect 0xda3c */
    r16[26] = c ^ 0x00ff;        /* expect 0x5ac3 */
    r16[27] = c ^ 0xffff;        /* expect 0xa5c3 */
    r16[28] = c ^ 0x1234;        /* expect 0x4808 */
    r16[29] = c ^ 0x0300;        /* expect 0x593c */
    r16[30] = ~c & 0x0ff0;       /* expect 0x05c0 */
    r16[31] = 0x1234;            /* expect 0x1234 */
    r16[32] = 0x00ff;            /* expect 0x00ff */
    r16[33] = 0xff00;            /* expect 0xff00 */
    r16[34] = 0xffff;            /* expect 0xffff */
    r16[35] = 256;               /* expect 0x0100 */
    r16[36] = 0x12ff;            /* expect 0x12ff */
    r16[37] = 0xff12;            /* expect 0xff12 */

    s16[0] = q + 1;             /* expect -299 */
    s16[1] = y + 1;             /* expect 0 */
    s16[2] = q - 1;             /* expect -301 */
    s16[3] = w - 1;             /* expect -1 */
    s16[4] = q + 300;           /* expect 0 */
    s16[5] = q - 1000;          /* expect -1300 */
    s16[6] = q + -5;            /* expect -305 */
    s16[7] = ~(q & 0x7fff);     /* expect -32469 */
    s16[8] = y & 0x00ff;        /* expect 255 */
    s16[9] = w | 0xff00;        /* expect -256 */
    s16[10] = q ^ 0x00ff;        /* expect -469 */
}
