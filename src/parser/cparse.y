/* The grammar of the accepted C dialect and its semantic actions.
 *
 * An LALR(1) grammar: ANSI C declarations and statements with the location
 * qualifiers ram/rom and the range qualifiers near/far, assembly blocks as
 * statements, and the old-style definitions (which parse, then are
 * reported). The lexer tells typedef names (TYPE_NAME) from identifiers by
 * looking names up in the scopes as it scans them, so each declarator is
 * entered into its scope by the action after it ([declare]) before the
 * initializer or the next declarator is read.
 *
 * The actions stay thin: declarations go to parser/decl.h, the glue of
 * expressions and statements to parser/actions.h, and the translation
 * itself to the semantic operations. Values that own memory are records of
 * the parse's arena (parser/parse_values.h); the value stack holds pointers
 * to them, so nothing leaks when an action throws out of the parse.
 *
 * A state whose only action is a reduction reduces without reading a
 * token (lr.default-reduction consistent), which fixes when each action
 * runs relative to the look-ahead. The one conflict is the dangling else
 * (shifted).
 */

%code requires {
#include "parser/parse_values.h"
}

%code {
#include "parser/actions.h"
#include "parser/decl.h"
#include "parser/parse_driver.h"
#include "semantic/cast.h"
#include "semantic/control.h"
#include "semantic/function.h"
#include "semantic/ilayer.h"
#include "semantic/inter.h"
#include "semantic/pcode.h"
#include "semantic/struct.h"
#include "source/position.h"
#include "source/tokens.h"
}

%define api.prefix {cp}
%define api.token.prefix {TOK_}
%define lr.type lalr
%define lr.default-reduction consistent
%expect 1

%union {
    IdentValue* ident;
    RawConst constant;
    TextValue* text;
    AsmValue* block;
    PcodeNode* node;
    NodeListValue* nodes;
    int code;
    SpecValue* specs;
    TypeValue* type;
    DeclState* decl;
    DeclaratorValue* declarator;
    DeclListValue* dlist;
    ParamValue* param;
    ParamListValue* params;
    NameListValue* names;
    SueDef* sue;
    MemberListValue* members;
    MemberDeclValue* member;
    EnumValue enumval;
    EnumListValue* enumerators;
    InitValue* init;
    InitListValue* inits;
    Symbol* symbol;
}

%token <constant> CONSTANT 257 FLOAT_CONSTANT 258
%token <ident> IDENTIFIER 259
%token <text> STRING_LITERAL 260
%token SIZEOF 261 PTR_OP 262 INC_OP 263 DEC_OP 264 LEFT_OP 265 RIGHT_OP 266
%token LE_OP 267 GE_OP 268 EQ_OP 269 NE_OP 270 AND_OP 271 OR_OP 272
%token MUL_ASSIGN 273 DIV_ASSIGN 274 MOD_ASSIGN 275 ADD_ASSIGN 276 SUB_ASSIGN 277
%token LEFT_ASSIGN 278 RIGHT_ASSIGN 279 AND_ASSIGN 280 XOR_ASSIGN 281 OR_ASSIGN 282
%token TYPEDEF 284 EXTERN 285 STATIC 286 AUTO 287 REGISTER 288
%token CHAR 289 SHORT 290 INT 291 LONG 292 SIGNED 293 UNSIGNED 294 FLOAT 295 DOUBLE 296
%token CONST 297 VOLATILE 298 VOID 299 STRUCT 300 UNION 301 ENUM 302 ELLIPSIS 303
%token CASE 304 DEFAULT 305 IF 306 SWITCH 307 WHILE 308 DO 309 FOR 310 GOTO 311
%token CONTINUE 312 BREAK 313 RETURN 314 ELSE 315
%token <ident> TYPE_NAME 700
%token NEAR 806 FAR 807 RAM 808 ROM 809
%token <block> ASM_BEGIN 878

