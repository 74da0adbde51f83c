/* 16-bit stores into program memory through the table latch: an int at an
   even offset fills one program word; an int at an odd offset (after a
   char in a structure) straddles two words, and the byte sharing each of
   them keeps its value. The words are read back with table reads. */
unsigned char r8[8] = { 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5 };

rom unsigned rw[2] = { 0x1111, 0x2222 };
rom struct Q { unsigned char c; unsigned v; unsigned char d; } rq = { 0x33, 0x4444, 0x55 };
unsigned x = 0xbeef, y = 0x1357;

void main(void)
{
    rw[1] = x;
    rw[0] = x + y;
    rq.v = y;
#asm
    banksel r8
    movlw high rq
    movwf TBLPTRH
    movlw low rq
    movwf TBLPTRL
    tablrd 0,1,WREG
    tlrd 0,r8                   /* expect r8[0] = 0x33 */
    tlrd 1,r8+1                 /* expect r8[1] = 0x57 */
    tablrd 0,1,WREG
    tlrd 0,r8+2                 /* expect r8[2] = 0x13 */
    tlrd 1,r8+3                 /* expect r8[3] = 0x55 */
    movlw high rw
    movwf TBLPTRH
    movlw low rw
    movwf TBLPTRL
    tablrd 0,1,WREG
    tlrd 0,r8+4                 /* expect r8[4] = 0x46 */
    tlrd 1,r8+5                 /* expect r8[5] = 0xd2 */
    tablrd 0,1,WREG
    tlrd 0,r8+6                 /* expect r8[6] = 0xef */
    tlrd 1,r8+7                 /* expect r8[7] = 0xbe */
#endasm
}
