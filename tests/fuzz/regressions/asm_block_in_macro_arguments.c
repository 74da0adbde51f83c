/* Regression input: an _asm block given as a macro argument. */
#define F(x) x
void f(void);
void f(void) { F(_asm nop _endasm) }
