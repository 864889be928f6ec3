// A statement's tokens as the Firebird 3 server's SQL lexer reads them.
//
// What a statement names can be judged from its text only when the text is
// read exactly as the server reads it: a literal or comment that the reader
// takes for longer or shorter than the server does hides a name from the
// reader, or shows it one that is not there. So this reader follows the
// server's rules for every form, not the SQL standard's:
//   - blanks are space, tab, line feed and carriage return; a line ends at a
//     line feed or a carriage return;
//   - "--" comments run to the end of the line, "/* */" comments to the first
//     "*/", both only where a token may start;
//   - '...' and "..." with the quote doubled inside (a double-quoted text is a
//     string in dialect 1 and a name in dialect 3);
//   - q'<c>...<c>' and Q'...', any delimiter character c, where "(", "[", "{"
//     and "<" close with their partner; only where a token starts ("aq'x'" is
//     the name AQ and a string);
//   - X'hex' (an even number of hex digits; other such text is the name X and
//     a string), 0x hex numbers of at most 16 digits, numbers with a point and
//     an exponent as the server reads them (so that "1q'...'" is the number 1
//     and a literal);
//   - _charset introducers ("_win1252'...'": the introducer takes every name
//     character after "_", so "_q'x'" is the introducer _Q and a string);
//   - names start with a letter, "{" or "}" and go on with letters, digits,
//     "_", "$", "{" and "}"; the server upper-cases ASCII letters only.
// The server takes a statement up to its first zero byte and drops one ";"
// after its last blanks. A statement that cannot be read whole (an open
// literal or comment, a q-literal that does not close or has a blank
// delimiter, a zero byte) gets no tokens: the server would refuse it or read
// it otherwise, and nothing can be said of what it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db {

struct TFbToken {
    enum class TKind {
        Name,        // an unquoted name or keyword, upper-cased as the catalogue spells it
        QuotedName,  // a double-quoted text, its doubled quotes read as one: a name in dialect 3
        Text,        // a string literal ('...', q'...', X'...'), as written
        Number,      // as written
        Introducer,  // "_" and a character set's name, as written
        Symbol,      // punctuation, one character or a two-character operator
    };
    TKind Kind;
    std::string Text;
};

// Why a statement cannot be read whole.
enum class TFbUnreadable {
    None,
    OpenText,             // a '...' or "..." text that does not close
    OpenComment,          // a /* comment that does not close
    OpenAlternativeText,  // q'... that does not close
    BlankDelimiter,       // q' followed by a blank
    ZeroByte,             // the server would read the statement only up to it
};

struct TFbStatement {
    std::vector<TFbToken> Tokens;
    TFbUnreadable Unreadable = TFbUnreadable::None;
};

// The tokens of Statement, or why it cannot be read whole (then no tokens).
TFbStatement ReadFbStatement(std::string_view Statement);

}  // namespace db
