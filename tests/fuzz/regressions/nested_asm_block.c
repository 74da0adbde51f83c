/* Regression input: an _asm block opened inside another _asm block. */
void f(void);
void f(void) { _asm nop _asm nop _endasm _endasm }