%type <constant> constant constant_expression
%type <text> string_literal_list
%type <node> primary_expression postfix_expression unary_expression cast_expression
%type <node> multiplicative_expression additive_expression shift_expression
%type <node> relational_expression equality_expression AND_expression
%type <node> exclusive_OR_expression inclusive_OR_expression logical_AND_expression
%type <node> logical_OR_expression conditional_expression assignment_expression
%type <node> expression optional_expression if_part
%type <nodes> argument_expression_list
%type <ident> member_name identifier_or_type_name
%type <code> unary_operator assignment_operator storage_class_word basic_type_word
%type <code> type_qualifier storage_or_qualifier struct_or_union bit_field_width
%type <specs> storage_specifiers type_qualifier_list basic_specifiers_with_storage
%type <specs> basic_type_specifiers tag_specifiers_with_storage tag_type_specifiers
%type <specs> typedef_specifiers_with_storage typedef_type_specifiers
%type <type> specifiers_with_storage type_specifiers type_name
%type <decl> init_declarator_list untyped_init_declarator_list
%type <declarator> declarator name_declarator decorated_name_declarator
%type <declarator> suffixed_name_declarator bare_name retyped_declarator
%type <declarator> retyped_inner_declarator retyped_parameter_declarator
%type <declarator> retyped_starred_declarator retyped_grouped_declarator
%type <declarator> retyped_inner_group grouped_type_name
%type <declarator> old_style_declarator old_style_declarator_core old_style_head
%type <dlist> abstract_declarator declarator_suffix array_suffix
%type <dlist> pointer_abstract_declarator grouped_abstract_declarator
%type <param> parameter_declaration
%type <params> parameter_list parameter_type_list
%type <names> identifier_list
%type <sue> tag_specifier struct_or_union_specifier enum_specifier
%type <members> member_declaration_list member_declaration
%type <members> member_declarator_list untyped_member_declarator_list
%type <member> member_declarator untyped_member_declarator
%type <enumval> enumerator_value
%type <enumerators> enumerator_list
%type <init> initializer_part initializer
%type <inits> initializer_list

%start program

%%

/* --- Expressions ------------------------------------------------------- */

constant
    : CONSTANT
    | FLOAT_CONSTANT { $$ = float_as_integer($1); }
    ;

string_literal_list
    : STRING_LITERAL { $$ = first_string($1); }
    | string_literal_list STRING_LITERAL { $$ = append_string($1, $2); }
    ;

primary_expression
    : IDENTIFIER { $$ = identifier_node($1->symbol, $1->name); drop($1); }
    | constant { $$ = pcode_new_constant(const_of($1), current_line()); }
    | string_literal_list { $$ = string_literal_node($1->text); drop($1); }
    | '(' expression ')' { $$ = $2; }
    ;

postfix_expression
    : primary_expression
    | postfix_expression '[' expression ']'
        { $$ = defined_operand($1) ? index_expression($1, $3) : $1; }
    | postfix_expression '(' ')' { $$ = call_expression($1, nullptr); }
    | postfix_expression '(' argument_expression_list ')'
        { $$ = call_expression($1, &$3->nodes); drop($3); }
    | postfix_expression '.' member_name
        { $$ = defined_operand($1) ? member_access($1, $3->name, 0, current_line()) : $1; drop($3); }
    | postfix_expression PTR_OP member_name
        { $$ = defined_operand($1) ? member_access($1, $3->name, 1, current_line()) : $1; drop($3); }
    | postfix_expression INC_OP
        { $$ = defined_operand($1) ? increment($1, POST_INCREMENT) : $1; }
    | postfix_expression DEC_OP
        { $$ = defined_operand($1) ? increment($1, POST_DECREMENT) : $1; }
    ;

member_name
    : IDENTIFIER
    | TYPE_NAME
    ;

argument_expression_list
    : assignment_expression { $$ = first_argument($1); }
    | argument_expression_list ',' assignment_expression { $$ = next_argument($1, $3); }
    ;

unary_expression
    : postfix_expression { defined_operand($1); $$ = $1; }
    | INC_OP unary_expression { $$ = increment($2, PRE_INCREMENT); }
    | DEC_OP unary_expression { $$ = increment($2, PRE_DECREMENT); }
    | unary_operator cast_expression { $$ = do_unary_expression($2, $1); }
    | sizeof_word unary_expression { sizeof_leave(); $$ = sizeof_expression($2); }
    | sizeof_word '(' type_name ')' { sizeof_leave(); $$ = sizeof_type($3->type); drop($3); }
    ;

sizeof_word
    : SIZEOF { sizeof_enter(); }
    ;

