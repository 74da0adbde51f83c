/* Structure assignment between GPR banks 0, 1 and 2 (absolute sections):
   five-byte structures copied by direct moves with a bank selection for
   each side, ten-byte ones by the loop that switches BSR between the two
   banks for every byte, and both through far pointers and to and from
   locals on the software stack. Near data would not reach these banks,
   so only the far-data configurations run. What lives in the default
   sections is declared before the absolute ones: an absolute section's
   bank stays the known bank of the objects declared after it. */
/* run-only: compact large large_autolocals */
/* run-also: compact_gpr /Mc /Op */
/* run-also: large_gpr_autolocals /Ml /Op /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[24] = { F16, F4, F4 };

struct s5 { unsigned char a, b, c, d, e; };
struct s10 { unsigned char v[10]; };

struct s5 z5;
struct s10 z10;
struct s5 *p5, *q5;
struct s10 *p10;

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

#pragma udata bank1 = 0x130
struct s5 b5;
struct s10 b10;
unsigned char guard1;
#pragma udata bank2 = 0x240
struct s5 c5;
struct s10 c10[2];
unsigned char guard2;
#pragma udata

void main(void)
{
    auto struct s10 l10;
    auto unsigned char k;

    guard1 = 0x11;
    guard2 = 0x22;
    fill((unsigned char *)&b5, 5, 1);
    c5 = b5;
    r8[0] = c5.a;                       /* expect 1 */
    r8[1] = c5.e;                       /* expect 5 */
    z5 = c5;
    r8[2] = z5.c;                       /* expect 3 */

    fill((unsigned char *)&b10, 10, 20);
    c10[1] = b10;
    r8[3] = c10[1].v[0];                /* expect 20 */
    r8[4] = c10[1].v[9];                /* expect 29 */
    r8[5] = guard2;                     /* expect 0x22 */
    z10 = c10[1];
    r8[6] = z10.v[5];                   /* expect 25 */

    fill((unsigned char *)&z10, 10, 40);
    p10 = &c10[0];
    *p10 = z10;
    r8[7] = c10[0].v[1];                /* expect 41 */
    r8[8] = c10[1].v[1];                /* expect 21 */
    l10 = *p10;
    r8[9] = l10.v[9];                   /* expect 49 */
    k = 1;
    c10[k] = l10;
    r8[10] = c10[1].v[8];               /* expect 48 */
    b10 = l10;
    r8[11] = b10.v[2];                  /* expect 42 */
    r8[12] = guard1;                    /* expect 0x11 */

    p5 = &b5;
    q5 = &c5;
    fill((unsigned char *)&c5, 5, 60);
    *p5 = *q5;
    r8[13] = b5.d;                      /* expect 63 */
    p5->a = 9;
    *q5 = *p5;
    r8[14] = c5.a;                      /* expect 9 */
    r8[15] = c5.e;                      /* expect 64 */
}
