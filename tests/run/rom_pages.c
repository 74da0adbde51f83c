/* Program-memory addresses across 256-word pages. The 600-byte table
   spans more than 256 words, so it holds a page boundary wherever the
   linker puts it, and entries 256 or 512 bytes apart differ: a word address
   whose high byte is wrong reads another entry. Byte steps through the
   whole table carry into the high byte of the word address and borrow
   back; a byte index is widened before it joins the address; a 16-bit
   index and a 16-bit word pointer walk the table too. */
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned r16[8] = { F4, F4 };

/* Entry i is (7i + 101 (i / 256) + 3) mod 256. */
#define E(i) (((i) * 7 + ((i) >> 8) * 101 + 3) & 255)
#define X4(i) E(i), E((i) + 1), E((i) + 2), E((i) + 3)
#define X16(i) X4(i), X4((i) + 4), X4((i) + 8), X4((i) + 12)
#define X64(i) X16(i), X16((i) + 16), X16((i) + 32), X16((i) + 48)
#define X256(i) X64(i), X64((i) + 64), X64((i) + 128), X64((i) + 192)
rom unsigned char table[600] = { X256(0), X256(256), X64(512), X16(576), X4(592), X4(596) };

rom unsigned char *tp;
rom unsigned *wp;
unsigned k16, sum;
unsigned char k8, count;

void main(void)
{
    tp = table;
    k8 = 37;
    sum = 0;
    count = 0;
    while (count < 16) {
        sum = sum + *tp;
        tp = tp + k8;
        count++;
    }
    r16[0] = sum;                   /* expect 0x05ef */
    while (count != 0) {
        tp = tp - k8;
        count--;
    }
    r16[1] = tp - table;            /* expect 0 */

    sum = 0;
    k8 = 0;
    do {
        sum = sum + table[k8] + (table + 256)[k8];
        k8 += 5;
    } while (k8 < 250);
    r16[2] = sum;                   /* expect 0x30dc */

    sum = 0;
    for (k16 = 0; k16 < 600; k16 += 14)
        sum = sum + table[k16] + table[k16 + 1];
    r16[3] = sum;                   /* expect 0x2b37 */

    sum = 0;
    wp = (rom unsigned *)table;
    for (k16 = 0; k16 < 300; k16 += 7) {
        sum = sum + (*wp & 255) + (*wp >> 8);
        wp = wp + 7;
    }
    r16[4] = sum;                   /* expect 0x2b37 */
}
