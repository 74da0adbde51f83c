#define N 4
struct point { char x; int y; };
struct point origin = { 1, 2 };
rom char table[N] = { 1, 2, 3, 4 };
rom char *message = "hello";
char buffer[16];
int counter = 0x1234;
char *cursor = buffer;
#pragma udata myvars
char scratch[8];
#pragma udata
#pragma code fastcode = 0x200
void handler(void);
void handler(void)
{
    static char hits;
    _asm
        movlw 0x10
        movwf WREG
    again:
        decfsz WREG, 1
        goto again
    _endasm
}
#pragma code
void idle(void);
void idle(void) { }
#pragma varlocate gpr 2 counter
extern int faraway;
int *pointer = &faraway;
