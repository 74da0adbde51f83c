/* Members of rom structures reached through 16-bit (word) pointers: ints
   at even offsets are words; a byte member, or an array of bytes, is
   reached through a 24-bit byte pointer made from the word pointer, so
   bytes at odd offsets are read and written too, and the other half of
   their word keeps its value. */
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[16] = { F16 };
unsigned r16[4] = { F4 };

struct entry { char code; char label[3]; int value; };
rom struct entry entries[3] = { { 'A', "ab", 100 }, { 'B', "cd", 200 }, { 'C', "ef", 300 } };
struct tagged { char c; char name[7]; int w[3]; };
rom struct tagged tg = { 'x', "abcdef", { 11, 22, 33 } };

rom struct entry *ep;
rom struct tagged *tp;
unsigned char k8;

void main(void)
{
    rom char *q;

    ep = entries;
    r8[0] = ep->code;               /* expect 0x41 */
    r8[1] = ep->label[1];           /* expect 0x62 */
    ep++;
    r8[2] = ep->code;               /* expect 0x42 */
    r16[0] = ep->value;             /* expect 200 */
    k8 = 2;
    r8[3] = ep[1].label[k8 - 1];    /* expect 0x66 */
    q = ep->label;
    r8[4] = *++q;                   /* expect 0x64 */
    tp = &tg;
    r8[5] = tp->name[4];            /* expect 0x65 */
    r8[6] = (*tp).c;                /* expect 0x78 */
    r16[1] = tp->w[2];              /* expect 33 */

    ep->code = 'b';
    ep->label[0] = 'X';
    r8[7] = entries[1].code;        /* expect 0x62 */
    r8[8] = entries[1].label[0];    /* expect 0x58 */
    r8[9] = entries[1].label[1];    /* expect 0x64 */
    r16[2] = entries[1].value;      /* expect 200 */
    tp->name[k8] = tp->c;
    r8[10] = tg.name[2];            /* expect 0x78 */
    r8[11] = tg.name[1];            /* expect 0x62 */
    r8[12] = tg.name[3];            /* expect 0x64 */
}
