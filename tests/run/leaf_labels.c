/* One function reads the same storage as values of different sizes (the
   members of a union all start at its first byte, a structure's first
   member shares the structure's address), the same constants at different
   widths, and the same variables many times over: each read must take the
   code of its own size and kind. */
union word { unsigned char b; unsigned int w; unsigned char a[2]; };
struct pair { unsigned char lo; unsigned int hi; };
union word u;
struct pair p;
unsigned char r8[8] = { 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5 };
unsigned int r16[8] = { 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5 };

unsigned int mixed(unsigned char c, unsigned int w);

unsigned int mixed(unsigned char c, unsigned int w)
{
    unsigned int t;
    t = c;
    t = t + w;
    t = t + c;
    t = t + (w >> 8);
    return t + c + w;
}

void main(void)
{
    u.w = 0x5678;
    r8[0] = u.b;                     /* expect 0x78 */
    r16[0] = u.w;                    /* expect 0x5678 */
    r8[6] = u.a[1];                  /* expect 0x56 */
    r8[1] = u.b + 1;                 /* expect 0x79 */
    r16[1] = u.w + 1;                /* expect 0x5679 */
    r8[7] = u.a[0] + u.a[1];         /* expect 0xce */
    u.b = 0xff;
    r16[2] = u.w;                    /* expect 0x56ff */
    p.lo = 3;
    p.hi = 0x1234;
    r8[2] = p.lo;                    /* expect 3 */
    r16[3] = p.hi + p.lo;            /* expect 0x1237 */
    r8[3] = 200;
    r16[4] = 200;                    /* expect 200 */
    r8[4] = r8[3] + 200;             /* expect 144 */
    r16[5] = r16[4] + 200;           /* expect 400 */
    r16[6] = mixed(0x10, 0x0102);    /* expect 0x0235 */
    r16[7] = mixed(0xff, 0xff00);    /* expect 0x01fc */
    r8[5] = u.b;                     /* expect 0xff */
}