unary_operator
    : '&' { $$ = '&'; }
    | '*' { $$ = '*'; }
    | '+' { $$ = '+'; }
    | '-' { $$ = '-'; }
    | '~' { $$ = '~'; }
    | '!' { $$ = '!'; }
    ;

cast_expression
    : unary_expression { $$ = decay($1); }
    | '(' type_name ')' cast_expression { $$ = cast_to($2->type, $4); drop($2); }
    ;

multiplicative_expression
    : cast_expression
    | multiplicative_expression '*' cast_expression { $$ = multiplicative_expression($1, $3, '*'); }
    | multiplicative_expression '/' cast_expression { $$ = multiplicative_expression($1, $3, '/'); }
    | multiplicative_expression '%' cast_expression { $$ = multiplicative_expression($1, $3, '%'); }
    ;

additive_expression
    : multiplicative_expression
    | additive_expression '+' multiplicative_expression { $$ = additive_expression($1, $3, '+'); }
    | additive_expression '-' multiplicative_expression { $$ = additive_expression($1, $3, '-'); }
    ;

shift_expression
    : additive_expression
    | shift_expression LEFT_OP additive_expression { $$ = shift_expression($1, $3, LEFT_OP); }
    | shift_expression RIGHT_OP additive_expression { $$ = shift_expression($1, $3, RIGHT_OP); }
    ;

relational_expression
    : shift_expression
    | relational_expression '<' shift_expression { $$ = relational_expression($1, $3, '<'); }
    | relational_expression '>' shift_expression { $$ = relational_expression($1, $3, '>'); }
    | relational_expression LE_OP shift_expression { $$ = relational_expression($1, $3, LE_OP); }
    | relational_expression GE_OP shift_expression { $$ = relational_expression($1, $3, GE_OP); }
    ;

equality_expression
    : relational_expression
    | equality_expression EQ_OP relational_expression { $$ = equality_expression($1, $3, EQ_OP); }
    | equality_expression NE_OP relational_expression { $$ = equality_expression($1, $3, NE_OP); }
    ;

AND_expression
    : equality_expression
    | AND_expression '&' equality_expression { $$ = bitwise_expression($1, $3, '&'); }
    ;

exclusive_OR_expression
    : AND_expression
    | exclusive_OR_expression '^' AND_expression { $$ = bitwise_expression($1, $3, '^'); }
    ;

inclusive_OR_expression
    : exclusive_OR_expression
    | inclusive_OR_expression '|' exclusive_OR_expression { $$ = bitwise_expression($1, $3, '|'); }
    ;

logical_AND_expression
    : inclusive_OR_expression
    | logical_AND_expression AND_OP { logical_begin($1, AND_OP); } inclusive_OR_expression
        { $$ = logical_end($4); }
    ;

logical_OR_expression
    : logical_AND_expression
    | logical_OR_expression OR_OP { logical_begin($1, OR_OP); } logical_AND_expression
        { $$ = logical_end($4); }
    ;

conditional_expression
    : logical_OR_expression
    | logical_OR_expression '?' { conditional_begin($1, current_line()); }
      expression ':' { conditional_middle($4, current_line()); }
      conditional_expression { $$ = conditional_end($7, current_line()); }
    ;

assignment_expression
    : conditional_expression
    | unary_expression assignment_operator assignment_expression
        { $$ = assignment_expression($1, $3, $2); }
    ;

assignment_operator
    : '=' { $$ = '='; }
    | MUL_ASSIGN { $$ = MUL_ASSIGN; }
    | DIV_ASSIGN { $$ = DIV_ASSIGN; }
    | MOD_ASSIGN { $$ = MOD_ASSIGN; }
    | ADD_ASSIGN { $$ = ADD_ASSIGN; }
    | SUB_ASSIGN { $$ = SUB_ASSIGN; }
    | LEFT_ASSIGN { $$ = LEFT_ASSIGN; }
    | RIGHT_ASSIGN { $$ = RIGHT_ASSIGN; }
    | AND_ASSIGN { $$ = AND_ASSIGN; }
    | XOR_ASSIGN { $$ = XOR_ASSIGN; }
    | OR_ASSIGN { $$ = OR_ASSIGN; }
    ;

expression
    : assignment_expression
    | expression ',' assignment_expression { $$ = comma_expression($1, $3); }
    ;

constant_expression
    : conditional_expression { $$ = constant_value($1); }
    ;

