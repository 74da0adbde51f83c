/* Program-memory data read in place and through pointers: rom bytes, ints,
   four-byte structures and three-byte pointers, members of a rom structure that start at
   odd bytes (their bytes lie across two words), rom arrays indexed by
   constants and by 8- and 16-bit variables, a 600-byte table (it crosses a
   256-word boundary) read at every kind of index and walked with a pointer
   across the boundary, and strings walked to their end. Byte objects are
   reached through 24-bit pointers (word address and half), everything else
   through 16-bit word pointers. */
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
unsigned r16[28] = { F16, F4, F4, F4 };

/* Table entry i is (7i + 101 (i / 256) + 3) mod 256: entries 256 or 512
   apart differ, so a wrong high byte of a word address shows. */
#define E(i) (((i) * 7 + ((i) >> 8) * 101 + 3) & 255)
#define X4(i) E(i), E((i) + 1), E((i) + 2), E((i) + 3)
#define X16(i) X4(i), X4((i) + 4), X4((i) + 8), X4((i) + 12)
#define X64(i) X16(i), X16((i) + 16), X16((i) + 32), X16((i) + 48)
#define X256(i) X64(i), X64((i) + 64), X64((i) + 128), X64((i) + 192)
rom unsigned char table[600] = { X256(0), X256(256), X64(512), X16(576), X4(592), X4(596) };

struct quad { unsigned char b0, b1; unsigned w; };
struct mixed { char c; int i; struct quad q; char d; int j; };
rom struct mixed rs = { 'x', 0x1234, { 0x4d, 0x3c, 0x1a2b }, 'y', -2 };
rom unsigned char one = 0x5e;
rom int word = 0x7a6b;
rom struct quad four = { 1, 2, 0x0304 };
struct pair { int a; int b; int c; };
rom struct pair pairs[2] = { { 10, 20, 30 }, { -40, 50, 60 } };
rom char letters[] = "quarn";
rom char hello[] = "hello, world";
rom int squares[8] = { 0, 1, 4, 9, 16, 25, 36, 49 };
rom int wide[300] = { X256(0), X16(256), X16(272), X4(288), X4(292), X4(296) };
rom char *rom pick = hello + 7;
struct tagged { char c; char name[7]; int w[3]; };
rom struct tagged tg = { 'x', "abcdef", { 11, 22, 33 } };

rom char *cp;
rom unsigned char *tp;
rom int *ip;
rom struct pair *sp;
struct quad qv;
unsigned k16;
unsigned char k8;
signed char s8;
int n;

