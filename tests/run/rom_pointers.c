/* Arithmetic on program-memory pointers: 24-bit (byte) pointers plus and
   minus 8- and 16-bit counts, signed and unsigned, into the pointer itself,
   into another pointer and into temporaries; addresses of rom arrays plus a
   count; distances between two pointers; 16-bit (word) pointers plus and
   minus counts, and ++ and + 1 reaching the same element; null pointers;
   pointers held in data memory reached through data pointers; a 24-bit
   pointer kept in program memory read and written through a 16-bit pointer;
   a 24-bit pointer seen as a 16-bit one. */
/* run-also: medium /Mm */
/* run-also: medium_autolocals /Mm /Ol- */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[48] = { F16, F16, F16 };
unsigned r16[16] = { F16 };

rom char text[] = "0123456789abcdef";
rom int nums[10] = { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 };
rom char *rom kept = text + 4;

struct holder { rom char *name; unsigned char tag; };
struct holder h = { 0, 7 };
struct holder *hp;
struct holder **hpp;
rom char **cpp;
rom char ***cppp;
rom char *rom *kp;
int *ip;
int **ipp;
int gv = 0x3456;

rom char *cp, *q;
rom int *wp, *wq;
unsigned char k8;
signed char s8;
unsigned k16;
int n;
unsigned guard;

void main(void)
{
    cp = text + 3;
    n = 5;
    q = cp + n;
    r8[0] = *q;                     /* expect 0x38 */
    r8[1] = *(cp - n + 7);          /* expect 0x35 */
    q = cp - n;
    r8[2] = q[6];                   /* expect 0x34 */
    q = q + n;
    r8[3] = *q;                     /* expect 0x33 */
    q = (cp + n) - 2;
    r8[4] = *q;                     /* expect 0x36 */
    n = -2;
    r8[5] = *(cp + n);              /* expect 0x31 */
    q = cp - n;
    r8[6] = *q;                     /* expect 0x35 */
    k8 = 9;
    q = cp + k8;
    r8[7] = *q;                     /* expect 0x63 */
    q = q - k8;
    r8[8] = *q;                     /* expect 0x33 */
    k8 = 4;
    q = (cp + k8) + k8;
    r8[9] = *q;                     /* expect 0x62 */
    q = cp - k8;
    q = q + k8;
    r8[10] = *(q + k8);             /* expect 0x37 */
    r8[11] = *(q - k8 + 10);        /* expect 0x39 */
    k8 = 3;
    r8[12] = *(q - k8);             /* expect 0x30 */
    q = text + n + 4;
    r8[13] = *q;                    /* expect 0x32 */
    q = text + k8;
    r8[14] = *q;                    /* expect 0x33 */
    k16 = 15;
    q = text + k16;
    r8[15] = *q;                    /* expect 0x66 */
    r8[16] = text[k16 - k8];        /* expect 0x63 */

    guard = 0x5a5a;
    k16 = q - cp;
    r16[0] = k16;                   /* expect 12 */
    r16[1] = guard;                 /* expect 0x5a5a */
    k16 = (cp + 2) - q;
    r16[2] = k16;                   /* expect 0xfff6 */
    r16[3] = guard;                 /* expect 0x5a5a */
    r16[4] = cp - q;                /* expect 0xfff4 */
    q = cp + 1;
    r8[17] = q - cp;                /* expect 1 */
    r8[18] = cp - q;                /* expect 0xff */
    r8[19] = q - 1 == cp;           /* expect 1 */
    q = (cp - k8) - k8;
    r8[35] = q[7];                  /* expect 0x34 */
    s8 = 5;
    r8[36] = text[(unsigned)s8];    /* expect 0x35 */
    q = text + (unsigned)s8;
    r8[37] = *q;                    /* expect 0x35 */
    r8[38] = text[k8] + 1;          /* expect 0x34 */

    wp = nums;
    wq = wp + 1;
    wp++;
    r8[20] = wp == wq;              /* expect 1 */
    r16[5] = *wp;                   /* expect 10 */
    k16 = 4;
    wp = wp + k16;
    r16[6] = *wp;                   /* expect 50 */
    wp = wp - k16;
    r16[7] = *wp;                   /* expect 10 */
    wq = (wp + k16) - 3;
    r16[8] = *wq;                   /* expect 20 */
    wp = nums + k16;
    r16[9] = *wp;                   /* expect 40 */
    k8 = 7;
    wp = nums + k8;
    r16[10] = *wp;                  /* expect 70 */
    r16[11] = wp - wq;              /* expect 5 */
    wp -= 2;
    r16[12] = *wp;                  /* expect 50 */
    r16[13] = *--wp + *(wp + 3);    /* expect 110 */

    q = 0;
    r8[21] = q == 0;                /* expect 1 */
    r8[22] = cp != 0;               /* expect 1 */
    q = kept;
    r8[23] = *q;                    /* expect 0x34 */
    kp = &kept;
    r8[24] = **kp;                  /* expect 0x34 */
    *kp = text + 10;
    r8[25] = *kept;                 /* expect 0x61 */
    q = *kp = text + 11;
    r8[26] = *q;                    /* expect 0x62 */
    r8[27] = *kept;                 /* expect 0x62 */
    wp = (rom int *)(text + 2);
    r16[14] = *wp;                  /* expect 0x3332 */

    h.name = text + 12;
    hp = &h;
    r8[28] = *hp->name;             /* expect 0x63 */
    r8[29] = hp->name[2];           /* expect 0x65 */
    hpp = &hp;
    r8[30] = (*hpp)->tag;           /* expect 7 */
    r8[31] = *(*hpp)->name;         /* expect 0x63 */
    cpp = &cp;
    r8[32] = **cpp;                 /* expect 0x33 */
    cppp = &cpp;
    r8[33] = ***cppp;               /* expect 0x33 */
    ip = &gv;
    ipp = &ip;
    r16[15] = **ipp;                /* expect 0x3456 */
    **ipp = 0x789a;
    r8[34] = gv >> 8;               /* expect 0x78 */
}