optional_expression
    : %empty { $$ = nullptr; }
    | expression
    ;

/* --- Declarations -------------------------------------------------------- */

declaration
    : tag_specifiers_with_storage ';' { drop($1); }
    | tag_type_specifiers ';'
        { if (!$1->qualifier_words || $1->qualifier_words->empty()) declare_tag_forward($1->sue); drop($1); }
    | init_declarator_list ';' { drop($1); }
    | untyped_init_declarator_list ';' { drop($1); }
    ;

untyped_init_declarator_list
    : storage_specifiers name_declarator
        { $<decl>$ = declare_untyped($1, $2); drop($1); }
      initializer_part { $$ = end_declarator($<decl>3, $4); }
    | type_qualifier_list name_declarator
        { $<decl>$ = declare_untyped($1, $2); drop($1); }
      initializer_part { $$ = end_declarator($<decl>3, $4); }
    | untyped_init_declarator_list ',' name_declarator
        { $<decl>$ = declare_next($1, $3); }
      initializer_part { $$ = end_declarator($<decl>4, $5); }
    ;

init_declarator_list
    : specifiers_with_storage declarator
        { $<decl>$ = declare_typed($1, $2); drop($1); }
      initializer_part { $$ = end_declarator($<decl>3, $4); }
    | type_specifiers declarator
        { $<decl>$ = declare_typed($1, $2); drop($1); }
      initializer_part { $$ = end_declarator($<decl>3, $4); }
    | init_declarator_list ',' declarator
        { $<decl>$ = declare_next($1, $3); }
      initializer_part { $$ = end_declarator($<decl>4, $5); }
    ;

specifiers_with_storage
    : basic_specifiers_with_storage { $$ = specs_to_type($1); }
    | tag_specifiers_with_storage { $$ = specs_to_type($1); }
    | typedef_specifiers_with_storage { $$ = specs_to_type($1); }
    ;

type_specifiers
    : basic_type_specifiers { $$ = specs_to_type($1); }
    | tag_type_specifiers { $$ = specs_to_type($1); }
    | typedef_type_specifiers { $$ = specs_to_type($1); }
    ;

storage_specifiers
    : storage_class_word { $$ = specs_storage(nullptr, $1, true); }
    | type_qualifier_list storage_class_word { $$ = specs_storage($1, $2, true); }
    | storage_specifiers storage_or_qualifier { $$ = specs_storage_or_qualifier($1, $2, true); }
    ;

type_qualifier_list
    : type_qualifier { $$ = specs_qualifier(nullptr, $1); }
    | type_qualifier_list type_qualifier { $$ = specs_qualifier($1, $2); }
    ;

storage_or_qualifier
    : storage_class_word { $$ = storage_word_flag | $1; }
    | type_qualifier
    ;

type_qualifier
    : CONST { $$ = CONST_WORD; }
    | VOLATILE { $$ = VOLATILE_WORD; }
    | RAM { $$ = RAM_WORD; }
    | ROM { $$ = ROM_WORD; }
    | NEAR { $$ = NEAR_WORD; }
    | FAR { $$ = FAR_WORD; }
    ;

basic_specifiers_with_storage
    : storage_specifiers basic_type_word { $$ = specs_type_word($1, $2); }
    | basic_type_specifiers storage_class_word { $$ = specs_storage($1, $2, true); }
    | basic_specifiers_with_storage storage_or_qualifier { $$ = specs_storage_or_qualifier($1, $2, true); }
    | basic_specifiers_with_storage basic_type_word { $$ = specs_type_word($1, $2); }
    ;

basic_type_specifiers
    : basic_type_word { $$ = specs_type_word(nullptr, $1); }
    | type_qualifier_list basic_type_word { $$ = specs_type_word($1, $2); }
    | basic_type_specifiers type_qualifier { $$ = specs_qualifier($1, $2); }
    | basic_type_specifiers basic_type_word { $$ = specs_type_word($1, $2); }
    ;

tag_specifiers_with_storage
    : storage_specifiers tag_specifier { $$ = specs_tag($1, $2); }
    | tag_type_specifiers storage_class_word { $$ = specs_storage($1, $2, false); }
    | tag_specifiers_with_storage storage_or_qualifier { $$ = specs_storage_or_qualifier($1, $2, false); }
    ;

