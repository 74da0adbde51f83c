/* The run harness's own check, independent of the code generator: main is
   inline assembly that stores known values into result globals of each
   kind the harness reads (unsigned and signed bytes, a 16-bit element, a
   scalar), one of them counted by a loop. Element 1 of r8 keeps its
   initial value. */
unsigned char r8[4] = { 0xa5, 0xa5, 0xa5, 0xa5 };
signed char s8[2];
int r16[2];
unsigned char done;

void main(void)
{
#asm
    banksel r8
    movlw 0x2a
    movwf r8                    /* expect r8[0] = 0x2a */
                                /* expect r8[1] = 0xa5 */
    movlw 4
    movwf r8+2
    movlw 0
loop:
    addlw 3                     /* four times: 12 */
    decfsz r8+2, 1
    goto loop
    movwf r8+2                  /* expect r8[2] = 12 */
    addlw 0x4e
    movwf r8+3                  /* expect r8[3] = 0x5a */
    banksel s8
    movlw 0xfe
    movwf s8+1                  /* expect s8[1] = -2 */
    banksel r16
    movlw 0x34
    movwf r16+2
    movlw 0xed
    movwf r16+3                 /* expect r16[1] = -4812 */
    banksel done
    movlw 1
    movwf done                  /* expect done = 1 */
#endasm
}
