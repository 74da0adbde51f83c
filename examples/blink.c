/* A first QX program: toggles a port bit in a counted loop. */
#define LED_MASK 0x01

unsigned char port_image;
unsigned char ticks;

void toggle(void);
void main(void);

void toggle(void)
{
    port_image = port_image ^ LED_MASK;
}

void main(void)
{
    for (ticks = 0; ticks < 10; ticks++)
        toggle();
}
