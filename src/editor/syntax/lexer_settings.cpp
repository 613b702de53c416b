/*
 * Holds the tables that tune the generic Lexer to its built-in languages: comment markers, string
 * forms, known words and behaviour flags. Each language has a function that builds a fresh
 * LexerSettings; kRows pairs it with a name, which builtinLexerNames lists and
 * builtinLexerSettings looks up to call the function. String forms are written with the chained
 * Form builder and converted by forms(), in an order that matters because the lexer tries them in
 * turn. Word lists go through words(), where later entries win, so cat() can extend one language's
 * list for another. The functions share constant strings and vectors, which must be constructed
 * before a language function runs.
 */
#include "editor/syntax/lexer_settings.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tolva::editor {

namespace {

// Markers for the word lists: each sets the kind of the texts after it until the next marker. The
// list kw, "if else", ct, "true" maps if and else to Keyword and true to Constant. Words placed
// before the first marker would become Text.
constexpr TokenKind kw = TokenKind::Keyword;
constexpr TokenKind ty = TokenKind::Type;
constexpr TokenKind fn = TokenKind::Function;
constexpr TokenKind ct = TokenKind::Constant;

// These strings are built during static initialisation, in the order written, as are the vectors
// further down. The language functions read them, so builtinLexerSettings must not be called from
// the static initialiser of another source file, which may run earlier.
const std::string D = "\"";
const std::string S = "'";
const std::string B = "`";
const std::string D3 = "\"\"\"";
const std::string S3 = "'''";

// Single characters, not whole operators: "==" or "<<=" needs no entry of its own. It contains @
// and #, which several of the languages using it also set as their decorator or use for
// directives.
const std::string kCFamilyOperators = "+-*/%=&|^!<>~?:@#";

// A string form, written as opener and closer with its attributes chained.
struct Form {
    // Starts with the LexString defaults: one line, no escapes, no embedded expressions, no
    // prefix, kind String. A bare Form(S, S) therefore takes a backslash as plain text and closes
    // at the next single quote.
    LexString s;
    // The setters below return *this, so they chain on a temporary. That reference dies with the
    // full expression; the list or vector it is written into must copy the form, as the uses here
    // do.
    Form(std::string open, std::string close) {
        s.open = std::move(open);
        s.close = std::move(close);
    }
    // With the escape set, the character after a backslash cannot close the form: in "a\"b" the
    // middle quote is text. Leave it out for raw forms, or a raw string ending in a backslash
    // would run past its closing quote.
    Form& esc() {
        s.escape = '\\';
        return *this;
    }
    // Lets the form stay open at the end of a line. The next line then resumes it from the line
    // state, where form number n is stored as mode n + 32.
    Form& ml() {
        s.multiline = true;
        return *this;
    }
    // An interpolating form must be number 30 or lower in its language's list. The line state
    // keeps the form number + 1 in five bits per level, so number 30 gives 31, the largest value
    // that fits, and number 31 would not.
    Form& interp(std::string open, std::string close) {
        s.interpOpen = std::move(open);
        s.interpClose = std::move(close);
        return *this;
    }
    // The prefix is kept apart from the opener and must not be repeated in it. Form(D,
    // D).prefix("b") still opens at the quote, but only where the identifier b stands right before
    // it.
    Form& prefix(std::string p) {
        s.prefix = std::move(p);
        return *this;
    }
    // Independent of interp(): shell and PHP strings use this alone, while Kotlin, Scala and Dart
    // strings combine both.
    Form& dollar() {
        s.dollar = true;
        return *this;
    }
    // For quoting that does not mean text, such as quoted names in SQL, which take kind Variable,
    // or the %...% operators of R.
    Form& kind(TokenKind k) {
        s.kind = k;
        return *this;
    }
    // Implicit on purpose of use: it lets forms() fill a vector of LexString from a range of Form,
    // and push_back take a Form directly. It returns a copy, so the Form stays usable.
    operator LexString() const { return s; }  // NOLINT: forms read as list entries
};

// A form's position here becomes its number in the line state, so reordering a list changes both
// which form is tried first and what a stored state means. The braces select the vector's range
// constructor, since a pointer to Form cannot itself become a LexString.
std::vector<LexString> forms(std::initializer_list<Form> list) {
    return {list.begin(), list.end()};
}

// Appends b after a, so where both name a word, b's kind wins. Start b with a kind marker: the
// kind carries over from the end of a, and after javaScriptWords() unmarked words would become
// types.
std::vector<WordItem> cat(std::vector<WordItem> a, std::initializer_list<WordItem> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> slashes = {"//"};
const std::vector<std::string> hash = {"#"};
// One pair at index 0, which the line state stores as mode 1. Languages that nest comments use the
// same pair and differ in nestComments alone.
const std::vector<std::array<std::string, 2>> cBlock = {{"/*", "*/"}};

// Python: four quote forms for each of the accepted prefixes; raw prefixes take
// no escapes and format prefixes interpolate.
std::vector<LexString> pythonStrings() {
    // The six format prefixes stand first, so the interpolating forms get numbers 0 to 23 (6
    // prefixes times 4 quotes) and fit the five bits of an interpolation level. Moved to the end
    // they would start at 11 times 4 = 44 and overflow it. In total 17 prefixes give 68 forms,
    // below the limit of 224. The empty entry is the unprefixed string.
    const char* prefixes[] = {"f", "F", "fr", "rf", "Fr", "rF", "",   "r", "R",
                              "b", "B", "u",  "U",  "rb", "br", "Rb", "bR"};
    std::vector<LexString> out;
    for (std::string_view p : prefixes) {
        // The two tests are independent: "rb" is raw, "f" is format, and "fr" is both, so it
        // interpolates but takes no escapes.
        bool raw = p.find_first_of("rR") != std::string_view::npos;
        bool format = p.find_first_of("fF") != std::string_view::npos;
        // Triple quotes go before single ones because they begin with the same character. Tried
        // the other way round, """ would read as an empty string followed by the start of a new
        // one.
        for (const std::string& q : {D3, S3, D, S}) {
            Form f(q, q);
            f.prefix(std::string(p));
            // Only the three-character quotes span lines; a plain quote left open does not carry
            // into the next line.
            if (q.size() == 3) f.ml();
            if (!raw) f.esc();
            if (format) f.interp("{", "}");
            out.push_back(f);
        }
    }
    return out;
}

// R: raw strings r"(...)", R'[...]' and the like.
std::vector<LexString> rStrings() {
    // The percent form colours operators such as %in% and %% as one token, and backticks hold
    // names. The percent sign is left out of the operator list in r(), since it is a form opener
    // here.
    std::vector<LexString> out = forms({
        Form(D, D).esc().ml(),
        Form(S, S).esc().ml(),
        Form("%", "%").kind(TokenKind::Operator),
        Form(B, B).kind(TokenKind::Variable),
    });
    // Two prefixes, two quotes and three brackets give 12 raw forms. For r"(a "b" c)" the opener
    // is "( and the closer is )", so the inner quotes do not end it. No escapes are set: a
    // backslash is text.
    const std::pair<std::string, std::string> brackets[] = {{"(", ")"}, {"[", "]"}, {"{", "}"}};
    for (const char* p : {"r", "R"}) {
        for (const std::string& q : {D, S}) {
            for (const auto& [open, close] : brackets) {
                out.push_back(Form(q + open, close + q).prefix(p).ml());
            }
        }
    }
    return out;
}

// Neighbouring literals are joined with nothing between them, so a line that continues must end in
// a space; otherwise "export " and "extends" would become one word. The items are views of
// literals, which live as long as the program, so the vector can be returned.
std::vector<WordItem> javaScriptWords() {
    return {
        kw,
        "async await break case catch class const continue debugger default delete do else export "
        "extends finally for from function get if import in instanceof let new of return set "
        "static super switch this throw try typeof var void while with yield as",
        ct,
        "true false null undefined NaN Infinity",
        ty,
        "Array Boolean Date Error Function JSON Map Math Number Object Promise Proxy Reflect "
        "RegExp Set String Symbol WeakMap WeakSet BigInt console window document globalThis",
    };
}

// Shared by c() and cpp(). It ends under the Constant marker, so an extension has to open with a
// marker of its own.
std::vector<WordItem> cWords() {
    return {
        kw,
        "auto break case const continue default do else enum extern for goto if inline register "
        "restrict return sizeof static struct switch typedef union volatile while _Alignas "
        "_Alignof _Atomic _Bool _Generic _Noreturn _Static_assert _Thread_local",
        ty,
        "char double float int long short signed unsigned void size_t ssize_t int8_t int16_t "
        "int32_t int64_t uint8_t uint16_t uint32_t uint64_t bool FILE",
        ct,
        "NULL true false",
    };
}

// The template literal is form number 2: left open at a line end it is stored as mode 34, and as 3
// in an interpolation level. With $ as an identifier character, $el is one name.
LexerSettings javaScriptLike(std::vector<WordItem> wordList) {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({
            Form(D, D).esc(),
            Form(S, S).esc(),
            Form(B, B).esc().ml().interp("${", "}"),
        }),
        .words = words(wordList),
        .identChars = "$",
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .regexps = true,
        .operators = kCFamilyOperators,
    };
}

// Backtick strings are raw, so they span lines without escapes. capitalTypes stays off because in
// Go a capital letter marks an exported name of whatever sort, not a type.
LexerSettings go() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({Form(D, D).esc(), Form(S, S).esc(), Form(B, B).ml()}),
        .words = words({
            kw,
            "break case chan const continue default defer else fallthrough for func go goto if "
            "import interface map package range return select struct switch type var",
            ty,
            "any bool byte comparable complex64 complex128 error float32 float64 int int8 int16 "
            "int32 int64 rune string uint uint8 uint16 uint32 uint64 uintptr",
            ct,
            "true false nil iota",
            fn,
            "append cap clear close complex copy delete imag len make max min new panic print "
            "println real recover",
        }),
        .calls = true,
        .operators = kCFamilyOperators,
    };
}

