/* Far pointers into GPR banks 1 and 2 (absolute sections): stores and
   reads through them select the pointer's bank, and the next access to a
   variable selects that variable's bank again; a pointer variable whose
   own range differs from that of what it points to (a data pointer to
   program memory) is reached in its own bank, and a byte read through it
   into another bank tests the pointer's half selector in the pointer's
   bank; an increment of a pointer at the last byte of a bank wraps its low
   byte and keeps its bank; pointers into different banks compare by bank
   first. Near data would not reach these banks, so only the far-data
   configurations run. */
/* run-only: compact large large_autolocals */
/* run-also: compact_gpr /Mc /Op */
/* run-also: large_gpr_autolocals /Ml /Op /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[16] = { F16 };
unsigned r16[8] = { F16 };

rom char text[] = "xyz";
rom char *n;
rom char **pn;
unsigned char *p, *q;
int *pw;

#pragma udata bank1 = 0x120
unsigned char b1[8];
int w1[4];
#pragma udata bank2 = 0x2f0
unsigned char pad2[15];
unsigned char last;
#pragma udata

void main(void)
{
    p = b1;
    *p = 1;
    p[3] = 4;
    n = text + 1;
    pn = &n;
    r8[0] = **pn;               /* expect 0x79 */
    r8[1] = *n;                 /* expect 0x79 */
    r8[2] = b1[3];              /* expect 4 */
    r8[3] = b1[0] + *p;         /* expect 2 */
    pw = w1;
    *pw = 0x1234;
    pw[3] = -1;
    r16[0] = w1[0] + 1;         /* expect 0x1235 */
    r16[1] = w1[3] - 1;         /* expect 0xfffe */
    r16[2] = *pw + pw[3];       /* expect 0x1233 */
    q = &last;
    *q = 0x77;
    r8[4] = last;               /* expect 0x77 */
    r8[5] = p < q;              /* expect 1 */
    r8[6] = q - p > 0;          /* expect 1 */
    q++;
    r16[3] = (unsigned)q;       /* expect 0x0200 */
    q = &pad2[2];
    *q = *p + b1[3];
    r8[7] = pad2[2];            /* expect 5 */
    r8[8] = *n;                 /* expect 0x79 */
    b1[5] = *n;
    r8[9] = b1[5];              /* expect 0x79 */
}
