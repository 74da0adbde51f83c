/* Pointers to data memory: reads and writes through them, increments and
   decrements, arithmetic, indexing by constants and variables, comparisons
   and differences, members of structures through ->, on bytes, ints and
   structures. Plain pointers are near (one byte) in the small model and far
   (two bytes: address and bank) with far data; the far ones also run with
   /Op, which sets only the GPR bank from a pointer. */
/* run-also: compact_gpr /Mc /Op */
/* run-also: large_gpr_autolocals /Ml /Op /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
unsigned r16[24] = { F16, F4, F4 };

unsigned char bytes[8] = { 10, 20, 30, 40, 50, 60, 70, 80 };
int words[6] = { 1000, -2000, 3000, 0x1234, -1, 7 };
struct rec { unsigned char tag; int value; unsigned char flags[3]; };
struct rec recs[3] = { { 1, 100, { 1, 2, 3 } }, { 2, -2000, { 4, 5, 6 } }, { 3, 300, { 7, 8, 9 } } };

unsigned char *pb, *qb;
int *pw, *qw;
struct rec *pr;
unsigned char i, j;
unsigned k16;

void main(void)
{
    pb = bytes;
    r8[0] = *pb;                /* expect 10 */
    r8[1] = pb[3];              /* expect 40 */
    i = 5;
    r8[2] = pb[i];              /* expect 60 */
    r8[3] = *(pb + 2);          /* expect 30 */
    pb++;
    r8[4] = *pb;                /* expect 20 */
    ++pb;
    r8[5] = *pb;                /* expect 30 */
    r8[6] = *pb++;              /* expect 30 */
    r8[7] = *pb;                /* expect 40 */
    r8[8] = *--pb;              /* expect 30 */
    pb--;
    r8[9] = *pb;                /* expect 20 */
    pb = pb + 3;
    r8[10] = *pb;               /* expect 50 */
    pb -= 2;
    r8[11] = *pb;               /* expect 30 */
    qb = &bytes[6];
    r8[12] = qb - pb;           /* expect 4 */
    r8[13] = qb > pb;           /* expect 1 */
    r8[14] = qb == pb;          /* expect 0 */
    r8[15] = pb != qb;          /* expect 1 */
    *pb = 33;
    r8[16] = bytes[2];          /* expect 33 */
    pb[1] = 44;
    r8[17] = bytes[3];          /* expect 44 */
    *qb = *pb;
    r8[18] = bytes[6];          /* expect 33 */
    (*pb)++;
    r8[19] = bytes[2];          /* expect 34 */
    *pb += 5;
    r8[20] = bytes[2];          /* expect 39 */
    j = 2;
    pb[j] = 99;
    r8[21] = bytes[4];          /* expect 99 */
    *pb++ = 77;
    r8[22] = bytes[2];          /* expect 77 */
    r8[23] = *pb;               /* expect 44 */
    qb = pb + j;
    r8[24] = *qb;               /* expect 60 */

    pw = words;
    r16[0] = *pw;               /* expect 1000 */
    r16[1] = pw[3];             /* expect 0x1234 */
    r16[2] = pw[i];             /* expect 7 */
    pw++;
    r16[3] = *pw;               /* expect 0xf830 */
    r16[4] = *pw++;             /* expect 0xf830 */
    r16[5] = *pw;               /* expect 3000 */
    *pw = 0x5678;
    r16[6] = words[2];          /* expect 0x5678 */
    pw[1] = -3;
    r16[7] = words[3];          /* expect 0xfffd */
    qw = &words[5];
    r8[25] = qw - pw;           /* expect 3 */
    r8[26] = qw < pw;           /* expect 0 */
    r8[27] = pw <= qw;          /* expect 1 */
    (*pw)++;
    r16[8] = words[2];          /* expect 0x5679 */
    *pw += 0x100;
    r16[9] = words[2];          /* expect 0x5779 */
    pw[j] = words[0] + *pw;
    r16[10] = words[4];         /* expect 0x5b61 */
    qw = pw - 1;
    r16[11] = *qw;              /* expect 0xf830 */
    --pw;
    r8[28] = pw == qw;          /* expect 1 */
    *qw-- = 12;
    r16[12] = words[1];         /* expect 12 */
    r16[13] = *qw;              /* expect 1000 */
    *qw = words[3];
    r16[18] = words[0];         /* expect 0xfffd */

    pr = &recs[1];
    r8[29] = pr->tag;           /* expect 2 */
    r16[14] = pr->value;        /* expect 0xf830 */
    r8[30] = pr->flags[2];      /* expect 6 */
    pr->value = 1234;
    r16[15] = recs[1].value;    /* expect 1234 */
    pr->flags[0] = 0x44;
    r8[31] = recs[1].flags[0];  /* expect 0x44 */
    pr->flags[i - 4] = pr->tag + 10;
    r8[32] = recs[1].flags[1];  /* expect 12 */
    pr++;
    r8[33] = pr->tag;           /* expect 3 */
    r16[16] = pr->value;        /* expect 300 */
    pr -= 2;
    r8[34] = pr->flags[1];      /* expect 2 */
    pr->value += pr[2].value;
    r16[17] = recs[0].value;    /* expect 400 */
    r8[35] = &recs[2] - pr;     /* expect 2 */
    r8[36] = (pr + 1)->flags[2];  /* expect 6 */

    /* An integer made a pointer does not spill past the pointer. */
    qb = bytes;
    k16 = (unsigned)bytes;
    pb = (unsigned char *)(k16 + 2);
    r8[37] = *pb;               /* expect 77 */
    r8[38] = *qb;               /* expect 10 */
}