tag_type_specifiers
    : tag_specifier { $$ = specs_tag(nullptr, $1); }
    | type_qualifier_list tag_specifier { $$ = specs_tag($1, $2); }
    | tag_type_specifiers type_qualifier { $$ = specs_qualifier($1, $2); }
    ;

typedef_specifiers_with_storage
    : typedef_type_specifiers storage_class_word { $$ = specs_storage($1, $2, false); }
    | storage_specifiers TYPE_NAME { $$ = specs_typedef($1, $2); }
    | typedef_specifiers_with_storage storage_or_qualifier { $$ = specs_storage_or_qualifier($1, $2, false); }
    ;

typedef_type_specifiers
    : TYPE_NAME { $$ = specs_typedef(nullptr, $1); }
    | type_qualifier_list TYPE_NAME { $$ = specs_typedef($1, $2); }
    | typedef_type_specifiers type_qualifier { $$ = specs_qualifier($1, $2); }
    ;

storage_class_word
    : TYPEDEF { $$ = TYPEDEF_CLASS; }
    | EXTERN { $$ = EXTERN_CLASS; }
    | STATIC { $$ = STATIC_CLASS; }
    | AUTO { $$ = AUTO_CLASS; }
    | REGISTER { $$ = STATIC_CLASS; }
    ;

basic_type_word
    : INT { $$ = INT_WORD; }
    | CHAR { $$ = CHAR_WORD; }
    | SHORT { $$ = SHORT_WORD; }
    | LONG { $$ = type_word(LONG_WORD); }
    | FLOAT { $$ = type_word(FLOAT_WORD); }
    | DOUBLE { $$ = type_word(DOUBLE_WORD); }
    | SIGNED { $$ = SIGNED_WORD; }
    | UNSIGNED { $$ = UNSIGNED_WORD; }
    | VOID { $$ = VOID_WORD; }
    ;

tag_specifier
    : struct_or_union_specifier
    | enum_specifier
    ;

struct_or_union_specifier
    : struct_or_union '{' member_declaration_list '}' { $$ = untagged_body($1, $3); }
    | struct_or_union identifier_or_type_name { $<sue>$ = tag_begin($2, $1); }
      '{' member_declaration_list '}' { $$ = tag_end($<sue>3, $2, $1, $5); }
    | struct_or_union identifier_or_type_name { $$ = tag_reference($2, $1); }
    ;

struct_or_union
    : STRUCT { $$ = SUE_STRUCT_TYPE; }
    | UNION { $$ = SUE_UNION_TYPE; }
    ;

member_declaration_list
    : member_declaration
    | member_declaration_list member_declaration { $$ = join_members($1, $2); }
    ;

member_declaration
    : tag_type_specifiers ';' { $$ = unnamed_member($1); }
    | member_declarator_list ';'
    | untyped_member_declarator_list ';'
    ;

untyped_member_declarator_list
    : type_qualifier_list untyped_member_declarator { $$ = first_untyped_member($1, $2); }
    | untyped_member_declarator_list ',' untyped_member_declarator { $$ = next_member($1, $3); }
    ;

member_declarator_list
    : type_specifiers member_declarator { $$ = first_typed_member($1, $2); }
    | member_declarator_list ',' member_declarator { $$ = next_member($1, $3); }
    ;

member_declarator
    : declarator bit_field_width { $$ = member_declarator($1, $2); }
    | declarator { $$ = member_declarator($1, 0); }
    | bit_field_width { $$ = member_declarator(nullptr, $1); }
    ;

untyped_member_declarator
    : name_declarator bit_field_width { $$ = member_declarator($1, $2); }
    | name_declarator { $$ = member_declarator($1, 0); }
    | bit_field_width { $$ = member_declarator(nullptr, $1); }
    ;

bit_field_width
    : ':' constant_expression { $$ = const_value_of(const_of($2)); }
    ;

enum_specifier
    : ENUM '{' enumerator_list '}' { $$ = untagged_enum($3); }
    | ENUM identifier_or_type_name { $<sue>$ = tag_begin($2, SUE_ENUM_TYPE); }
      '{' enumerator_list '}' { $$ = enum_end($<sue>3, $2, $5); }
    | ENUM identifier_or_type_name { $$ = tag_reference($2, SUE_ENUM_TYPE); }
    ;

