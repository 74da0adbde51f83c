/* Standard C forms beyond the base dialect: const parameters called with
   constants and variables; `->` on arrays of structures, in code and in a
   static initializer; pointers to arrays (&table, rows through them,
   `&a + 1` one whole array on); array parameters, which are pointers, also
   an array of pointers; the conditional operator with a pointer to void, a
   null pointer constant and differently qualified pointers; a structure
   tag declared in a block, hiding the file's tag of the same name. */
/* run-also: medium /Mm */
#define F4 0xa5, 0xa5, 0xa5, 0xa5
#define F16 F4, F4, F4, F4

unsigned char r8[36] = { F16, F16, F4 };
unsigned r16[4] = { F4, F4 };

/* const parameters */
unsigned total;
void add(const unsigned x);
void add(const unsigned x) { total = total + x; }
unsigned char pick(const unsigned char *p, const unsigned char k);
unsigned char pick(const unsigned char *p, const unsigned char k) { return p[k]; }

/* -> on arrays */
struct S { unsigned char a; int i; };
struct S m[2];
int *ip = &m->i;

/* pointers to arrays and array parameters */
typedef unsigned char row_t[4];
typedef row_t array_t[2];
array_t table;
array_t *tablePtr = &table;
int two[2];
unsigned char buf[4];
unsigned char *bp = &buf;
void rows(int (*a)[2]);
void rows(int (*a)[2]) { (*a)[1] = (*a)[0] + 5; }
void bump_all(int *v[], unsigned char n);
void bump_all(int *v[], unsigned char n)
{
    while (n) {
        n--;
        *v[n] = *v[n] + 1;
    }
}
unsigned char last(unsigned char s[], unsigned char n);
unsigned char last(unsigned char s[], unsigned char n) { return s[n - 1]; }

/* the conditional operator */
unsigned char testarray[3] = { 7, 8, 9 };
void *vp1;
unsigned char *cp;
const unsigned char *ccp;

/* tags in a block */
struct tag2 { int x; };
struct tag2 outer;

void main(void)
{
    unsigned char c;
    int w1, w2;
    int *ptrs[2];
    struct S loc[2];

    total = 1;
    add(2);
    c = 10;
    add(c);
    r16[0] = total;                     /* expect 13 */
    r8[0] = pick(testarray, 2);         /* expect 9 */

    m->a = 3;
    m[1].a = 4;
    r8[1] = m[0].a;                     /* expect 3 */
    r8[2] = m->a + (m + 1)->a;          /* expect 7 */
    *ip = 300;
    r16[1] = m[0].i;                    /* expect 300 */
    loc->a = 5;
    loc[1].a = 6;
    r8[3] = loc->a;                     /* expect 5 */
    r8[4] = (loc + 1)->a;               /* expect 6 */

    (*tablePtr)[1][2] = 9;
    r8[5] = table[1][2];                /* expect 9 */
    r8[6] = sizeof *tablePtr;           /* expect 8 */
    r8[7] = sizeof (*tablePtr)[0];      /* expect 4 */
    tablePtr[0][0][3] = 11;
    r8[8] = table[0][3];                /* expect 11 */
    buf[0] = 21;
    r8[9] = *bp;                        /* expect 21 */
    r8[10] = (unsigned char *)(&buf + 1) - buf;    /* expect 4 */
    r8[11] = (*&buf)[0];                /* expect 21 */
    two[0] = 40;
    rows(&two);
    r16[2] = two[1];                    /* expect 45 */
    w1 = 100;
    w2 = 200;
    ptrs[0] = &w1;
    ptrs[1] = &w2;
    bump_all(ptrs, 2);
    r16[3] = w1 + w2;                   /* expect 302 */
    buf[3] = 33;
    r8[12] = last(buf, 4);              /* expect 33 */

    vp1 = &buf;
    c = 1;
    cp = c ? testarray : vp1;
    r8[13] = *cp;                       /* expect 7 */
    c = 0;
    cp = c ? testarray : vp1;
    r8[14] = *cp;                       /* expect 21 */
    cp = c ? vp1 : testarray + 1;
    r8[15] = *cp;                       /* expect 8 */
    cp = c ? cp : 0;
    r8[16] = cp == 0;                   /* expect 1 */
    cp = c ? (void *)0 : testarray;
    r8[17] = cp[1];                     /* expect 8 */
    ccp = c ? ccp : testarray + 2;
    r8[18] = *ccp;                      /* expect 9 */
    c = 1;
    ccp = c ? testarray : ccp;
    r8[19] = *ccp;                      /* expect 7 */

    {
        struct tag2;
        struct tag1 { struct tag2 *p; } a;
        struct tag2 { unsigned char c; } b;
        a.p = &b;
        a.p->c = 9;
        r8[20] = b.c;                   /* expect 9 */
        r8[21] = sizeof(struct tag2);   /* expect 1 */
    }
    r8[22] = sizeof(struct tag2);       /* expect 2 */
    outer.x = 1;
    r8[23] = outer.x;                   /* expect 1 */
}
