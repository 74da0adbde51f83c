/* A parameter declared with a function type is a pointer to a function:
   the caller passes the function's address, the callee calls through it.
   Written directly and through a typedef of the function type. */
typedef int op_t(int);

int r16[6] = { 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5 };

int twice(int a);
int twice(int a) { return a + a; }
int negate(int a);
int negate(int a) { return -a; }

int apply(int f(int), int v);
int apply(int f(int), int v) { return f(v); }
int apply_td(op_t f, int v);
int apply_td(op_t f, int v) { return f(v) + 1; }
int pick(op_t *f);
int pick(op_t *f) { return f(21); }

void main(void)
{
    r16[0] = apply(twice, 21);          /* expect 42 */
    r16[1] = apply(negate, 300);        /* expect -300 */
    r16[2] = apply_td(twice, 100);      /* expect 201 */
    r16[3] = apply_td(negate, 5);       /* expect -4 */
    r16[4] = pick(twice);               /* expect 42 */
}
