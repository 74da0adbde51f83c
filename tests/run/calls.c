/* Calls with 0 to 4 byte arguments, byte results and none, nested calls,
   and calls inside expressions and argument lists (calls16.c has the
   16-bit ones). Parameters are static copies by default (the first one
   travels in PRODL) and are pushed onto the software stack with /Ol-. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */

unsigned char r8[32] = { F16, F16 };

unsigned char g;

unsigned char answer(void);
void set(unsigned char v);
unsigned char add2(unsigned char a, unsigned char b);
unsigned char sub3(unsigned char a, unsigned char b, unsigned char c);
unsigned char pick4(unsigned char a, unsigned char b, unsigned char c, unsigned char d);
unsigned char second(unsigned char a, unsigned char b);
void bump(void);

unsigned char answer(void) { return 42; }
void set(unsigned char v) { g = v; }
unsigned char add2(unsigned char a, unsigned char b) { return a + b; }
unsigned char sub3(unsigned char a, unsigned char b, unsigned char c) { return a - b - c; }
unsigned char pick4(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    return (a & 0xc0) | (b & 0x30) | (c & 0x0c) | (d & 0x03);
}
unsigned char second(unsigned char a, unsigned char b) { return b; }
unsigned char count;
void bump(void) { count++; }

void main(void)
{
    unsigned char a = 1, y = 3, z = 5, x;

    r8[0] = answer();                   /* expect 42 */
    set(7);
    r8[1] = g;                          /* expect 7 */
    r8[2] = add2(100, 23);              /* expect 123 */
    r8[4] = sub3(50, 8, 2);             /* expect 40 */
    r8[5] = pick4(0xff, 0xff, 0x00, 0xff);  /* expect 0xf3 */
    r8[6] = pick4(0x40, 0x10, 0x04, 0x01);  /* expect 0x55 */
    r8[7] = second(1, 2);               /* expect 2 */
    x = add2(1, 2) + sub3(20, 3, 2);
    r8[9] = x;                          /* expect 18 */
    r8[10] = add2(add2(1, 2), add2(3, 4));  /* expect 10 */
    r8[11] = add2(sub3(a, 0, 0), y);    /* expect 4 */
    r8[12] = y * z + add2(a, a);        /* expect 17 */
    r8[13] = second(add2(y, z), add2(z, z));  /* expect 10 */
    r8[14] = add2(answer(), answer()) - answer();  /* expect 42 */
    bump();
    bump();
    bump();
    r8[15] = count;                     /* expect 3 */
    r8[16] = pick4(add2(0x80, 0x40), y << 4, z << 2, a);  /* expect 0xf5 */
    x = 0;
    x += add2(5, 6);
    x += add2(x, 1);
    r8[18] = x;                         /* expect 23 */
}
