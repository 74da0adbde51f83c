/* Copies of 1, 2, 3 and 4 bytes into and out of variables that
   #pragma varlocate places in an SFR bank. Such a variable is an ordinary
   data byte (the linker puts it among the general registers), so it cannot
   be the peripheral operand of movfp or movpf: the copies go through W or
   the other registers instead of addressing it as a special register. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */

unsigned char r8[8] = { F4, F4 };
unsigned r16[4] = { F4, F4 };

struct T { unsigned char a, b, c; };
struct Q { unsigned a, b; };

unsigned char a8 = 0x5a, b8, c8;
unsigned a16 = 0x1234, b16, c16;
struct T a24 = { 1, 2, 3 }, b24, c24;
struct Q a32 = { 0x1111, 0x2222 }, b32, c32;
#pragma varlocate sfr 1 b8, b16, b24, b32

struct T get24(void);
struct Q get32(void);
struct T get24(void) { return a24; }
struct Q get32(void) { return a32; }

void main(void)
{
    b8 = a8;
    c8 = b8;
    r8[0] = c8;                 /* expect 0x5a */
    b16 = a16;
    c16 = b16;
    r16[0] = c16;               /* expect 0x1234 */
    b24 = get24();
    c24 = b24;
    r8[1] = c24.a;              /* expect 1 */
    r8[2] = c24.c;              /* expect 3 */
    b32 = get32();
    c32 = b32;
    r16[1] = c32.a;             /* expect 0x1111 */
    r16[2] = c32.b;             /* expect 0x2222 */
}
