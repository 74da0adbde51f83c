/* Table writes to program memory: rom bytes and ints written in place, at
   constant and variable indexes, through 16- and 24-bit pointers, members
   of a rom structure that start at odd bytes, three-byte pointers kept in
   program memory, and entries of a 600-byte table past its 256th word.
   Each write must leave the other half of the word it touches as it was:
   the neighbouring bytes are read back too. */
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
unsigned r16[16] = { F16 };

struct mixed { char c; int i; rom char *p; rom char *p2; char e; };
rom struct mixed rs = { 'a', 0x1111, 0, 0, 'c' };
rom unsigned char bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
rom int words[4] = { 100, 200, 300, 400 };
rom unsigned char big[600];
rom int wbig[300];
rom char text[] = "table";
rom char *rom saved = 0;
rom char *rom saved2[2];
struct quad { unsigned char b0, b1; unsigned w; };
struct faraway { char pad[520]; rom char *p; struct quad q; };
rom struct faraway fs = { "", 0, { 1, 2, 0x0304 } };
struct quad qv;

rom unsigned char *bp;
rom int *wp;
unsigned char i8;
unsigned i16;

void main(void)
{
    rom char *q;

    bytes[2] = 0x33;
    r8[0] = bytes[1];               /* expect 2 */
    r8[1] = bytes[2];               /* expect 0x33 */
    r8[2] = bytes[3];               /* expect 4 */
    bytes[3] = bytes[0] + 0x40;
    r8[3] = bytes[3];               /* expect 0x41 */
    r8[4] = bytes[2];               /* expect 0x33 */
    i8 = 5;
    bytes[i8] = 0x66;
    r8[5] = bytes[5];               /* expect 0x66 */
    r8[6] = bytes[4];               /* expect 5 */
    r8[7] = bytes[6];               /* expect 7 */

    words[1] = 0x2222;
    r16[0] = words[1];              /* expect 0x2222 */
    r16[1] = words[0];              /* expect 100 */
    r16[2] = words[2];              /* expect 300 */
    i8 = 3;
    words[i8] = words[0] + 1;
    r16[3] = words[3];              /* expect 101 */

    rs.i = 0x4321;
    r16[4] = rs.i;                  /* expect 0x4321 */
    r8[8] = rs.c;                   /* expect 0x61 */
    rs.c = 'z';
    r8[9] = rs.c;                   /* expect 0x7a */
    r16[5] = rs.i;                  /* expect 0x4321 */
    rs.p = text + 1;
    r8[10] = *rs.p;                 /* expect 0x61 */
    r16[13] = rs.i;                 /* expect 0x4321 */
    rs.p2 = text + 3;
    r8[11] = *rs.p2;                /* expect 0x6c */
    r8[12] = rs.e;                  /* expect 0x63 */
    r8[13] = *rs.p;                 /* expect 0x61 */
    rs.p = rs.p + 3;
    r8[14] = *rs.p;                 /* expect 0x65 */
    r8[30] = rs.c;                  /* expect 0x7a */

    big[550] = 0x55;
    big[551] = 0x56;
    r8[15] = big[550];              /* expect 0x55 */
    r8[16] = big[551];              /* expect 0x56 */
    i16 = 513;
    big[i16] = 0x77;
    r8[17] = big[513];              /* expect 0x77 */
    r8[18] = big[512];              /* expect 0 */
    wbig[290] = 0x1234;
    i16 = 291;
    wbig[i16] = 0x5678;
    r16[6] = wbig[290];             /* expect 0x1234 */
    r16[7] = wbig[i16];             /* expect 0x5678 */
    r16[8] = wbig[289];             /* expect 0 */

    bp = bytes;
    *bp = 0x10;
    bp++;
    *bp = 0x20;
    r8[19] = bytes[0];              /* expect 0x10 */
    r8[20] = bytes[1];              /* expect 0x20 */
    r8[21] = bytes[2];              /* expect 0x33 */
    bp = big + 599;
    *bp = 0x99;
    r8[22] = big[599];              /* expect 0x99 */
    r8[23] = big[598];              /* expect 0 */
    r8[24] = *bp = 0x42;            /* expect 0x42 */
    r8[25] = big[599];              /* expect 0x42 */

    wp = words;
    *wp = 0x0a0b;
    wp[2] = 0x0c0d;
    r16[9] = words[0];              /* expect 0x0a0b */
    r16[10] = words[2];             /* expect 0x0c0d */
    r16[11] = words[1];             /* expect 0x2222 */
    wp = wbig + 299;
    *wp = -1;
    r16[12] = wbig[299];            /* expect 0xffff */

    saved = text + 2;
    r8[26] = *saved;                /* expect 0x62 */
    q = saved;
    r8[27] = q[1];                  /* expect 0x6c */
    saved2[1] = text + 4;
    saved2[0] = saved2[1];
    r8[28] = *saved2[0];            /* expect 0x65 */
    r8[29] = *saved2[1];            /* expect 0x65 */

    /* More than 256 words into an object the high byte of the word
       address differs from the object's own. */
    fs.p = text + 2;
    r8[31] = *fs.p;                 /* expect 0x62 */
    qv = fs.q;
    r8[32] = qv.b1;                 /* expect 2 */
    r16[14] = qv.w;                 /* expect 0x0304 */
    bp = big + 590;
    *bp = 0x5e;
    r8[33] = big[590];              /* expect 0x5e */
    r8[34] = *bp;                   /* expect 0x5e */
}
