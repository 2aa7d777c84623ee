#pragma once
#include <array>

// The stored form of the built-in English words: a digit or a sign stands
// in for 22 of the lower-case letters. A stored word is turned back into
// its text by the steps in order, each replacing every `from` by its `to`.
// Words never hold these digits or signs, and no letter is a step's input,
// so no step undoes another.
namespace tolvik {

struct CharSubstitution {
    char16_t from, to;
};

inline constexpr std::array<CharSubstitution, 22> kStoredWordSubstitutions = {{
    {u'0', u'e'}, {u'1', u't'}, {u'2', u'a'}, {u'3', u'o'}, {u'4', u'i'}, {u'5', u'n'},
    {u'6', u's'}, {u'7', u'r'}, {u'8', u'h'}, {u'9', u'l'}, {u'#', u'd'}, {u'$', u'c'},
    {u'%', u'u'}, {u'&', u'm'}, {u'*', u'f'}, {u'+', u'p'}, {u'/', u'g'}, {u':', u'w'},
    {u';', u'y'}, {u'<', u'b'}, {u'=', u'v'}, {u'>', u'k'},
}};

}  // namespace tolvik