LexerSettings javaScript() {
    return javaScriptLike(javaScriptWords());
}

// The added list overrides the base one: void is a Keyword in javaScriptWords() but appears again
// under ty here, so it is a Type in TypeScript and stays a Keyword in JavaScript.
LexerSettings typeScript() {
    return javaScriptLike(cat(
        javaScriptWords(), {
                               kw,
                               "abstract declare enum implements interface keyof namespace private "
                               "protected public readonly type infer is satisfies override module",
                               ty,
                               "any boolean never number object string symbol unknown void bigint",
                           }));
}

// More lenient than strict JSON: comments and single-quoted strings are accepted. Property names
// are quoted and so coloured by the string forms; the keys flag concerns bare names and is left
// off.
LexerSettings json() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({Form(D, D).esc(), Form(S, S).esc()}),
        .words = words({
            ct,
            "true false null",
        }),
        .operators = ":",
    };
}

LexerSettings python() {
    return {
        .lineComments = hash,
        .strings = pythonStrings(),
        .words = words({
            kw,
            "and as assert async await break class continue def del elif else except finally for "
            "from global if import in is lambda nonlocal not or pass raise return try while with "
            "yield match case",
            ct,
            "True False None NotImplemented Ellipsis __name__ __file__",
            ty,
            "int float str bytes bool list dict set tuple object type complex frozenset bytearray "
            "range Exception",
            fn,
            "print len open isinstance super self cls",
        }),
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .operators = kCFamilyOperators,
    };
}

