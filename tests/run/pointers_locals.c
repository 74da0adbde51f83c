/* Data pointers to local arrays and structures (on the software stack with
   /Ol-), pointers to pointers, stores of values computed into temporaries,
   pointer offsets computed before the pointer, and a structure holding a
   program-memory pointer read through a data pointer. Pointers to locals
   are compared and subtracted; the locals' own ints are read and written
   through their addresses. */
/* run-also: medium /Mm */
/* run-also: compact_gpr_autolocals /Mc /Op /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[40] = { F16, F16, F4, F4 };
unsigned r16[18] = { F16, 0xa5, 0xa5 };

struct node { unsigned char kind; int weight; rom char *name; };
rom char names[] = "abcdefgh";
struct node nodes[2] = { { 5, 300, 0 }, { 6, -30, 0 } };

unsigned char g1 = 7, g2 = 9;
unsigned char *gp;
unsigned char **gpp;
int gw = 0x2222;
int *gwp;

void main(void)
{
    unsigned char buf[6];
    int vals[4];
    struct node n;
    struct node *np;
    unsigned char *p;
    int *w;
    int k;
    unsigned char x;
    unsigned char *pp0;
    rom char *s;

    buf[0] = 11; buf[1] = 12; buf[2] = 13; buf[3] = 14; buf[4] = 15; buf[5] = 16;
    vals[0] = 100; vals[1] = 200; vals[2] = 0x1234; vals[3] = -5;
    p = buf;
    r8[0] = *p;                 /* expect 11 */
    r8[1] = p[4];               /* expect 15 */
    p = p + 2;
    r8[2] = *p;                 /* expect 13 */
    x = 1;
    r8[3] = (p + 1)[x];         /* expect 15 */
    r8[4] = *(x + p);           /* expect 14 */
    *p = g1;
    r8[5] = buf[2];             /* expect 7 */
    r8[6] = *p = g2 + 1;        /* expect 10 */
    r8[7] = buf[2];             /* expect 10 */
    r8[8] = p - buf;            /* expect 2 */
    r8[9] = p > buf;            /* expect 1 */
    r8[10] = (p - 1)[0];        /* expect 12 */

    w = vals;
    r16[0] = w[2];              /* expect 0x1234 */
    w = w + 1;
    r16[1] = *w;                /* expect 200 */
    r16[2] = *w = vals[0] + 5;  /* expect 105 */
    r16[3] = vals[1];           /* expect 105 */
    *w = vals[3] * 3;
    r16[4] = vals[1];           /* expect 0xfff1 */
    k = 0x4321;
    w = &k;
    r16[5] = *w;                /* expect 0x4321 */
    *w = 0x0102;
    r16[6] = k;                 /* expect 0x0102 */
    r8[11] = &vals[3] - &vals[1];   /* expect 2 */

    n.kind = 9;
    n.weight = 1000;
    n.name = names + 3;
    np = &n;
    r8[12] = np->kind;          /* expect 9 */
    r16[7] = np->weight;        /* expect 1000 */
    np->weight = np->weight + 24;
    r16[8] = n.weight;          /* expect 1024 */
    r8[13] = *np->name;         /* expect 0x64 */
    r8[14] = np->name[2];       /* expect 0x66 */
    np = nodes;
    nodes[0].name = names;
    r8[15] = *np->name;         /* expect 0x61 */
    nodes[1].name = np->name + 7;
    r8[16] = *np[1].name;       /* expect 0x68 */
    r16[9] = np[1].weight;      /* expect 0xffe2 */

    gp = &g1;
    gpp = &gp;
    r8[17] = **gpp;             /* expect 7 */
    **gpp = 70;
    r8[18] = g1;                /* expect 70 */
    *gpp = &g2;
    r8[19] = *gp;               /* expect 9 */
    pp0 = *gpp;
    r8[20] = *pp0;              /* expect 9 */
    gwp = &gw;
    r16[10] = *gwp;             /* expect 0x2222 */
    *gwp = *gwp + *gwp;
    r16[11] = gw;               /* expect 0x4444 */

    /* Increments of the local pointers themselves. */
    p = buf;
    p++;
    r8[21] = *p;                /* expect 12 */
    r8[22] = *p++;              /* expect 12 */
    r8[23] = *p;                /* expect 10 */
    ++p;
    r8[24] = *p;                /* expect 14 */
    p--;
    --p;
    r8[25] = *p;                /* expect 12 */
    r8[26] = *p--;              /* expect 12 */
    r8[27] = *p;                /* expect 11 */
    p += 3;
    r8[28] = *p;                /* expect 14 */
    w = vals;
    w++;
    r16[12] = *w;               /* expect 0xfff1 */
    w += 2;
    r16[13] = *w;               /* expect 0xfffb */
    r16[14] = *w--;             /* expect 0xfffb */
    r16[15] = *w;               /* expect 0x1234 */
    s = names;
    s++;
    r8[29] = *s;                /* expect 0x62 */
    r8[30] = *s++;              /* expect 0x62 */
    r8[31] = *s;                /* expect 0x63 */
    s--;
    --s;
    r8[32] = *s;                /* expect 0x61 */
    ++s;
    r8[33] = *s--;              /* expect 0x62 */
    r8[34] = *s;                /* expect 0x61 */

    /* The new value of a pre-increment used at once. */
    p = buf;
    r8[35] = *++p;              /* expect 12 */
    r8[36] = *++p + *--p;       /* expect 22 */
    pp0 = p = p + 2;
    r8[37] = *pp0;              /* expect 14 */
    w = vals;
    r16[16] = *++w;             /* expect 0xfff1 */
    r16[17] = *--w;             /* expect 100 */
    r8[38] = *++s;              /* expect 0x62 */
    r8[39] = *--s + 1;          /* expect 0x62 */
}
