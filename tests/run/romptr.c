/* A call returning a three-byte program-memory pointer, used inside an
   expression and as an argument. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
/* run-also: medium /Mm */

unsigned char r8[8] = { F4, F4 };

rom char letters[] = "QRSTUV";

rom char *pick(unsigned char i);
char deref(rom char *p);

rom char *pick(unsigned char i) { return letters + i; }
char deref(rom char *p) { return *p; }

void main(void)
{
    r8[0] = deref(pick(2));             /* expect 0x53 */
    r8[1] = *pick(4);                   /* expect 0x55 */
    r8[2] = deref(pick(0)) + 1;         /* expect 0x52 */
}
