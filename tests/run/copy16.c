/* Copies of 16- and 32-bit values between variables: a plain int copy, a
   copy into and out of a variable whose bank #pragma varlocate fixes (the
   direct register-to-register moves reach only special registers with
   their peripheral operand, so such a copy goes through W), and copies of
   a four-byte structure. The varlocate variable stays near, so the
   configurations with far data are left out. */
/* run-only: default autolocals */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned r16[5] = { F4, 0xa5 };
int s16[1] = { 0xa5 };

unsigned x = 0x1234, y = 0xfedc, z, w;
#pragma varlocate gpr 1 z

struct P { unsigned a; int b; };
struct P p1 = { 0x1111, -2 }, p2, p3;
#pragma varlocate gpr 1 p2

void main(void)
{
    z = x;
    r16[0] = z;                 /* expect 0x1234 */
    w = z;
    r16[1] = w;                 /* expect 0x1234 */
    z = y;
    r16[2] = z + w;             /* expect 0x1110 */
    p2 = p1;
    p3 = p2;
    r16[3] = p3.a;              /* expect 0x1111 */
    s16[0] = p3.b;              /* expect -2 */
    r16[4] = p2.a;              /* expect 0x1111 */
}
