/* Inline assembly inside functions, mixed with C statements on the same
   variables: globals, static locals, a parameter (reached through its
   copy), an enumeration constant as an operand, and labels inside the
   block. */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-only: default compact large */

unsigned char r8[16] = { F16 };

enum { SEVEN = 7, MASK = 0x0f };

unsigned char shared;

unsigned char add_seven(unsigned char p);
unsigned char through_param(unsigned char p);
void count_down(unsigned char n);

unsigned char add_seven(unsigned char p)
{
    unsigned char local;
    local = p;
#asm
    banksel local
    movlw SEVEN
    addwf local, 1
#endasm
    return local;
}

unsigned char through_param(unsigned char p)
{
#asm
    banksel p
    incf p, 1
    incf p, 1
#endasm
    return p;
}

void count_down(unsigned char n)
{
    shared = 0;
#asm
    banksel shared
loop:
    incf shared, 1
    decfsz n, 1
    goto loop
#endasm
    shared = shared + 100;
}

void main(void)
{
    shared = 0x35;
#asm
    banksel shared
    movlw MASK
    andwf shared, 1
#endasm
    r8[0] = shared;             /* expect 5 */
    r8[1] = add_seven(10);      /* expect 17 */
    r8[2] = through_param(40);  /* expect 42 */
    count_down(5);
    r8[3] = shared;             /* expect 105 */
    shared = shared + 1;
#asm
    banksel shared
    rlncf shared, 1
#endasm
    r8[4] = shared;             /* expect 212 */
}
