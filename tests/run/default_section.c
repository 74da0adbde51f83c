/* "#pragma udata" alone returns to the default section, which the linker
   places: objects declared after an absolute section in bank 2 are reached
   through their own bank selection, not through bank 2 (the bank the
   section before fixed). Far data only: near data needs no bank
   selection. */
/* run-only: compact large large_autolocals */
#pragma udata fixed = 0x220
unsigned char in_bank2;
int wide2;
#pragma udata
unsigned char r8[4];
int r16[2];

void main(void)
{
    in_bank2 = 5;
    wide2 = 300;
    r8[0] = 7;                  /* expect 7 */
    r8[1] = in_bank2;           /* expect 5 */
    r8[2] = r8[0] + in_bank2;   /* expect 12 */
    r16[0] = wide2 + r8[1];     /* expect 305 */
}
