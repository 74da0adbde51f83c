/* && || and ! on 8- and 16-bit operands, as stored values and as
   conditions. The right operand of && runs only when the left one is
   true, that of || only when the left one is false: counters incremented
   in the right operand show whether it ran. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char r8[40] = { F4, F4, F4, F4, F4, F4, F4, F4, F4, F4 };

unsigned char one = 1, two = 2, zero = 0, ff = 255, cnt;
signed char neg = -1;
unsigned int w0 = 0, w256 = 256, w1 = 1;
int sneg = -300;

void main(void)
{
    /* stored values */
    r8[0] = (one && two);                       /* expect 1 */
    r8[1] = (one && zero);                      /* expect 0 */
    r8[2] = (zero && one);                      /* expect 0 */
    r8[3] = (zero || one);                      /* expect 1 */
    r8[4] = (zero || zero);                     /* expect 0 */
    r8[5] = (ff || zero);                       /* expect 1 */
    r8[6] = !zero;                              /* expect 1 */
    r8[7] = !ff;                                /* expect 0 */
    r8[8] = !neg;                               /* expect 0 */
    r8[9] = (one < two && two < ff);            /* expect 1 */
    r8[10] = (one > two || neg < 0);            /* expect 1 */
    r8[11] = (one > two || neg > 0);            /* expect 0 */
    r8[12] = !(one == 1);                       /* expect 0 */
    r8[13] = !(one != 1);                       /* expect 1 */
    r8[14] = (w256 && w1);                      /* expect 1 */
    r8[15] = (w0 || w256);                      /* expect 1 */
    r8[16] = (w0 || w0);                        /* expect 0 */
    r8[17] = (w256 > w1 && sneg < 0);           /* expect 1 */
    r8[18] = (sneg >= 0 || w0 != 0);            /* expect 0 */

    /* short circuit: the counter shows how often the right operand ran */
    cnt = 0;
    r8[19] = (zero && ++cnt);                   /* expect 0 */
    r8[20] = cnt;                               /* expect 0 */
    r8[21] = (one && ++cnt);                    /* expect 1 */
    r8[22] = cnt;                               /* expect 1 */
    r8[23] = (one || ++cnt);                    /* expect 1 */
    r8[24] = cnt;                               /* expect 1 */
    r8[25] = (zero || ++cnt);                   /* expect 1 */
    r8[26] = cnt;                               /* expect 2 */
    if (w0 && ++cnt) r8[27] = 1; else r8[27] = 2;       /* expect r8[27] = 2 */
    r8[28] = cnt;                               /* expect 2 */
    if (w256 || ++cnt) r8[29] = 1; else r8[29] = 2;     /* expect r8[29] = 1 */
    r8[30] = cnt;                               /* expect 2 */
    if (one < two && ++cnt == 3) r8[31] = 1; else r8[31] = 2; /* expect r8[31] = 1 */
    r8[32] = cnt;                               /* expect 3 */

    /* nested conditions */
    if ((one && zero) || (two && !zero)) r8[33] = 1; else r8[33] = 2;    /* expect r8[33] = 1 */
    if (!(one || zero) || (ff && !two)) r8[34] = 1; else r8[34] = 2;    /* expect r8[34] = 2 */
    if (one && (zero || (two && (w256 != 0)))) r8[35] = 1; else r8[35] = 2; /* expect r8[35] = 1 */
    if (!(w0 || !w1)) r8[36] = 1; else r8[36] = 2;      /* expect r8[36] = 1 */
    r8[37] = (one && two && ff && !zero);       /* expect 1 */
    r8[38] = (zero || zero || zero || neg);     /* expect 1 */
}
