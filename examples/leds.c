/* Data in every kind of section, and a main written in inline assembly:
 * the compiler places the data, encodes the code and records what the
 * linker must fill in.
 * demo-show: port_image count */
struct pattern { unsigned char mask; unsigned char steps; };

struct pattern blink = { 0x05, 3 };
rom char name[] = "leds";
unsigned char port_image;
unsigned char count;

void main(void)
{
    _asm
    banksel blink
    movfp blink+1, WREG
    banksel count
    movwf count
again:
    banksel blink
    movfp blink, WREG
    banksel port_image
    xorwf port_image, 1
    banksel count
    decfsz count, 1
    goto again
    _endasm
}
