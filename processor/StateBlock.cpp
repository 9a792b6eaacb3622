/*
 * Decodes a saved state block: an eight-byte little-endian header holding a magic word and a text
 * length, followed by that many bytes of XML. parseStateBlock checks the header and the bounds.
 * StateTextReader then walks the text once, rejecting anything outside the plain form and keeping
 * only the wanted attributes. makeState turns those attributes into a StoredState, with numbers
 * going through parseFiniteNumber.
 */
#include "StateBlock.h"

#include "ParameterTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t blockMagic = 0x21324356; // "VC2!"
constexpr int headerBytes = 8;

// Assembles the value byte by byte, so the result does not depend on the host's byte order or
// alignment.
std::uint32_t readLittleEndian32(const unsigned char* b)
{
    return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8) | ((std::uint32_t) b[2] << 16)
           | ((std::uint32_t) b[3] << 24);
}

// Accepts Unicode scalar values: up to U+10FFFF, excluding the surrogate range U+D800 to U+DFFF.
bool isScalarValue(std::uint32_t code)
{
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Expects a scalar value and writes one to four bytes; for example, U+00E9 becomes the two bytes
// 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80)
        out += (char) code;
    else if (code < 0x800)
    {
        out += (char) (0xC0 | (code >> 6));
        out += (char) (0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += (char) (0xE0 | (code >> 12));
        out += (char) (0x80 | ((code >> 6) & 0x3F));
        out += (char) (0x80 | (code & 0x3F));
    }
    else
    {
        out += (char) (0xF0 | (code >> 18));
        out += (char) (0x80 | ((code >> 12) & 0x3F));
        out += (char) (0x80 | ((code >> 6) & 0x3F));
        out += (char) (0x80 | (code & 0x3F));
    }
}

juce::String toJuceString(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), (int) utf8.size());
}

// Reads the XML text of a state in one linear pass. It accepts the plain form that JUCE's
// XML writer gives a value tree: an optional "<?xml ...?>" declaration, then nested
// elements with quoted attributes and nothing but white space between them; attribute
// values may hold UTF-8, the five named entities and numeric character references.
// Anything else (a DTD, comments, CDATA, text, bad UTF-8, mismatched tags) fails the whole
// text. Only the root's "name", "index" and "uiScale" and the "id" and "value" of its
// "PARAM" children are decoded; where an element repeats an attribute, the first counts.
class StateTextReader
{
public:
    explicit StateTextReader(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}

    std::optional<StoredState> read()
    {
        if (!readDeclaration())
            return std::nullopt;

        // Holds the names of the elements still open, innermost last, so that end tags can be
        // matched against them; each name is a view into the text.
        std::array<std::string_view, stateblock::maxDepth> open;
        int depth = 0;
        int elements = 0;

        for (;;)
        {
            skipSpace();
            if (peek() != '<')
                return std::nullopt;
            ++p;
            const auto name = readName();
            // Fails on a missing tag name, when the count of start tags passes maxElements, or
            // when the root is not VELMORAN.
            if (name.empty() || ++elements > stateblock::maxElements || (depth == 0 && name != "VELMORAN"))
                return std::nullopt;

            // Only PARAM elements directly under the root are collected; deeper ones are parsed
            // but ignored.
            const bool isParam = depth == 1 && name == "PARAM";
            Attributes attributes;
            bool selfClosed = false;
            // Elements other than the root and its PARAM children still have their attributes
            // checked, but noNames keeps none of them.
            if (!readAttributes(depth == 0 ? rootNames : (isParam ? paramNames : noNames), attributes, selfClosed))
                return std::nullopt;

            if (depth == 0)
                root = attributes;
            else if (isParam)
                params.push_back(attributes);

            if (!selfClosed)
            {
                // An element that would open beyond maxDepth fails the text rather than
                // overrunning open.
                if (depth == stateblock::maxDepth)
                    return std::nullopt;
                open[(size_t) depth++] = name;
            }

            // Consumes every end tag that follows; leaving the loop means the next thing must be a
            // new start tag.
            for (;;)
            {
                skipSpace();
                if (depth == 0)
                {
                    // Once the root has closed, or was self-closed, only white space may remain
                    // before the end.
                    if (p != end)
                        return std::nullopt;
                    return makeState();
                }
                if (!(peek() == '<' && peek(1) == '/'))
                    break;
                p += 2;
                // An end tag must name the innermost open element, so closing an outer element
                // while an inner one is still open fails here.
                if (readName() != open[(size_t) (depth - 1)])
                    return std::nullopt;
                skipSpace();
                if (peek() != '>')
                    return std::nullopt;
                ++p;
                --depth;
            }
        }
    }

private:
    static constexpr int maxWanted = 3;
    using Names = std::array<std::string_view, maxWanted>;
    using Attributes = std::array<std::optional<std::string>, maxWanted>;
    static constexpr Names rootNames { "name", "index", "uiScale" };
    // The third slot is empty and never matches, because readAttributes skips empty wanted names.
    static constexpr Names paramNames { "id", "value", {} };
    static constexpr Names noNames {};

