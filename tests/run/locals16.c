/* The 16-bit operations on local variables of main: arithmetic, bitwise
   operations, shifts by constants and by a local count, multiplication,
   division and remainder, mixed 8- and 16-bit operands, compound
   assignments, increments and decrements, and expressions that need
   intermediate values, complement in place, and the steps of a pointer to
   program memory (counted in words: one int is one step). The locals are
   static by default and live on the software stack with /Ol-. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[42] = { F16, F16, F4, F4, 0xa5, 0xa5 };
int s16[14] = { F4, F4, F4, 0xa5, 0xa5 };

unsigned ga = 0x8421;
int gs = -1234;

void main(void)
{
    unsigned a = 40000, b = 300, x;
    int p = -300, q = 7, t;
    unsigned char n = 3, c = 200;
    signed char sc = -5;
    rom int *rp;

    x = ga;
    t = gs;
    r16[0] = a + b;             /* expect 0x9d6c */
    r16[1] = x - a;             /* expect 0xe7e1 */
    r16[2] = a & x;             /* expect 0x8400 */
    r16[3] = ~x;                /* expect 0x7bde */
    r16[4] = -a;                /* expect 0x63c0 */
    r16[5] = a + 1;             /* expect 0x9c41 */
    r16[6] = a - 0x0105;        /* expect 0x9b3b */
    r16[7] = x & 0x0ff0;        /* expect 0x0420 */
    r16[8] = x ^ 0xff00;        /* expect 0x7b21 */
    r16[9] = a << 2;            /* expect 0x7100 */
    r16[10] = a >> 3;            /* expect 0x1388 */
    r16[11] = x << n;            /* expect 0x2108 */
    r16[12] = x >> n;            /* expect 0x1084 */
    r16[13] = a * b;             /* expect 0x1b00 */
    r16[14] = a / b;             /* expect 0x0085 */
    r16[15] = a % b;             /* expect 0x0064 */
    r16[16] = a / 8;             /* expect 0x1388 */
    r16[17] = a + c;             /* expect 0x9d08 */
    r16[18] = x - sc;            /* expect 0x8426 */
    r16[19] = (a + b) * (x - n) ^ (b >> n);  /* expect 0x228d */

    s16[0] = p + t;             /* expect -1534 */
    s16[1] = p - t;             /* expect 934 */
    s16[2] = p * q;             /* expect -2100 */
    s16[3] = t / q;             /* expect -176 */
    s16[4] = t % q;             /* expect -2 */
    s16[5] = p / -8;            /* expect 37 */
    s16[6] = -p;                /* expect 300 */
    s16[7] = p + sc;            /* expect -305 */
    s16[8] = sc;                /* expect -5 */
    s16[9] = p * -1;            /* expect 300 */
    x = a;
    x += b;
    r16[20] = x;                 /* expect 0x9d6c */
    x -= 0x1000;
    r16[21] = x;                 /* expect 0x8d6c */
    x *= n;
    r16[22] = x;                 /* expect 0xa844 */
    x /= q;
    r16[23] = x;                 /* expect 0x1809 */
    x ^= b;
    r16[24] = x;                 /* expect 0x1925 */
    x <<= 1;
    r16[25] = x;                 /* expect 0x324a */
    x >>= n;
    r16[26] = x;                 /* expect 0x0649 */
    r16[27] = x++;               /* expect 0x0649 */
    r16[28] = ++x;               /* expect 0x064b */
    r16[29] = x--;               /* expect 0x064b */
    r16[30] = --x;               /* expect 0x0649 */
    x++;
    x--;
    x--;
    r16[31] = x;                 /* expect 0x0648 */
    t = p;
    t += q;
    s16[10] = t;                 /* expect -293 */
    t -= 1;
    s16[11] = t;                 /* expect -294 */
    t++;
    ++t;
    s16[12] = t;                 /* expect -292 */
    t = -32768;
    t--;
    s16[13] = t;                 /* expect 32767 */
    x = 0x1234;
    x = ~x;
    r16[32] = x;                 /* expect 0xedcb */
    r16[33] = x = ~x;            /* expect 0x1234 */
    rp = (rom int *)0x1234;
    rp++;
    r16[34] = (unsigned)rp;      /* expect 0x1235 */
    rp = rp + 3;
    r16[35] = (unsigned)rp;      /* expect 0x1238 */
    r16[36] = (unsigned)rp--;    /* expect 0x1238 */
    r16[37] = (unsigned)rp;      /* expect 0x1237 */
    --rp;
    r16[38] = (unsigned)rp;      /* expect 0x1236 */
    rp = rp + 0x00ff;
    r16[39] = (unsigned)rp;      /* expect 0x1335 */
    r16[40] = (unsigned)(rp = rp + 1);   /* expect 0x1336 */
    r16[41] = (unsigned)++rp;    /* expect 0x1337 */
}
