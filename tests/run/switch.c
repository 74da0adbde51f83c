/* Switch statements: compare chains (scattered cases, fewer than four
   consecutive ones) and jump tables (four or more consecutive cases),
   values below, between and above the cases, default, fall-through, break
   and a 16-bit controlling expression (dispatched on its low byte). */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */

unsigned char r8[48] = { F16, F16, F16 };

unsigned char chain(unsigned char v);
unsigned char table(unsigned char v);
unsigned char from_zero(unsigned char v);
unsigned char with_default(unsigned char v);
unsigned char wide(unsigned int v);
unsigned char high_end(unsigned char v);

unsigned char chain(unsigned char v)
{
    switch (v) {
    case 1: return 10;
    case 5: return 50;
    case 9: return 90;
    case 200: return 20;
    }
    return 0;
}

unsigned char table(unsigned char v)
{
    unsigned char r;
    r = 0;
    switch (v) {
    case 3: r = 30; break;
    case 4: r = 40; break;
    case 5: r = 50;
    case 6: r = r + 6; break;
    default: r = 99;
    }
    return r;
}

unsigned char from_zero(unsigned char v)
{
    switch (v) {
    case 0: return 7;
    case 1: return 6;
    case 2: return 5;
    case 3: return 4;
    case 4: return 3;
    }
    return 0xee;
}

unsigned char with_default(unsigned char v)
{
    unsigned char r;
    r = 1;
    switch (v) {
    case 2: r = r + 1;
    case 4: r = r + 4; break;
    default: r = r + 100;
    case 8: r = r + 8;
    }
    return r;
}

unsigned char wide(unsigned int v)
{
    switch (v) {
    case 0x10: return 1;
    case 0x11: return 2;
    case 0x12: return 3;
    case 0x13: return 4;
    default: return 5;
    }
}

unsigned char high_end(unsigned char v)
{
    switch (v) {
    case 252: return 1;
    case 253: return 2;
    case 254: return 3;
    case 255: return 4;
    }
    return 9;
}

void main(void)
{
    r8[0] = chain(1);           /* expect 10 */
    r8[1] = chain(5);           /* expect 50 */
    r8[2] = chain(9);           /* expect 90 */
    r8[3] = chain(200);         /* expect 20 */
    r8[4] = chain(0);           /* expect 0 */
    r8[5] = chain(4);           /* expect 0 */
    r8[6] = chain(255);         /* expect 0 */
    r8[7] = table(2);           /* expect 99 */
    r8[8] = table(3);           /* expect 30 */
    r8[9] = table(4);           /* expect 40 */
    r8[10] = table(5);          /* expect 56 */
    r8[11] = table(6);          /* expect 6 */
    r8[12] = table(7);          /* expect 99 */
    r8[13] = table(0);          /* expect 99 */
    r8[14] = table(255);        /* expect 99 */
    r8[15] = from_zero(0);      /* expect 7 */
    r8[16] = from_zero(4);      /* expect 3 */
    r8[17] = from_zero(5);      /* expect 0xee */
    r8[18] = from_zero(2);      /* expect 5 */
    r8[19] = with_default(2);   /* expect 6 */
    r8[20] = with_default(4);   /* expect 5 */
    r8[21] = with_default(8);   /* expect 9 */
    r8[22] = with_default(3);   /* expect 109 */
    r8[23] = wide(0x12);        /* expect 3 */
    r8[24] = wide(0x10);        /* expect 1 */
    r8[25] = wide(0x14);        /* expect 5 */
    r8[26] = wide(0x0313);      /* expect 4 */
    r8[27] = high_end(254);     /* expect 3 */
    r8[28] = high_end(252);     /* expect 1 */
    r8[29] = high_end(0);       /* expect 9 */
    r8[30] = high_end(251);     /* expect 9 */
}