LexerSettings rust() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .nestComments = true,
        .strings = forms({
            Form(D, D).esc().ml(),
            Form(D, D).prefix("b").esc().ml(),
            Form("#" + D, D + "#").prefix("r").ml(),
            Form(D, D).prefix("r").ml(),
            Form(S, S).esc(),
        }),
        .words = words({
            kw,
            "as async await break const continue crate dyn else enum extern fn for if impl in let "
            "loop match mod move mut pub ref return self Self static struct super trait type "
            "unsafe use where while yield",
            ty,
            "bool char f32 f64 i8 i16 i32 i64 i128 isize str u8 u16 u32 u64 u128 usize String Vec "
            "Option Result Box",
            ct,
            "true false None Some Ok Err",
        }),
        .capitalTypes = true,
        .calls = true,
        .decorator = '#',
        .operators = kCFamilyOperators,
    };
}

LexerSettings c() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({Form(D, D).esc(), Form(S, S).esc()}),
        .words = words(cWords()),
        .calls = true,
        .directives = true,
        .operators = kCFamilyOperators,
    };
}

// The raw string carries its R in the opener instead of using prefix(), and closes at )" so that
// R"(a "b" c)" stays whole. The words extend C's and also include Objective-C ones such as nil,
// YES and NO.
LexerSettings cpp() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({Form(D, D).esc(), Form(S, S).esc(), Form("R" + D + "(", ")" + D).ml()}),
        .words = words(
            cat(cWords(),
                {
                    kw,
                    "alignas alignof and asm catch class concept consteval constexpr constinit "
                    "co_await co_return co_yield decltype delete dynamic_cast explicit export "
                    "friend mutable namespace new noexcept not operator or private protected "
                    "public reinterpret_cast requires static_assert static_cast template this "
                    "thread_local throw try typeid typename using virtual xor override final "
                    "@interface @implementation @end @property self",
                    ty,
                    "wchar_t char8_t char16_t char32_t std string vector map",
                    ct,
                    "nullptr nil YES NO",
                })),
        .capitalTypes = true,
        .calls = true,
        .directives = true,
        .operators = kCFamilyOperators,
    };
}

