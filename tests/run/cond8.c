/* The conditional operator on 8-bit values: the condition is a byte tested
   for being non-zero; each branch may be a constant, a variable or an
   expression, and only the chosen branch is evaluated. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5

unsigned char r8[8] = { F4, F4 };
signed char s8[4] = { F4 };

unsigned char f = 1, z = 0, a = 200, b = 100, c = 7, i = 10;
signed char n = -100, p = 5;

void main(void)
{
    r8[0] = f ? 1 : 2;          /* expect 0x01 */
    r8[1] = z ? 1 : 2;          /* expect 0x02 */
    r8[2] = a ? b + 1 : c - 1;  /* expect 0x65 */
    r8[3] = z ? b + 1 : c - 1;  /* expect 0x06 */
    r8[4] = (a - 200) ? a : b;  /* expect 0x64 */
    r8[5] = (a & 8) ? a + b : a - b; /* expect 0x2c */
    r8[6] = z ? i++ : i--;      /* expect 0x0a */
    r8[7] = i;                  /* expect 0x09 */
    s8[0] = f ? n : p;          /* expect -100 */
    s8[1] = z ? n : -p;         /* expect -5 */
    s8[2] = n ? n / p : p;      /* expect -20 */
}