    const char* p;
    const char* end;
    Attributes root;
    // Holds one entry per PARAM child, in document order; the views kept in makeState point into
    // these strings.
    std::vector<Attributes> params;

    std::optional<StoredState> makeState() const
    {
        StoredState state;
        if (root[0])
            state.name = toJuceString(*root[0]);
        if (root[1])
            state.index = parseIndex(*root[1]);
        if (root[2])
            state.uiScale = parseFiniteNumber(*root[2]);

        std::set<std::string_view> seen;
        for (const auto& param : params)
        {
            // Skips a PARAM that has no id, that repeats an id already seen, or whose id
            // findParameterRow does not know. The first occurrence of an id wins, even when its
            // value turns out unusable.
            if (!param[0] || !seen.insert(*param[0]).second || findParameterRow(*param[0]) == nullptr)
                continue;
            if (const auto value = param[1] ? parseFiniteNumber(*param[1]) : std::nullopt)
            {
                // Clamps to the float range before the cast, so a value such as 1e300 becomes the
                // largest float instead of overflowing.
                const double largest = std::numeric_limits<float>::max();
                state.values.emplace(toJuceString(*param[0]), (float) std::clamp(*value, -largest, largest));
            }
        }
        // Every state we write holds the parameters: without one of ours, the rest describes no sound.
        if (state.values.empty())
            return std::nullopt;
        return state;
    }

    static std::optional<int> parseIndex(std::string_view text)
    {
        const auto v = parseFiniteNumber(text);
        // Only whole numbers pass: "3" and "3.0" give 3, "3.5" fails, and values beyond the int
        // range are clamped to its limits.
        if (!v || std::floor(*v) != *v)
            return std::nullopt;
        return (int) std::clamp(*v, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max());
    }

    // Past the end it returns a null character, which no caller accepts as a match, so lookahead
    // needs no bounds check of its own.
    char peek(size_t ahead = 0) const { return (size_t) (end - p) > ahead ? p[ahead] : '\0'; }