// Text blocks are listed ahead of plain strings because both begin with a quote. They take
// escapes, unlike Kotlin's triple-quoted strings.
LexerSettings java() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({Form(D3, D3).esc().ml(), Form(D, D).esc(), Form(S, S).esc()}),
        .words = words({
            kw,
            "abstract assert break case catch class const continue default do else enum extends "
            "final finally for goto if implements import instanceof interface native new package "
            "private protected public return static strictfp super switch synchronized this throw "
            "throws transient try volatile while var record sealed permits yield",
            ty,
            "boolean byte char double float int long short void String Object Integer",
            ct,
            "true false null",
        }),
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .operators = kCFamilyOperators,
    };
}

// Triple-quoted strings take no escapes but still interpolate, so a backslash there is text while
// ${name} is an expression.
LexerSettings kotlin() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .nestComments = true,
        .strings = forms({
            Form(D3, D3).ml().interp("${", "}").dollar(),
            Form(D, D).esc().interp("${", "}").dollar(),
            Form(S, S).esc(),
        }),
        .words = words({
            kw,
            "as break class continue do else for fun if in interface is object package return "
            "super this throw try typealias typeof val var when while by catch constructor "
            "delegate dynamic field file finally get import init param property receiver set "
            "setparam where actual abstract annotation companion const crossinline data enum "
            "expect external final infix inline inner internal lateinit noinline open operator out "
            "override private protected public reified sealed suspend tailrec vararg",
            ct,
            "true false null",
            ty,
            "Any Boolean Byte Char Double Float Int Long Nothing Short String Unit",
        }),
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .operators = kCFamilyOperators,
    };
}

// For each prefix the triple form precedes the single one. The raw forms interpolate without
// escapes, so the \n in raw"a\nb" is two plain characters; the unprefixed strings do not
// interpolate, and a $ in them is text. The interpolating forms take numbers 0 to 5.
LexerSettings scala() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .nestComments = true,
        .strings = forms({
            Form(D3, D3).prefix("s").esc().ml().interp("${", "}").dollar(),
            Form(D, D).prefix("s").esc().interp("${", "}").dollar(),
            Form(D3, D3).prefix("f").esc().ml().interp("${", "}").dollar(),
            Form(D, D).prefix("f").esc().interp("${", "}").dollar(),
            Form(D3, D3).prefix("raw").ml().interp("${", "}").dollar(),
            Form(D, D).prefix("raw").interp("${", "}").dollar(),
            Form(D3, D3).ml(),
            Form(D, D).esc(),
            Form(S, S).esc(),
            Form(B, B).kind(TokenKind::Variable),
        }),
        .words = words({
            kw,
            "abstract case catch class def derives do else end enum export extends extension final "
            "finally for forSome given if implicit import inline lazy match new object opaque "
            "override package private protected return sealed super then this throw trait "
            "transparent try type using val var while with yield",
            ty,
            "Any AnyRef AnyVal Boolean Byte Char Double Float Int Long Nothing Null Short String "
            "Unit",
            ct,
            "true false null None Some Nil",
        }),
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .operators = kCFamilyOperators,
    };
}

