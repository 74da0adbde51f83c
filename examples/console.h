/* Output for the examples: each character goes out through the log
 * instruction, which the simulator writes to its standard output (on a
 * board this would be a UART's transmit register). */
unsigned char console_byte;

void put_char(unsigned char c);
void put_hex(unsigned char value);

void put_char(unsigned char c)
{
    console_byte = c;
    _asm
    banksel console_byte
    movfp console_byte, WREG
    log
    _endasm
}

void put_hex(unsigned char value)
{
    unsigned char digit;
    digit = value >> 4;
    if (digit < 10) put_char('0' + digit); else put_char('a' + digit - 10);
    digit = value & 0x0F;
    if (digit < 10) put_char('0' + digit); else put_char('a' + digit - 10);
}
