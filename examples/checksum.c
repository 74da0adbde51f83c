/* A checksum over a table in program memory: the 8-bit sum and the XOR of
 * a calibration table kept in rom, as a boot check would compute them.
 * expect-output: sum ec xor 66 */
#include "console.h"

rom unsigned char calibration[12] = {
    0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x0f, 0x1e, 0x2d, 0x5a
};

void main(void)
{
    unsigned char i;
    unsigned char sum = 0;
    unsigned char parity = 0;
    for (i = 0; i < 12; i++) {
        sum = sum + calibration[i];
        parity = parity ^ calibration[i];
    }
    put_char('s'); put_char('u'); put_char('m'); put_char(' ');
    put_hex(sum);
    put_char(' '); put_char('x'); put_char('o'); put_char('r'); put_char(' ');
    put_hex(parity);
    put_char('\n');
}