LexerSettings swift() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .nestComments = true,
        .strings = forms({Form(D3, D3).esc().ml(), Form(D, D).esc()}),
        .words = words({
            kw,
            "associatedtype class deinit enum extension fileprivate func import init inout "
            "internal let open operator private precedencegroup protocol public rethrows static "
            "struct subscript typealias var break case catch continue default defer do else "
            "fallthrough for guard if in repeat return throw switch where while as is try await "
            "async throws some any self Self super actor nonisolated isolated mutating nonmutating "
            "override weak unowned lazy final required convenience",
            ct,
            "true false nil",
            ty,
            "Int Double Float String Bool Character Array Dictionary Set Optional Void",
        }),
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .directives = true,
        .operators = kCFamilyOperators,
    };
}

// Strings prefixed with r drop escapes, interpolation and $name together. Their triple forms again
// precede the single ones, for both quote characters.
LexerSettings dart() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .nestComments = true,
        .strings = forms({
            Form(D3, D3).esc().ml().interp("${", "}").dollar(),
            Form(S3, S3).esc().ml().interp("${", "}").dollar(),
            Form(D, D).esc().interp("${", "}").dollar(),
            Form(S, S).esc().interp("${", "}").dollar(),
            Form(D3, D3).prefix("r").ml(),
            Form(S3, S3).prefix("r").ml(),
            Form(D, D).prefix("r"),
            Form(S, S).prefix("r"),
        }),
        .words = words({
            kw,
            "abstract as assert async await base break case catch class const continue covariant "
            "default deferred do else enum export extends extension external factory final finally "
            "for get hide if implements import in interface is late library mixin new on operator "
            "part required rethrow return sealed set show static super switch sync this throw try "
            "typedef var when while with yield",
            ty,
            "bool double dynamic int num void Never Null Object String List Map Set Iterable "
            "Future FutureOr Stream Function Record Symbol Type",
            ct,
            "true false null",
        }),
        .identChars = "$",
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .operators = kCFamilyOperators,
    };
}

// The markers @ and $ are not identifiers, so they are part of the opener instead of a prefix. In
// @"C:\dir\" the backslashes are text and the last quote closes the string.
LexerSettings cSharp() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({
            Form("@" + D, D).ml(),
            Form("$" + D, D).esc().interp("{", "}"),
            Form(D, D).esc(),
            Form(S, S).esc(),
        }),
        .words = words({
            kw,
            "abstract as base break case catch checked class const continue default delegate do "
            "else enum event explicit extern finally fixed for foreach goto if implicit in "
            "interface internal is lock namespace new operator out override params private "
            "protected public readonly ref return sealed sizeof stackalloc static struct switch "
            "this throw try typeof unchecked unsafe using virtual volatile while async await var "
            "get set init record when where yield",
            ty,
            "bool byte char decimal double float int long object sbyte short string uint ulong "
            "ushort void dynamic",
            ct,
            "true false null",
        }),
        .capitalTypes = true,
        .calls = true,
        .directives = true,
        .operators = kCFamilyOperators,
    };
}

// Single quotes take neither escapes nor variables, so $HOME is a variable in double quotes and
// text in single ones. The hyphen in identChars keeps a command such as apt-get one name. calls is
// off, as shell functions are called without parentheses.
LexerSettings shell() {
    return {
        .lineComments = hash,
        .strings = forms({Form(D, D).esc().ml().dollar(), Form(S, S).ml(), Form(B, B).esc()}),
        .words = words({
            kw,
            "if then else elif fi case esac for select while until do done in function time coproc "
            "return exit break continue local export declare readonly unset shift source alias "
            "eval exec set trap",
            fn,
            "echo printf cd pwd test read mkdir rm cp mv ls cat grep sed awk find xargs sudo chmod "
            "chown curl git go bun npm",
        }),
        .identChars = "-",
        .variables = true,
        .operators = "|&;<>=!*?",
    };
}

// The extra identifier characters let a whole key count as one name: in app.kubernetes.io/name:
// web everything before the colon is the property.
LexerSettings yaml() {
    return {
        .lineComments = hash,
        .strings = forms({Form(D, D).esc(), Form(S, S)}),
        .words = words({
            ct,
            "true false null yes no on off True False Null ~",
        }),
        .identChars = "-./",
        .keys = true,
        .operators = "|>-*&!?:",
    };
}