enumerator_list
    : identifier_or_type_name enumerator_value { $$ = enumerator(nullptr, $1, $2); }
    | enumerator_list ',' identifier_or_type_name enumerator_value { $$ = enumerator($1, $3, $4); }
    ;

enumerator_value
    : %empty { $$ = EnumValue{0, 0}; }
    | '=' constant_expression { $$ = EnumValue{const_value_of(const_of($2)), 1}; }
    ;

parameter_type_list
    : parameter_list { $$ = parameter_type_list($1, false); }
    | parameter_list ',' ELLIPSIS { $$ = parameter_type_list($1, true); }
    ;

parameter_list
    : parameter_declaration { $$ = add_parameter(nullptr, $1); }
    | parameter_list ',' parameter_declaration { $$ = add_parameter($1, $3); }
    ;

parameter_declaration
    : specifiers_with_storage { $$ = typed_parameter($1, nullptr, nullptr); }
    | specifiers_with_storage abstract_declarator { $$ = typed_parameter($1, nullptr, $2); }
    | specifiers_with_storage name_declarator { $$ = typed_parameter($1, $2, nullptr); }
    | specifiers_with_storage retyped_parameter_declarator { $$ = typed_parameter($1, $2, nullptr); }
    | storage_specifiers { $$ = untyped_parameter($1, nullptr, nullptr); }
    | storage_specifiers abstract_declarator { $$ = untyped_parameter($1, nullptr, $2); }
    | storage_specifiers name_declarator { $$ = untyped_parameter($1, $2, nullptr); }
    | type_specifiers { $$ = typed_parameter($1, nullptr, nullptr); }
    | type_specifiers abstract_declarator { $$ = typed_parameter($1, nullptr, $2); }
    | type_specifiers name_declarator { $$ = typed_parameter($1, $2, nullptr); }
    | type_specifiers retyped_parameter_declarator { $$ = typed_parameter($1, $2, nullptr); }
    | type_qualifier_list { $$ = untyped_parameter($1, nullptr, nullptr); }
    | type_qualifier_list abstract_declarator { $$ = untyped_parameter($1, nullptr, $2); }
    | type_qualifier_list name_declarator { $$ = untyped_parameter($1, $2, nullptr); }
    ;

identifier_list
    : IDENTIFIER { $$ = add_name(nullptr, $1); }
    | identifier_list ',' IDENTIFIER { $$ = add_name($1, $3); }
    ;

identifier_or_type_name
    : IDENTIFIER
    | TYPE_NAME
    ;

type_name
    : type_specifiers { $$ = typed_type_name($1, nullptr); }
    | type_specifiers abstract_declarator { $$ = typed_type_name($1, $2); }
    | type_qualifier_list { $$ = untyped_type_name($1, nullptr); }
    | type_qualifier_list abstract_declarator { $$ = untyped_type_name($1, $2); }
    ;

initializer_part
    : %empty { $$ = nullptr; }
    | '=' initializer { $$ = $2; }
    ;

initializer
    : '{' initializer_list '}' { $$ = list_initializer($2); }
    | '{' initializer_list ',' '}' { $$ = list_initializer($2); }
    | assignment_expression { $$ = expression_initializer($1); }
    ;

initializer_list
    : initializer { $$ = add_initializer(nullptr, $1); }
    | initializer_list ',' initializer { $$ = add_initializer($1, $3); }
    ;

/* --- Statements ------------------------------------------------------------ */

statement
    : labeled_statement { statement_done(); }
    | compound_statement { statement_done(); }
    | expression_statement { statement_done(); }
    | selection_statement { statement_done(); }
    | iteration_statement { statement_done(); }
    | jump_statement { statement_done(); }
    | assembly_statement
    ;

labeled_statement
    : identifier_or_type_name ':' { label_statement($1->name, current_line()); drop($1); } statement
    | CASE constant_expression ':' { case_label(const_of($2), current_line()); } statement
    | DEFAULT ':' { default_statement(current_line()); } statement
    ;

assembly_statement
    : ASM_BEGIN { assembly_statement($1); }
    ;

compound_statement
    : block_open block_body
    ;

block_body
    : '}' { close_block(false); }
    | block_declaration_list '}' { close_block(true); }
    | statement_list '}' { close_block(false); }
    | block_declaration_list statement_list '}' { close_block(false); }
    ;

