#pragma once

#include <cctype>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Names for the cases of a parameterised test, made from what a case holds
// (its name, text, type or values) and never from its bytes: a name copied
// from a failure stays the same from build to build and reruns that case.
//
//     INSTANTIATE_TEST_SUITE_P(Led, LedColors, ::testing::Values(...),
//                              tarnek_test::named_by(&ColorCase::color));
//     INSTANTIATE_TEST_SUITE_P(Gate, TruthTables, ::testing::Values(...),
//                              tarnek_test::named_by([](const TruthCase& c) {
//                                  return tarnek_test::test_name(c.type, c.inputs);
//                              }));
//
// GoogleTest refuses two equal names in one instantiation when the program
// starts (and so when the build lists its tests): a table whose cases would
// share a name cannot slip through. A case struct also gets a PrintTo beside
// it, so that a failure shows the case in readable form.
namespace tarnek_test {

namespace test_names_detail {

template <class T>
struct is_pair : std::false_type
{
};

template <class First, class Second>
struct is_pair<std::pair<First, Second>> : std::true_type
{
};

template <class T, class = void>
struct is_range : std::false_type
{
};

template <class T>
struct is_range<
    T, std::void_t<decltype(std::begin(std::declval<const T&>())), decltype(std::end(std::declval<const T&>()))>>
    : std::true_type
{
};

template <class Part>
void write_part(std::ostream& out, const Part& part)
{
    if constexpr (std::is_same_v<Part, bool>) {
        out << (part ? "true" : "false");
    } else if constexpr (is_pair<Part>::value) {
        write_part(out, part.first);
        out << '_';
        write_part(out, part.second);
    } else if constexpr (is_range<Part>::value && !std::is_convertible_v<const Part&, std::string_view>) {
        const char* separator = "";
        for (const auto& element : part) {
            out << separator;
            write_part(out, element);
            separator = "_";
        }
    } else {
        out << part;
    }
}

}  // namespace test_names_detail

// A valid test name from any parts: each part written out (texts as they
// are, numbers to 15 digits, truth values as true or false, a pair or a list
// as its elements), the parts joined by "_", and every character but a letter
// or a digit made "_". So "4.7 k" gives "4_7_k", ("And Gate", {1, 0}) gives
// "And_Gate_1_0" and the updates {{"Temp", "30"}, {"Force_N", "0"}} give
// "Temp_30_Force_N_0". A name that would be empty is "empty".
template <class... Parts>
std::string test_name(const Parts&... parts)
{
    std::ostringstream text;
    text.precision(15);  // 2.4 stays "2.4", and 2.4 - 5e-13 differs from it
    const char* separator = "";
    ((text << separator, test_names_detail::write_part(text, parts), separator = "_"), ...);
    std::string name = text.str();
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name.empty() ? "empty" : name;
}

// A text whose blanks and punctuation are the point of its case, spelled out
// for a name: letters and digits stay, a blank between two words separates
// them, and every other character is a word of its own, so ".tran\t1u" gives
// "Dot_tran_Tab_1u" and "* # x" "Star_Space_Hash_Space_x" where test_name
// would give "_tran_1u" and "____x".
inline std::string spelled(const std::string& text)
{
    static const char* const kNames[][2] = {
        {" ", "Space"},    {"\t", "Tab"},     {"\n", "NewLine"},   {"\v", "VTab"},    {"\f", "FormFeed"},
        {"\r", "Return"},  {"!", "Bang"},     {"\"", "Quote"},     {"#", "Hash"},     {"$", "Dollar"},
        {"%", "Percent"},  {"&", "Amp"},      {"'", "Apostrophe"}, {"(", "LParen"},   {")", "RParen"},
        {"*", "Star"},     {"+", "Plus"},     {",", "Comma"},      {"-", "Minus"},    {".", "Dot"},
        {"/", "Slash"},    {":", "Colon"},    {";", "Semicolon"},  {"<", "Less"},     {"=", "Equals"},
        {">", "Greater"},  {"?", "Question"}, {"@", "At"},         {"[", "LBracket"}, {"\\", "Backslash"},
        {"]", "RBracket"}, {"^", "Caret"},    {"_", "Underscore"}, {"`", "Backtick"}, {"{", "LBrace"},
        {"|", "Bar"},      {"}", "RBrace"},   {"~", "Tilde"},
    };
    const auto word = [&](std::size_t i) {
        return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]));
    };
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (word(i) && i > 0 && word(i - 1)) {
            name += ch;
            continue;
        }
        if (ch == ' ' && i > 0 && word(i - 1) && word(i + 1))
            continue;
        if (!name.empty())
            name += '_';
        if (word(i)) {
            name += ch;
            continue;
        }
        std::string piece = "Byte" + std::to_string(static_cast<unsigned char>(ch));
        for (const auto& entry : kNames) {
            if (entry[0][0] == ch)
                piece = entry[1];
        }
        name += piece;
    }
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: names each case by
// `naming`, a field of the case (&Case::name) or a function of the case that
// gives a text or a test_name of several fields.
template <class Naming>
auto named_by(Naming naming)
{
    return [naming](const auto& info) { return test_name(std::invoke(naming, info.param)); };
}

// The name generator for a parameter that is itself a text or a number.
inline auto named_by_value()
{
    return named_by([](const auto& value) { return value; });
}

}  // namespace tarnek_test