// Both triple forms precede the single ones. Single-quoted strings are literal, so 'C:\tmp\'
// closes at its last quote. The second comment marker also covers INI-style comments.
LexerSettings toml() {
    return {
        .lineComments = {"#", ";"},
        .strings =
            forms({Form(D3, D3).esc().ml(), Form(S3, S3).ml(), Form(D, D).esc(), Form(S, S)}),
        .words = words({
            ct,
            "true false",
        }),
        .identChars = "-.",
        .operators = "=",
    };
}

// Words are lower-cased before lookup, so SELECT finds select; an entry written here with a
// capital could never match. null stands in both the keyword and the constant list, and the later
// one makes it a Constant. Double quotes and backticks enclose names, hence Variable.
LexerSettings sql() {
    return {
        .lineComments = {"--"},
        .blockComments = cBlock,
        .strings = forms({
            Form(S, S).ml(),
            Form(D, D).kind(TokenKind::Variable),
            Form(B, B).kind(TokenKind::Variable),
        }),
        .words = words({
            kw,
            "select from where and or not insert into values update set delete create table drop "
            "alter add column index view as on join left right inner outer full cross group by "
            "order having limit offset union all distinct case when then else end is null in "
            "exists between like primary key foreign references default unique check constraint "
            "begin commit rollback transaction if returning with recursive asc desc trigger "
            "function procedure replace temporary temp database schema grant revoke cascade "
            "conflict do nothing using natural explain analyze pragma vacuum",
            ty,
            "int integer bigint smallint tinyint real float double decimal numeric text varchar "
            "char boolean bool date time timestamp blob json jsonb uuid serial",
            ct,
            "true false null",
        }),
        .foldCase = true,
        .calls = true,
        .operators = "+-*/%=<>!|",
    };
}

LexerSettings r() {
    return {
        .lineComments = hash,
        .strings = rStrings(),
        .words = words({
            kw,
            "if else repeat while function for in next break return",
            ct,
            "TRUE FALSE NULL NA NA_integer_ NA_real_ NA_complex_ NA_character_ Inf NaN",
            fn,
            "library require source print cat paste paste0 stop warning message invisible",
        }),
        .identChars = ".",
        .calls = true,
        .operators = "+-*/^=&|!<>~?:$@\\",
    };
}

// With ? and ! as identifier characters, empty? and save! are single names, and the keyword
// defined? can match as a whole.
LexerSettings ruby() {
    return {
        .lineComments = hash,
        .strings = forms({Form(D, D).esc().ml().interp("#{", "}"), Form(S, S).esc().ml()}),
        .words = words({
            kw,
            "alias and begin break case class def defined? do else elsif end ensure for if in "
            "module next not or redo rescue retry return self super then undef unless until when "
            "while yield require require_relative attr_accessor attr_reader attr_writer private "
            "protected public",
            ct,
            "true false nil",
        }),
        .identChars = "?!",
        .capitalTypes = true,
        .calls = true,
        .operators = kCFamilyOperators,
    };
}

// The block opener begins with the line comment marker, so --[[ counts as a block only when the
// pairs are tested before the line markers. Long strings in [[ ]] span lines and take no escapes.
LexerSettings lua() {
    return {
        .lineComments = {"--"},
        .blockComments = {{"--[[", "]]"}},
        .strings = forms({Form("[[", "]]").ml(), Form(D, D).esc(), Form(S, S).esc()}),
        .words = words({
            kw,
            "and break do else elseif end for function goto if in local not or repeat return then "
            "until while",
            ct,
            "true false nil",
        }),
        .calls = true,
        .operators = "+-*/%^#=<>~.:",
    };
}

