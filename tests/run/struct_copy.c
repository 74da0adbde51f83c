/* Structure assignment of every size: five bytes (copied by direct moves),
   seven and twelve bytes (copied in a loop through FSR0 and FSR1), between
   globals, array elements at constant and computed indexes, members, locals
   (on the software stack with /Ol-) and objects reached through pointers;
   a chained assignment; three- and four-byte structures stored through
   pointers and four-byte ones read through them. The bytes around each
   copy stay as they were. */
/* run-also: medium /Mm */
/* run-also: compact_gpr /Mc /Op */
/* run-also: compact_gpr_autolocals /Mc /Op /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[28] = { F16, F4, F4, F4 };

struct s5 { unsigned char a, b, c, d, e; };
struct s7 { unsigned char v[7]; };
struct s12 { unsigned char v[12]; };
struct s3 { unsigned char a; int b; };
struct s4 { unsigned char a, b; int c; };
struct outer { unsigned char head; struct s5 in; unsigned char tail; };

struct s5 f5, g5, h5;
struct s5 row[3];
struct s7 f7, g7;
struct s12 f12;
struct outer o;
struct s3 f3;
struct s4 f4, g4;
struct s5 *p5;
struct s4 *p4;
struct s3 *p3;
unsigned char i;

void fill(unsigned char *p, unsigned char n, unsigned char first);
void fill(unsigned char *p, unsigned char n, unsigned char first)
{
    while (n) {
        *p = first;
        p++;
        first++;
        n--;
    }
}

void main(void)
{
    struct s12 l12;
    struct s5 l5;
    struct s4 l4, m4;

    fill((unsigned char *)&g5, 5, 10);
    f5 = g5;
    r8[0] = f5.a;                       /* expect 10 */
    r8[1] = f5.e;                       /* expect 14 */

    fill((unsigned char *)&g7, 7, 20);
    f7 = g7;
    r8[2] = f7.v[0];                    /* expect 20 */
    r8[3] = f7.v[6];                    /* expect 26 */

    fill((unsigned char *)row, 15, 0x40);
    row[1] = g5;
    r8[4] = row[0].e;                   /* expect 0x44 */
    r8[5] = row[1].a;                   /* expect 10 */
    r8[6] = row[1].e;                   /* expect 14 */
    r8[7] = row[2].a;                   /* expect 0x4a */
    i = 2;
    row[i] = f5;
    r8[8] = row[2].c;                   /* expect 12 */
    fill((unsigned char *)&h5, 5, 30);
    h5 = row[i - 2];
    r8[9] = h5.b;                       /* expect 0x41 */

    o.head = 1;
    o.tail = 2;
    o.in = g5;
    r8[10] = o.head;                    /* expect 1 */
    r8[11] = o.in.d;                    /* expect 13 */
    r8[12] = o.tail;                    /* expect 2 */

    fill((unsigned char *)&f12, 12, 100);
    l12 = f12;
    fill((unsigned char *)&f12, 12, 0);
    r8[13] = l12.v[0];                  /* expect 100 */
    r8[14] = l12.v[11];                 /* expect 111 */
    f12 = l12;
    r8[15] = f12.v[10];                 /* expect 110 */

    p5 = &row[0];
    *p5 = g5;
    r8[16] = row[0].b;                  /* expect 11 */
    fill((unsigned char *)&g5, 5, 50);
    l5 = *p5;
    r8[17] = l5.e;                      /* expect 14 */
    p5[2] = g5;
    r8[18] = row[2].a;                  /* expect 50 */
    r8[19] = row[1].a;                  /* expect 10 */
    p5 = &l5;
    p5->c = 77;
    h5 = *p5;
    r8[20] = h5.c;                      /* expect 77 */

    f5 = h5 = g5;
    r8[21] = f5.d;                      /* expect 53 */
    r8[22] = h5.b;                      /* expect 51 */

    fill((unsigned char *)&g4, 4, 60);
    p4 = &f4;
    *p4 = g4;
    r8[23] = f4.a;                      /* expect 60 */
    r8[24] = f4.c >> 8;                 /* expect 63 */
    p4 = &l4;
    *p4 = g4;
    m4 = *p4;
    r8[25] = m4.b;                      /* expect 61 */
    g4 = *p4;
    r8[26] = g4.a;                      /* expect 60 */

    p3 = &f3;
    f3.a = 1;
    f3.b = 0x1234;
    *p3 = f3;
    r8[27] = p3->b & 0xff;              /* expect 0x34 */
}