block_open
    : '{' { open_block(); }
    ;

block_declaration_list
    : declaration
    | block_declaration_list declaration
    ;

old_style_parameter_declarations
    : declaration
    | old_style_parameter_declarations declaration
    ;

statement_list
    : statement
    | statement_list statement
    ;

expression_statement
    : optional_expression ';' { append_statement($1); }
    ;

if_part
    : IF '(' expression ')' { $<node>$ = if_begin($3, current_line()); } statement { $$ = $<node>5; }
    ;

selection_statement
    : if_part { if_end($1, current_line()); }
    | if_part ELSE { $<node>$ = if_else($1, current_line()); } statement { if_end($<node>3, current_line()); }
    | SWITCH '(' expression ')' { switch_begin(current_line()); } statement { switch_end($3, current_line()); }
    ;

iteration_statement
    : WHILE { while_top(current_line()); } '(' expression ')' { while_begin($4, current_line()); }
      statement { while_end(current_line()); }
    | DO { do_begin(current_line()); } statement WHILE { do_condition(current_line()); }
      '(' expression ')' ';' { do_end($7, current_line()); }
    | FOR '(' optional_expression ';' { for_init($3, current_line()); }
      optional_expression ';' { for_condition($6, current_line()); }
      optional_expression ')' { for_step($9, current_line()); }
      statement { for_end(current_line()); }
    ;

jump_statement
    : GOTO identifier_or_type_name ';' { goto_statement($2->name, current_line()); drop($2); }
    | CONTINUE ';' { continue_statement(current_line()); }
    | BREAK ';' { break_statement(current_line()); }
    | RETURN optional_expression ';' { return_statement($2, current_line()); }
    ;

/* --- External definitions ------------------------------------------------ */

program
    : external_declaration_list { end_of_unit(); }
    ;

external_declaration_list
    : external_declaration
    | external_declaration_list external_declaration
    ;

external_declaration
    : function_definition { end_external_declaration(); }
    | declaration { end_external_declaration(); }
    ;

function_definition
    : name_declarator { $<symbol>$ = begin_untyped_function(nullptr, $1); if (!$<symbol>$) YYABORT; }
      block_open { function_parameters($<symbol>2); } block_body { function_end($<symbol>2); }
    | specifiers_with_storage name_declarator { $<symbol>$ = begin_typed_function($1, $2); drop($1); if (!$<symbol>$) YYABORT; }
      block_open { function_parameters($<symbol>3); } block_body { function_end($<symbol>3); }
    | type_specifiers name_declarator { $<symbol>$ = begin_typed_function($1, $2); drop($1); if (!$<symbol>$) YYABORT; }
      block_open { function_parameters($<symbol>3); } block_body { function_end($<symbol>3); }
    | storage_specifiers name_declarator { $<symbol>$ = begin_untyped_function($1, $2); drop($1); if (!$<symbol>$) YYABORT; }
      block_open { function_parameters($<symbol>3); } block_body { function_end($<symbol>3); }
    | type_qualifier_list name_declarator { $<symbol>$ = begin_untyped_function($1, $2); drop($1); if (!$<symbol>$) YYABORT; }
      block_open { function_parameters($<symbol>3); } block_body { function_end($<symbol>3); }
    | old_style_head compound_statement { old_style_definition($1); }
    | old_style_head old_style_parameter_declarations compound_statement { old_style_definition($1); }
    ;

old_style_head
    : old_style_declarator { $$ = old_style_untyped(nullptr, $1); }
    | specifiers_with_storage old_style_declarator { $$ = old_style_typed($1, $2); }
    | type_specifiers old_style_declarator { $$ = old_style_typed($1, $2); }
    | storage_specifiers old_style_declarator { $$ = old_style_untyped($1, $2); }
    | type_qualifier_list old_style_declarator { $$ = old_style_untyped($1, $2); }
    ;

/* --- Declarators ------------------------------------------------------------ */

declarator
    : name_declarator { $$ = finish_declarator($1); }
    | retyped_declarator
    ;

retyped_declarator
    : retyped_inner_declarator
    | retyped_parameter_declarator
    ;

retyped_parameter_declarator
    : TYPE_NAME { $$ = bare_name($1); }
    | TYPE_NAME declarator_suffix { $$ = add_suffix(bare_name($1), $2); }
    | retyped_starred_declarator
    ;