LexerSettings php() {
    return {
        .lineComments = {"//", "#"},
        .blockComments = cBlock,
        .strings = forms({Form(D, D).esc().ml().dollar(), Form(S, S).esc().ml()}),
        .words = words({
            kw,
            "abstract and array as break callable case catch class clone const continue declare "
            "default do echo else elseif empty enddeclare endfor endforeach endif endswitch "
            "endwhile extends final finally fn for foreach function global goto if implements "
            "include include_once instanceof insteadof interface isset list match namespace new or "
            "print private protected public readonly require require_once return static switch "
            "throw trait try unset use var while xor yield",
            ct,
            "true false null TRUE FALSE NULL",
        }),
        .capitalTypes = true,
        .calls = true,
        .variables = true,
        .operators = kCFamilyOperators,
    };
}

LexerSettings dockerfile() {
    return {
        .lineComments = hash,
        .strings = forms({Form(D, D).esc().dollar(), Form(S, S)}),
        .words = words({
            kw,
            "FROM AS RUN CMD LABEL MAINTAINER EXPOSE ENV ADD COPY ENTRYPOINT VOLUME USER WORKDIR "
            "ARG ONBUILD STOPSIGNAL HEALTHCHECK SHELL",
        }),
        .identChars = "-",
        .variables = true,
        .operators = "=&|;<>",
    };
}

// Targets are coloured through keys: in out/app.o: main.c the slash and dot belong to the name, so
// the whole target before the colon is a property.
LexerSettings makefile() {
    return {
        .lineComments = hash,
        .strings = forms({Form(D, D).esc().dollar(), Form(S, S)}),
        .words = words({
            kw,
            "ifeq ifneq ifdef ifndef else endif include define endef export override .PHONY",
        }),
        .identChars = "-./",
        .keys = true,
        .variables = true,
        .operators = "=:?+!@",
    };
}

// calls is off, so in rpc Get(Req) the name Get is not coloured as a function; being an unknown
// capitalised name, it is a type like Req.
LexerSettings protobuf() {
    return {
        .lineComments = slashes,
        .blockComments = cBlock,
        .strings = forms({Form(D, D).esc(), Form(S, S).esc()}),
        .words = words({
            kw,
            "syntax package import option message enum service rpc returns repeated optional "
            "required oneof map reserved extend extensions to max stream public weak",
            ty,
            "double float int32 int64 uint32 uint64 sint32 sint64 fixed32 fixed64 sfixed32 "
            "sfixed64 bool string bytes",
            ct,
            "true false",
        }),
        .capitalTypes = true,
        .operators = "=<>",
    };
}

// The spread "..." has an empty closer, so the form ends right after its opener and gives one
// Punctuation token without swallowing the name that follows.
LexerSettings graphQL() {
    return {
        .lineComments = hash,
        .strings = forms({
            Form(D3, D3).ml(),
            Form(D, D).esc(),
            Form("...", "").kind(TokenKind::Punctuation),
        }),
        .words = words({
            kw,
            "query mutation subscription fragment on type interface union enum input scalar schema "
            "extend implements directive repeatable",
            ty,
            "Int Float String Boolean ID",
            ct,
            "true false null",
        }),
        .capitalTypes = true,
        .keys = true,
        .decorator = '@',
        .variables = true,
        .operators = "!=:|&",
    };
}

// The multiline form opens at two backslashes. Its closer cannot be empty, since that would end
// the form right after the opener; and as it is not multiline, the next line has to open it again.
LexerSettings zig() {
    return {
        .lineComments = slashes,
        .strings = forms({
            Form(D, D).esc(),
            Form(S, S).esc(),
            // A multiline-string line runs to the end of its line: text holds no NUL.
            Form("\\\\", std::string(1, '\0')),
        }),
        .words = words({
            kw,
            "addrspace align allowzero and anyframe anytype asm async await break callconv catch "
            "comptime const continue defer else enum errdefer error export extern fn for if inline "
            "linksection noalias noinline nosuspend opaque or orelse packed pub resume return "
            "struct suspend switch test threadlocal try union unreachable usingnamespace var "
            "volatile while",
            ty,
            "i8 u8 i16 u16 i32 u32 i64 u64 i128 u128 isize usize f16 f32 f64 f80 f128 bool void "
            "noreturn type anyerror comptime_int comptime_float",
            ct,
            "true false null undefined",
        }),
        .capitalTypes = true,
        .calls = true,
        .decorator = '@',
        .operators = kCFamilyOperators,
    };
}