void main(void)
{
    rom char *q;
    unsigned char count;

    r8[0] = one;                    /* expect 0x5e */
    r16[0] = word;                  /* expect 0x7a6b */
    qv = four;
    r16[19] = qv.w;                 /* expect 0x0304 */
    r8[44] = qv.b1;                 /* expect 2 */
    r8[1] = rs.c;                   /* expect 0x78 */
    r16[1] = rs.i;                  /* expect 0x1234 */
    qv = rs.q;
    r8[45] = qv.b0;                 /* expect 0x4d */
    r8[46] = qv.b1;                 /* expect 0x3c */
    r16[20] = qv.w;                 /* expect 0x1a2b */
    r8[2] = rs.d;                   /* expect 0x79 */
    r16[2] = rs.j;                  /* expect 0xfffe */
    r16[3] = rs.i + rs.j;           /* expect 0x1232 */

    r8[3] = letters[0];             /* expect 0x71 */
    r8[4] = letters[3];             /* expect 0x72 */
    r16[4] = squares[5];            /* expect 25 */
    r8[5] = table[0];               /* expect 0x03 */
    r8[6] = table[599];             /* expect 0x2e */
    r8[7] = table[300];             /* expect 0x9c */
    r16[5] = wide[299];             /* expect 0x0095 */

    k8 = 200;
    r8[8] = table[k8];              /* expect 0x7b */
    k16 = 555;
    r8[9] = table[k16];             /* expect 0xfa */
    k16 = 511;
    r8[10] = table[k16];            /* expect 0x61 */
    k16 = 512;
    r8[11] = table[k16];            /* expect 0xcd */
    r8[12] = table[k16 + 1];        /* expect 0xd4 */
    n = 598;
    r8[13] = table[n];              /* expect 0x27 */
    k8 = 3;
    r16[6] = squares[k8];           /* expect 9 */
    k16 = 290;
    r16[7] = wide[k16];             /* expect 0x0056 */
    k16 = 257;
    r16[8] = wide[k16];             /* expect 0x006f */

    cp = letters;
    r8[14] = *cp;                   /* expect 0x71 */
    r8[15] = cp[4];                 /* expect 0x6e */
    cp++;
    r8[16] = *cp;                   /* expect 0x75 */
    r8[17] = *cp++;                 /* expect 0x75 */
    r8[18] = *cp;                   /* expect 0x61 */
    cp = cp + 2;
    r8[19] = *cp;                   /* expect 0x6e */
    cp--;
    r8[20] = *cp;                   /* expect 0x72 */
    r8[21] = *--cp;                 /* expect 0x61 */
    r8[22] = cp - letters;          /* expect 2 */
    r8[23] = letters + 4 - cp;      /* expect 2 */
    k8 = 1;
    r8[24] = cp[k8];                /* expect 0x72 */
    cp = cp - k8;
    r8[25] = *cp;                   /* expect 0x75 */
    s8 = -1;
    r8[26] = cp[s8];                /* expect 0x71 */
    n = -1;
    r8[27] = *(cp + n);             /* expect 0x71 */
    r8[28] = *pick;                 /* expect 0x77 */
    r8[29] = pick[4];               /* expect 0x64 */

    tp = table + 250;
    k16 = 0;
    count = 0;
    while (count < 20) {
        k16 = k16 + *tp;
        tp++;
        count++;
    }
    r16[9] = k16;                   /* expect 0x0dac */
    r8[30] = *tp;                   /* expect 0xca */
    tp = table;
    k16 = 520;
    r8[31] = *(tp + k16);           /* expect 0x05 */
    tp = tp + k16;
    r8[32] = tp[-1];                /* expect 0xfe */
    r8[33] = tp - table == 520;     /* expect 1 */

    ip = squares;
    r16[10] = *ip;                  /* expect 0 */
    r16[11] = ip[6];                /* expect 36 */
    ip++;
    r16[12] = *ip;                  /* expect 1 */
    r16[13] = *ip++;                /* expect 1 */
    r16[14] = *ip;                  /* expect 4 */
    ip = ip + 3;
    r16[15] = *ip;                  /* expect 25 */
    ip--;
    r16[16] = *ip;                  /* expect 16 */
    k8 = 2;
    r16[17] = ip[k8];               /* expect 36 */
    r8[34] = ip - squares;          /* expect 4 */
    ip = wide + 280;
    r16[18] = ip[k8];               /* expect 0x001e */
    sp = pairs;
    r16[21] = sp->b;                /* expect 20 */
    sp++;
    r16[22] = sp->a;                /* expect 0xffd8 */
    r16[23] = sp[-1].a + sp->b;     /* expect 60 */

    q = hello;
    count = 0;
    while (*q) {
        count++;
        q++;
    }
    r8[37] = count;                 /* expect 12 */
    r8[38] = q[-1];                 /* expect 0x64 */
    r8[39] = q - hello;             /* expect 12 */
    q = hello;
    count = 0;
    while (*q++ != ',')
        count++;
    r8[40] = count;                 /* expect 5 */
    r8[41] = *q;                    /* expect 0x20 */
    r8[42] = q > hello;             /* expect 1 */
    r8[43] = q == hello + 6;        /* expect 1 */

    /* Arrays inside a rom structure: an index added to a member's offset. */
    k8 = 2;
    r8[47] = tg.name[k8];           /* expect 0x63 */
    k16 = 5;
    r8[35] = tg.name[k16];          /* expect 0x66 */
    q = tg.name + k16;
    r8[36] = q[-4];                 /* expect 0x62 */
    r16[24] = tg.w[k8];             /* expect 33 */
    ip = tg.w + k16 - 4;
    r16[25] = *ip;                  /* expect 22 */
}
