/* Calls through function pointers: from a variable, from an array of
   pointers, with no argument, one argument (which travels in PRODL, or
   PRODL and PRODH, to a callee with static parameters) and a 16-bit
   result. A target whose address takes computing (an index multiplied)
   leaves the first argument in place; a function returns a pointer that is
   called at once; three arguments reach automatic parameters on the
   stack. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */

unsigned char r8[16] = { F16 };
unsigned int r16[4] = { F4, F4 };
unsigned int s16[4] = { F4, F4 };

unsigned char hits;

void hit(void);
unsigned char twice(unsigned char x);
unsigned char plus3(unsigned char x);
unsigned int spread(unsigned char x);
unsigned char apply(unsigned char (*f)(unsigned char), unsigned char v);
unsigned int swap16(unsigned int x);
unsigned int inc16(unsigned int x);
unsigned char (*pick(unsigned char k))(unsigned char);
unsigned char mix(auto unsigned char x, auto unsigned char y, auto unsigned char z);

void hit(void) { hits++; }
unsigned char twice(unsigned char x) { return x + x; }
unsigned char plus3(unsigned char x) { return x + 3; }
unsigned int spread(unsigned char x) { return x * 0x101; }

void (*action)(void);
unsigned char (*op)(unsigned char);
unsigned int (*op16)(unsigned char);
unsigned char (*ops[2])(unsigned char);

unsigned char apply(unsigned char (*f)(unsigned char), unsigned char v) { return f(v); }
unsigned int swap16(unsigned int x) { return (x << 8) | (x >> 8); }
unsigned int inc16(unsigned int x) { return x + 1; }
unsigned char (*pick(unsigned char k))(unsigned char) { return ops[k]; }
unsigned char mix(auto unsigned char x, auto unsigned char y, auto unsigned char z) { return x - y + (z << 2); }

unsigned int (*ops16[2])(unsigned int);
unsigned char (*op3)(auto unsigned char, auto unsigned char, auto unsigned char);

void main(void)
{
    unsigned char i;

    action = hit;
    action();
    action();
    r8[0] = hits;               /* expect 2 */
    op = twice;
    r8[1] = op(21);             /* expect 42 */
    op = plus3;
    r8[2] = op(4);              /* expect 7 */
    op16 = spread;
    r16[0] = op16(0x12);        /* expect 0x1212 */
    ops[0] = twice;
    ops[1] = plus3;
    i = 1;
    r8[3] = ops[i](10);         /* expect 13 */
    r8[4] = ops[0](ops[1](1));  /* expect 8 */
    r8[5] = apply(twice, 50);   /* expect 100 */
    r8[6] = op(1) + op(2);      /* expect 9 */
    r8[7] = ops[i - 1](ops[i](2));  /* expect 10 */
    ops16[0] = swap16;
    ops16[1] = inc16;
    s16[0] = ops16[i](0x1234);      /* expect 0x1235 */
    s16[1] = ops16[i - 1](0x1234);  /* expect 0x3412 */
    s16[2] = ops16[0](ops16[i](0x12ff));  /* expect 0x0013 */
    r8[8] = pick(1)(7);         /* expect 10 */
    r8[9] = pick(i - 1)(7) + 1; /* expect 15 */
    op3 = mix;
    r8[10] = op3(1, 2, 3);      /* expect 11 */
    r8[11] = op3(ops[i](1), i, ops[0](i));  /* expect 11 */
}