retyped_starred_declarator
    : retyped_grouped_declarator
    | '*' retyped_parameter_declarator { $$ = add_pointer($2, nullptr); }
    | '*' type_qualifier_list retyped_parameter_declarator { $$ = add_pointer($3, $2); }
    ;

retyped_grouped_declarator
    : '(' retyped_starred_declarator ')' { $$ = $2; }
    | '(' retyped_starred_declarator ')' declarator_suffix { $$ = add_suffix($2, $4); }
    ;

retyped_inner_declarator
    : retyped_inner_group
    | '*' '(' grouped_type_name ')' { $$ = add_pointer($3, nullptr); }
    | '*' type_qualifier_list '(' grouped_type_name ')' { $$ = add_pointer($4, $2); }
    | '*' retyped_inner_declarator { $$ = add_pointer($2, nullptr); }
    | '*' type_qualifier_list retyped_inner_declarator { $$ = add_pointer($3, $2); }
    ;

retyped_inner_group
    : '(' retyped_inner_declarator ')' { $$ = $2; }
    | '(' grouped_type_name declarator_suffix ')' { $$ = add_suffix($2, $3); }
    | '(' retyped_inner_declarator ')' declarator_suffix { $$ = add_suffix($2, $4); }
    ;

grouped_type_name
    : TYPE_NAME { $$ = bare_name($1); }
    | '(' grouped_type_name ')' { $$ = $2; }
    ;

name_declarator
    : decorated_name_declarator
    | bare_name
    ;

decorated_name_declarator
    : suffixed_name_declarator
    | '*' name_declarator { $$ = add_pointer($2, nullptr); }
    | '*' type_qualifier_list name_declarator { $$ = add_pointer($3, $2); }
    ;

suffixed_name_declarator
    : bare_name declarator_suffix { $$ = add_suffix($1, $2); }
    | '(' decorated_name_declarator ')' { $$ = $2; }
    | '(' decorated_name_declarator ')' declarator_suffix { $$ = add_suffix($2, $4); }
    ;

bare_name
    : IDENTIFIER { $$ = bare_name($1); }
    | '(' bare_name ')' { $$ = $2; }
    ;

old_style_declarator
    : old_style_declarator_core
    | '*' old_style_declarator { $$ = add_pointer($2, nullptr); }
    | '*' type_qualifier_list old_style_declarator { $$ = add_pointer($3, $2); }
    ;

old_style_declarator_core
    : bare_name '(' identifier_list ')' { $$ = old_style_core($1, $3); }
    | '(' old_style_declarator ')' { $$ = $2; }
    | '(' old_style_declarator ')' declarator_suffix { $$ = add_suffix($2, $4); }
    ;

abstract_declarator
    : pointer_abstract_declarator
    | grouped_abstract_declarator
    | declarator_suffix
    ;

declarator_suffix
    : array_suffix
    | '(' { $<code>$ = open_parameter_scope(); } ')' { $$ = function_suffix(nullptr, false, $<code>2); }
    | '(' { $<code>$ = open_parameter_scope(); } parameter_type_list ')' { $$ = function_suffix($3, true, $<code>2); }
    ;

array_suffix
    : '[' ']' { $$ = array_suffix(nullptr, nullptr); }
    | '[' constant_expression ']' { $$ = array_suffix(nullptr, &$2); }
    | array_suffix '[' constant_expression ']' { $$ = array_suffix($1, &$3); }
    ;

pointer_abstract_declarator
    : '*' { $$ = abstract_pointer(nullptr, nullptr); }
    | '*' type_qualifier_list { $$ = abstract_pointer(nullptr, $2); }
    | '*' abstract_declarator { $$ = abstract_pointer($2, nullptr); }
    | '*' type_qualifier_list abstract_declarator { $$ = abstract_pointer($3, $2); }
    ;

grouped_abstract_declarator
    : '(' pointer_abstract_declarator ')' { $$ = $2; }
    | '(' grouped_abstract_declarator ')' { $$ = $2; }
    | '(' declarator_suffix ')' { $$ = $2; }
    | '(' pointer_abstract_declarator ')' declarator_suffix { $$ = add_abstract_suffix($2, $4); }
    ;

%%