    bool startsWith(std::string_view s) const
    {
        return (size_t) (end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
    }

    // Reports whether it moved, which readAttributes uses to demand white space before each
    // attribute name.
    bool skipSpace()
    {
        const char* start = p;
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        return p != start;
    }

    // The declaration is optional and its content is skipped unparsed, but it must end in ?> and
    // hold only non-null ASCII bytes.
    bool readDeclaration()
    {
        skipSpace();
        if (!startsWith("<?xml"))
            return true;
        for (p += 5; p != end; ++p)
        {
            if (startsWith("?>"))
            {
                p += 2;
                return true;
            }
            if (*p == '\0' || (unsigned char) *p >= 0x80)
                return false;
        }
        return false;
    }

    // Names are ASCII only: a letter or underscore first, then also digits, hyphen, dot and colon.
    static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

    static bool isNameChar(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
    }

    std::string_view readName()
    {
        const char* start = p;
        if (p == end || !isNameStart(*p))
            return {};
        while (p != end && isNameChar(*p))
            ++p;
        return { start, (size_t) (p - start) };
    }

    // The attributes of a start tag up to its "/>" or ">"; the wanted ones are decoded.
    bool readAttributes(const Names& wanted, Attributes& found, bool& selfClosed)
    {
        for (;;)
        {
            const bool spaced = skipSpace();
            if (peek() == '/' && peek(1) == '>')
            {
                p += 2;
                selfClosed = true;
                return true;
            }
            if (peek() == '>')
            {
                ++p;
                selfClosed = false;
                return true;
            }
            // An attribute name is read only after white space, so two attributes written with no
            // space between them fail the tag.
            const auto name = spaced ? readName() : std::string_view();
            if (name.empty())
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++p;
            skipSpace();

            // A null target still has its value parsed and validated but keeps nothing; this
            // covers unwanted names and repeats of a wanted one.
            std::string* target = nullptr;
            for (int i = 0; i < maxWanted; ++i)
            {
                if (!wanted[(size_t) i].empty() && name == wanted[(size_t) i] && !found[(size_t) i])
                {
                    found[(size_t) i].emplace();
                    target = &*found[(size_t) i];
                }
            }
            if (!readQuoted(target))
                return false;
        }
    }

    bool readQuoted(std::string* out)
    {
        // Either quote may open a value, and the other kind may then appear inside it unescaped.
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        while (p != end)
        {
            const auto c = (unsigned char) *p;
            if (c == (unsigned char) quote)
            {
                ++p;
                return true;
            }
            // A raw '<' or a null byte inside a value fails, as does a value that reaches the end
            // of the text unclosed.
            if (c == '\0' || c == '<')
                return false;
            if (c == '&')
            {
                if (!readEntity(out))
                    return false;
            }
            else if (c >= 0x80)
            {
                if (!readUtf8Sequence(out))
                    return false;
            }
            else
            {
                if (out != nullptr)
                    *out += (char) c;
                ++p;
            }
        }
        return false;
    }

    bool readEntity(std::string* out)
    {
        static constexpr std::pair<std::string_view, char> named[] = {
            { "&amp;", '&' }, { "&quot;", '"' }, { "&apos;", '\'' }, { "&lt;", '<' }, { "&gt;", '>' }
        };
        for (const auto& [text, c] : named)
        {
            if (startsWith(text))
            {
                p += text.size();
                if (out != nullptr)
                    *out += c;
                return true;
            }
        }
        if (!startsWith("&#"))
            return false;
        p += 2;
        // Only a lowercase x marks a hexadecimal reference; the hex digits themselves may be in
        // either case.
        const bool hex = peek() == 'x';
        if (hex)
            ++p;
        std::uint32_t code = 0;
        int digits = 0;
        for (; p != end && *p != ';'; ++p, ++digits)
        {
            const char c = *p;
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            // Allows at most seven digits, which keeps code below 16 to the 7th, and so within 32
            // bits, before the range check; for example, &#x41; yields 0x41.
            if (digits == 7)
                return false;
            code = code * (hex ? 16u : 10u) + (std::uint32_t) d;
        }
        // Fails without a closing ';', without digits, for code 0, and for surrogates or values
        // above U+10FFFF.
        if (p == end || digits == 0 || code == 0 || !isScalarValue(code))
            return false;
        ++p;
        if (out != nullptr)
            appendUtf8(*out, code);
        return true;
    }

    // One well-formed multi-byte UTF-8 sequence (no overlong forms, no surrogates).
    bool readUtf8Sequence(std::string* out)
    {
        const auto lead = (unsigned char) *p;
        int extra;
        std::uint32_t code;
        // Rejects continuation bytes, 0xC0, 0xC1 and 0xF5 and above as lead bytes, since none of
        // them can begin a valid sequence.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            extra = 1;
            code = lead & 0x1Fu;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            code = lead & 0x0Fu;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            code = lead & 0x07u;
        }
        else
            return false;
        // The lead byte and all of its continuation bytes must lie inside the text.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i)
        {
            const auto c = (unsigned char) p[i];
            if ((c & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (c & 0x3Fu);
        }
        static constexpr std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        // Rejects overlong forms, such as 0xE0 0x80 0x80 decoding to 0 where three bytes need at
        // least 0x800, and rejects encoded surrogates.
        if (code < smallest[extra] || !isScalarValue(code))
            return false;
        if (out != nullptr)
            out->append(p, (size_t) extra + 1);
        p += extra + 1;
        return true;
    }
};
} // namespace

std::optional<double> parseFiniteNumber(std::string_view text)
{
    // Trims ASCII white space at both ends; a blank text gives nothing.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    double v = 0.0;
    // from_chars must consume the whole trimmed text, so trailing junk fails; any infinity or NaN
    // it parses is then rejected.
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || last != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<StoredState> parseStateBlock(const void* data, int sizeInBytes)
{
    // The size must exceed the header, so a block with no text is refused, and it must stay within
    // maxBytes.
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > stateblock::maxBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*>(data);
    if (readLittleEndian32(bytes) != blockMagic)
        return std::nullopt;
    const std::uint32_t length = readLittleEndian32(bytes + 4);
    // The declared length must be nonzero and fit in the bytes after the header, and any bytes
    // beyond it are ignored. For example, with 100 bytes in all, a length of 92 passes and 93
    // fails.
    if (length == 0 || length > (std::uint32_t) (sizeInBytes - headerBytes))
        return std::nullopt;

    return StateTextReader({ reinterpret_cast<const char*>(bytes + headerBytes), length }).read();
}
