/* Calls through function pointers to functions whose parameters are
   static (the default): every argument after a first one of one or two
   bytes, and a first one of more, goes through the software stack to the
   function's pointer entry, which copies it into the function's own
   parameter copies. Pointers from assignments, from a table with initial
   values, returned by a function and passed as arguments; arguments that
   are themselves calls through pointers; direct calls of the same
   functions in between, which still store into the copies. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */

unsigned char r8[16] = { F16 };
unsigned int r16[7] = { F4, F4 };
rom char text[] = "ABCDEF";

unsigned char sub8(unsigned char a, unsigned char b);
unsigned int sub16(unsigned int a, unsigned int b);
unsigned int add16(unsigned int a, unsigned int b);
unsigned int mix3(unsigned char a, unsigned int b, unsigned char c);
unsigned char pick_rom(rom char *t, unsigned char k);
unsigned char lone_rom(rom char *t);
unsigned int (*chooser(unsigned char k))(unsigned int, unsigned int);
unsigned int use(unsigned int (*f)(unsigned int, unsigned int), unsigned int x, unsigned int y);

unsigned char sub8(unsigned char a, unsigned char b) { return a - b; }
unsigned int sub16(unsigned int a, unsigned int b) { return a - b; }
unsigned int add16(unsigned int a, unsigned int b) { return a + b; }
unsigned int mix3(unsigned char a, unsigned int b, unsigned char c) { return ((unsigned int)a << 8) + b - c; }
unsigned char pick_rom(rom char *t, unsigned char k) { return t[k]; }
unsigned char lone_rom(rom char *t) { return t[1]; }

unsigned char (*p8)(unsigned char, unsigned char);
unsigned int (*p16)(unsigned int, unsigned int);
unsigned int (*p3)(unsigned char, unsigned int, unsigned char);
unsigned char (*pr)(rom char *, unsigned char);
unsigned char (*pone)(rom char *);
unsigned int (*table[2])(unsigned int, unsigned int) = { sub16, add16 };

unsigned int (*chooser(unsigned char k))(unsigned int, unsigned int) { return table[k]; }
unsigned int use(unsigned int (*f)(unsigned int, unsigned int), unsigned int x, unsigned int y) { return f(x, y); }

void main(void)
{
    unsigned char i;
    unsigned int w;

    p8 = sub8;
    r8[0] = p8(50, 8);                /* expect 42 */
    r8[1] = p8(8, 50);                /* expect 214 */
    r8[2] = sub8(100, 1);             /* expect 99 */
    p16 = sub16;
    r16[0] = p16(0x1234, 0x0235);     /* expect 0x0fff */
    i = 1;
    r16[1] = table[i](0x1000, 0x0234);  /* expect 0x1234 */
    r16[2] = table[i - 1](0x1000, 1);   /* expect 0x0fff */
    r16[3] = chooser(0)(300, 45);     /* expect 255 */
    r16[4] = use(add16, 0x0101, 0x0202);  /* expect 0x0303 */
    w = 7;
    r16[5] = p16(p16(w, 2), table[1](w, 1));  /* expect 0xfffd */
    p3 = mix3;
    r16[6] = p3(2, 0x0150, i + 15);   /* expect 0x0340 */
    pr = pick_rom;
    r8[5] = pr(text + 1, 3);          /* expect 0x45 */
    pone = lone_rom;
    r8[6] = pone(text + 3);           /* expect 0x45 */
    r8[7] = pone(text) + pick_rom(text, 5);  /* expect 0x88 */
    r8[3] = (p16 == sub16) + (table[0] == sub16) + (table[1] == p16);  /* expect 2 */
    r8[4] = sub8(3, 1) + p8(3, 1);    /* expect 4 */
}
