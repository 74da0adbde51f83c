/* Calls with 16-bit arguments and results: the first argument travels in
   PRODL/PRODH, the others in the parameters' copies, or on the software
   stack with /Ol-, where automatic variables are read while the arguments
   of a call are being pushed. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */

unsigned char r8[8] = { F4, F4 };
unsigned int r16[8] = { F4, F4, F4, F4 };

unsigned char g;
unsigned int gw;

void set_both(unsigned char v, unsigned int w);
unsigned int wide(unsigned int a);
unsigned int swap16(unsigned int a, unsigned char lo);
unsigned char low_of(unsigned int a, unsigned int b);
unsigned int sum3(unsigned int a, unsigned char b, unsigned int c);

void set_both(unsigned char v, unsigned int w) { g = v; gw = w; }
unsigned int wide(unsigned int a) { return a; }
unsigned int swap16(unsigned int a, unsigned char lo) { return (a << 8) | lo; }
unsigned char low_of(unsigned int a, unsigned int b) { return b; }
unsigned int sum3(unsigned int a, unsigned char b, unsigned int c) { return a + b + c; }

void main(void)
{
    unsigned int w = 0x1234, v = 0x0101;
    unsigned char x = 2, y = 3;

    set_both(9, 0x2345);
    r8[0] = g;                          /* expect 9 */
    r16[0] = gw;                        /* expect 0x2345 */
    r16[1] = wide(0x5aa5);              /* expect 0x5aa5 */
    r16[2] = swap16(w, 0x77);           /* expect 0x3477 */
    r8[1] = low_of(0x1111, 0x2299);     /* expect 0x99 */
    r8[2] = low_of(w, wide(w + 1));     /* expect 0x35 */
    r16[3] = sum3(w, x, v);             /* expect 0x1337 */
    r16[4] = sum3(v, y, w) + wide(v);   /* expect 0x1439 */
    r16[5] = wide(sum3(1, 2, 3)) + 10;  /* expect 16 */
}
