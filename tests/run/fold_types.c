/* x + 0, x * 1 and x / 1 keep the type of the operation (an unsigned char
   plus an int zero is an int), and a remainder has the same sign whether the
   compiler folds it or the arithmetic library computes it. */
unsigned char u = 200;
signed char c = -3, d = 7;
int i = -7;
int r16[8] = { 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5, 0xa5a5 };
signed char s8[8] = { 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5 };

void main(void)
{
    r16[0] = -(u * (int)1);                         /* expect -200 */
    r16[1] = -(u + (int)0);                         /* expect -200 */
    r16[2] = -(u / (int)1);                         /* expect -200 */
    r16[3] = -((unsigned char)254 + (1 ? (int)0 : 5)); /* expect -254 */
    r16[4] = (u % (int)1) - 1;                      /* expect -1 */
    r16[5] = i % 3;                                 /* expect -1 */
    s8[0] = 7 % -3;                                 /* expect 1 */
    s8[1] = -7 % -3;                                /* expect -1 */
    s8[2] = d % c;                                  /* expect 1 */
    s8[3] = -d % c;                                 /* expect -1 */
    s8[4] = (7 / -3) * -3 + 7 % -3;                 /* expect 7 */
}
