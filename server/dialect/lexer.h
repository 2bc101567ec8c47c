// Tokenizer for the Oracle SQL the module sends: string literals with doubled quotes,
// q'[...]' and N'...' literals, quoted identifiers, comments, numbers and operators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dialect::detail {

enum class Tok {
    End,     // end of input
    Ident,   // unquoted identifier or keyword (text as written)
    QIdent,  // "quoted identifier" (value holds the name without quotes)
    String,  // 'literal' (value holds the decoded text)
    Number,  // numeric literal (text as written)
    Op,      // operator or punctuation: ( ) , . ; + - * / || = <> != ^= < > <= >= := =>
};

struct Token {
    Tok kind = Tok::End;
    std::string_view text;  // the token as written in the source
    std::string value;      // decoded value of String and QIdent tokens
    std::size_t pos = 0;    // byte offset in the source

    bool isOp(std::string_view op) const { return kind == Tok::Op && text == op; }
    // Unquoted identifier equal to the given upper-case word, ignoring case.
    bool isWord(std::string_view upperWord) const;
};

// Splits the source into tokens; the last token is always Tok::End. On a lexical error
// returns false and sets error to an Oracle-style message naming the position.
bool tokenize(std::string_view source, std::vector<Token>& tokens, std::string& error);

// "line L, column C" for a byte offset of the source (columns count characters).
std::string describePosition(std::string_view source, std::size_t pos);

// Appends text between two quote characters, each quote character inside doubled: the one
// way the dialect writes SQLite string literals ('it''s'), names (`a``b`) and labels ("A""B").
void appendQuoted(std::string& out, std::string_view text, char quote);
std::string quoted(std::string_view text, char quote);

// ASCII upper-case copy.
std::string upper(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace dialect::detail
