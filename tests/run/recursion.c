/* Recursion with automatic parameters and locals: each activation keeps
   its own values on the software stack while deeper calls run, including
   the result of the first call of fib(n - 1) + fib(n - 2), and locals read
   while the arguments of the next call are being pushed. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-only: autolocals large_autolocals */
/* run-also: medium_autolocals /Mm /Ol- */

unsigned char r8[16] = { F16 };
unsigned int r16[4] = { F4, F4 };

unsigned char fib(unsigned char n);
unsigned char fact(unsigned char n);
unsigned int fact16(unsigned char n);
unsigned char sum_down(unsigned char n);
unsigned char pair(unsigned char a, unsigned char b);
unsigned char pass_locals(unsigned char p, unsigned char q);

unsigned char fib(unsigned char n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

unsigned char fact(unsigned char n)
{
    if (n <= 1)
        return 1;
    return n * fact(n - 1);
}

unsigned int fact16(unsigned char n)
{
    unsigned int below;
    if (n <= 1)
        return 1;
    below = fact16(n - 1);
    return below * n;
}

unsigned char sum_down(unsigned char n)
{
    unsigned char here;
    if (n == 0)
        return 0;
    here = n;
    return sum_down(n - 1) + here;
}

unsigned char pair(unsigned char a, unsigned char b)
{
    return a * 16 + b;
}

unsigned char pass_locals(unsigned char p, unsigned char q)
{
    unsigned char x, y;
    x = p + 1;
    y = q + 2;
    return pair(x, y);
}

void main(void)
{
    r8[0] = fib(1);                 /* expect 1 */
    r8[1] = fib(7);                 /* expect 13 */
    r8[2] = fib(12);                /* expect 144 */
    r8[3] = fact(5);                /* expect 120 */
    r8[4] = sum_down(10);           /* expect 55 */
    r8[5] = pass_locals(3, 4);      /* expect 0x46 */
    r16[0] = fact16(7);             /* expect 5040 */
    r16[1] = fact16(8);             /* expect 40320 */
}