// assignKeys colours the first name of a path: at services in services.nginx.enable = true the
// scan skips .nginx.enable and the blanks and finds a single "=". A comparison with "==" does not
// count. The hyphen is part of names, so a-b is one name and not a subtraction.
LexerSettings nix() {
    return {
        .lineComments = hash,
        .blockComments = cBlock,
        .strings = forms({
            Form(D, D).esc().ml().interp("${", "}"),
            Form("''", "''").ml().interp("${", "}"),
        }),
        .words = words({
            kw,
            "assert else if in inherit let or rec then with",
            ct,
            "true false null builtins",
            fn,
            "import abort throw derivation toString map removeAttrs baseNameOf dirOf isNull "
            "fetchTarball fetchGit",
        }),
        .identChars = "-",
        .assignKeys = true,
        .operators = "+-*/=<>!&|?:@",
    };
}

// Both attribute names and calls are recognised: in name = lower(x), name is a property by its "="
// and lower a function by its parenthesis.
LexerSettings hcl() {
    return {
        .lineComments = {"#", "//"},
        .blockComments = cBlock,
        .strings = forms({Form(D, D).esc().interp("${", "}")}),
        .words = words({
            kw,
            "for in if else endif endfor resource data variable output module provider locals "
            "terraform",
            ty,
            "string number bool list map set object tuple any",
            ct,
            "true false null",
        }),
        .identChars = "-",
        .calls = true,
        .assignKeys = true,
        .operators = "+-*/%=<>!&|?:",
    };
}

// Constants are listed in both spellings, since foldCase is off and true and True are looked up as
// different words.
LexerSettings jinja() {
    return {
        .strings = forms({Form(D, D).esc(), Form(S, S).esc()}),
        .words = words({
            kw,
            "for in if elif else endif endfor set endset macro endmacro call endcall block "
            "endblock extends include import from as with endwith without context filter endfilter "
            "raw endraw autoescape endautoescape trans endtrans pluralize do continue break and or "
            "not is recursive scoped required ignore missing",
            ct,
            "true false none True False None",
        }),
        .calls = true,
        .operators = "+-*/%=<>!|~:?",
    };
}

struct Row {
    std::string_view name;
    // A pointer to the building function rather than finished settings: this keeps the table
    // constexpr and builds a language's vectors and word map only when asked for.
    LexerSettings (*make)();
};

// The single registry of languages: a new one needs a function above and a row here. Row order is
// the order builtinLexerNames reports, and if a name appeared twice, the lookup would stop at the
// first.
constexpr Row kRows[] = {
    {"Go", go},
    {"JavaScript", javaScript},
    {"TypeScript", typeScript},
    {"JSON", json},
    {"Python", python},
    {"Rust", rust},
    {"C", c},
    {"C++", cpp},
    {"Java", java},
    {"Kotlin", kotlin},
    {"Scala", scala},
    {"Swift", swift},
    {"Dart", dart},
    {"C#", cSharp},
    {"Shell", shell},
    {"YAML", yaml},
    {"TOML", toml},
    {"SQL", sql},
    {"R", r},
    {"Ruby", ruby},
    {"Lua", lua},
    {"PHP", php},
    {"Dockerfile", dockerfile},
    {"Makefile", makefile},
    {"Protobuf", protobuf},
    {"GraphQL", graphQL},
    {"Zig", zig},
    {"Nix", nix},
    {"Jinja", jinja},
    {"HCL", hcl},
};

}  // namespace

// The array is filled on the first call and then kept for the life of the program, so the returned
// span stays valid. Initialisation of a local static is thread-safe.
std::span<const std::string_view> builtinLexerNames() {
    static const auto names = [] {
        // The size comes from kRows, so a new row needs no change here.
        std::array<std::string_view, std::size(kRows)> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = kRows[i].name;
        return out;
    }();
    return names;
}

// Matches the exact spelling, case included: "C++" is found, "c++" is not. Each call builds the
// whole settings object again, so keep the result if it is needed often.
LexerSettings builtinLexerSettings(std::string_view name) {
    for (const Row& row : kRows) {
        if (row.name == name) return row.make();
    }
    // An unknown name is no error: the result is default settings with no words, strings, comments
    // or operators. A caller that must tell the difference can check the name against
    // builtinLexerNames.
    return {};
}

}  // namespace tolva::editor
