/* Results of 1 to 4 bytes, structures among them, used as statements, in
   assignments and inside expressions; three- and four-byte results survive
   the release of pushed arguments (/Ol-) and of the callee's frame. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */

unsigned char r8[32] = { F16, F16 };
unsigned int r16[4] = { F4, F4 };

struct pair { unsigned char lo, hi; };
struct triple { unsigned char a, b, c; };
struct quad { unsigned char a, b, c, d; };

unsigned char one(unsigned char x);
unsigned int two(unsigned char x);
struct pair mkpair(unsigned char x);
struct triple mktriple(unsigned char x, unsigned char y);
struct quad mkquad(unsigned char x);
struct quad framed(unsigned char a, unsigned char b, unsigned char c);
struct triple pass3(struct triple t, unsigned char k);
struct quad pass4(unsigned char k, struct quad q);

unsigned char one(unsigned char x) { return x + 1; }
unsigned int two(unsigned char x) { return 0x1200 | x; }

struct pair mkpair(unsigned char x)
{
    struct pair p;
    p.lo = x;
    p.hi = x + 1;
    return p;
}

struct triple mktriple(unsigned char x, unsigned char y)
{
    struct triple t;
    t.a = x;
    t.b = y;
    t.c = x + y;
    return t;
}

struct quad mkquad(unsigned char x)
{
    struct quad q;
    q.a = x;
    q.b = x + 1;
    q.c = x + 2;
    q.d = x + 3;
    return q;
}

/* Three arguments and locals: with /Ol- the arguments are pushed and the
   frame is released on the way out, both after the result is in place. */
struct quad framed(unsigned char a, unsigned char b, unsigned char c)
{
    unsigned char k;
    struct quad q;
    k = a + b + c;
    q.a = k;
    q.b = a;
    q.c = b;
    q.d = c;
    return q;
}

struct triple pass3(struct triple t, unsigned char k)
{
    t.a = t.a + k;
    t.c = t.c + k;
    return t;
}

struct quad pass4(unsigned char k, struct quad q)
{
    q.d = q.d + k;
    return q;
}

void main(void)
{
    struct pair p;
    struct triple t;
    struct quad q;

    r8[0] = one(4);                     /* expect 5 */
    r16[0] = two(0x34);                 /* expect 0x1234 */
    r8[1] = one(one(1)) + one(2);       /* expect 6 */
    p = mkpair(0x30);
    r8[2] = p.lo;                       /* expect 0x30 */
    r8[3] = p.hi;                       /* expect 0x31 */
    t = mktriple(5, 6);
    r8[4] = t.a;                        /* expect 5 */
    r8[5] = t.b;                        /* expect 6 */
    r8[6] = t.c;                        /* expect 11 */
    q = mkquad(0x10);
    r8[7] = q.a;                        /* expect 0x10 */
    r8[8] = q.d;                        /* expect 0x13 */
    r8[9] = mktriple(7, 8).c;           /* expect 15 */
    r8[10] = mkquad(0x20).c + mkpair(1).hi;  /* expect 0x24 */
    q = framed(1, 2, 3);
    r8[11] = q.a;                       /* expect 6 */
    r8[12] = q.b;                       /* expect 1 */
    r8[13] = q.c;                       /* expect 2 */
    r8[14] = q.d;                       /* expect 3 */
    r8[15] = framed(4, 5, 6).a + framed(1, 1, 1).d;  /* expect 16 */
    mkquad(1);
    mktriple(1, 2);
    t = pass3(mktriple(1, 2), 10);
    r8[16] = t.a;                       /* expect 11 */
    r8[17] = t.b;                       /* expect 2 */
    r8[18] = t.c;                       /* expect 13 */
    q = pass4(2, mkquad(0x40));
    r8[19] = q.a;                       /* expect 0x40 */
    r8[20] = q.d;                       /* expect 0x45 */
}
