// RTF to styled text.
//  1. The document is one group; '{' pushes a copy of the group state, '}'
//     pops it. The state holds the character style, whether the group's text
//     is dropped (a destination such as the font table) and the count of
//     fallback characters that follow a \uN.
//  2. Control words are read with at most kMaxWordLength letters and an
//     optional number of at most kMaxDigits digits (saturated); over-long
//     words match nothing.
//  3. Text bytes and \'hh are Windows-1252; \uN is UTF-16 (negative values
//     wrap by 65536, surrogate pairs join) followed by fallback characters
//     that are skipped.
//  4. Runs are collected as text is appended; a style change closes the run.
#include "about/RtfText.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A '{' met at this depth ends the conversion, keeping what has been produced so far.
constexpr size_t kMaxDepth = 100;
// Longer control words are still consumed whole, but they are applied as nothing.
constexpr size_t kMaxWordLength = 32;
// Only the first ten digits of a parameter count; the value is then capped at INT32_MAX.
constexpr size_t kMaxDigits = 10;

// Destinations whose contents are not part of the text.
constexpr const char *kSkippedDestinations[] = {"fonttbl",      "colortbl",
                                                "stylesheet",   "info",
                                                "pict",         "object",
                                                "header",       "headerl",
                                                "headerr",      "headerf",
                                                "footer",       "footerl",
                                                "footerr",      "footerf",
                                                "footnote",     "fldinst",
                                                "listtable",    "listoverridetable",
                                                "rsidtbl",      "xmlnstbl",
                                                "themedata",    "colorschememapping",
                                                "latentstyles", "datastore",
                                                "filetbl",      "revtbl",
                                                "generator",    "pntext",
                                                "pntxta",       "pntxtb",
                                                "nonshppict",   "shppict",
                                                "bkmkstart",    "bkmkend"};

// A copy is pushed on each '{' and dropped on '}', so a style or skip set inside a group ends with
// it.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool skip = false;
    int fallbackCount = 1; // \ucN
};

class Reader {
public:
    Reader(std::string_view input, StyledText &out) : m_in(input), m_out(out) {}

    // The stack starts with the document's own group. When its closing '}' pops it the loop stops,
    // so any bytes after the document are ignored.
    void run()
    {
        m_stack.push_back(GroupState{});
        m_pos = 1; // past the document's opening brace
        while (m_pos < m_in.size() && !m_stack.empty()) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{':
                // A group boundary ends any fallback skipping still pending.
                m_fallbackLeft = 0;
                if (m_stack.size() >= kMaxDepth)
                    return finish();
                m_stack.push_back(m_stack.back());
                m_groupStart = true;
                // continue skips the reset below, so the token right after '{' still sees
                // m_groupStart and can mark the group as a destination.
                continue;
            case '}':
                m_fallbackLeft = 0;
                m_stack.pop_back();
                break;
            case '\\':
                controlWord();
                break;
            // Raw line breaks are formatting only; paragraph breaks come from \par and similar
            // words.
            case '\r':
            case '\n':
                break;
            default:
                character(Cp1252ToUnicode(static_cast<unsigned char>(c)));
                break;
            }
            m_groupStart = false;
        }
        finish();
    }

private:
    GroupState &state()
    {
        return m_stack.back();
    }

    void character(char32_t c)
    {
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        if (m_pendingHigh) {
            // A high surrogate not followed by a low one.
            m_pendingHigh = 0;
            emit(0xFFFD);
        }
        emit(c);
    }

    // m_count counts code points, not bytes, so run starts and lengths are in characters. A styled
    // character extends the open run when its style matches and opens a new run otherwise; a plain
    // character closes the open run. For example, plain "a" followed by bold "bc" gives one run
    // with start 1 and length 2.
    void emit(char32_t c)
    {
        if (state().skip || c == 0)
            return;
        const GroupState &s = state();
        if (s.bold || s.italic || s.underline) {
            TextRun *last = m_runOpen ? &m_runs.back() : nullptr;
            if (last && last->bold == s.bold && last->italic == s.italic &&
                last->underline == s.underline) {
                ++last->length;
            } else {
                m_runs.push_back(TextRun{m_count, 1, s.bold, s.italic, s.underline});
                m_runOpen = true;
            }
        } else {
            m_runOpen = false;
        }
        AppendUtf8(m_out.text, c);
        ++m_count;
    }

    void unicode(long value)
    {
        const char32_t unit = static_cast<char32_t>(value < 0 ? value + 65536 : value) & 0xFFFF;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (m_pendingHigh)
                emit(0xFFFD);
            m_pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (m_pendingHigh)
                emit(0x10000 + ((m_pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            else
                emit(0xFFFD);
            m_pendingHigh = 0;
        } else {
            if (m_pendingHigh)
                emit(0xFFFD);
            m_pendingHigh = 0;
            emit(unit);
        }
        m_fallbackLeft = state().fallbackCount;
    }

    static bool isLetter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void controlWord()
    {
        // A backslash as the input's last byte adds nothing.
        if (m_pos >= m_in.size())
            return;
        const char first = m_in[m_pos];
        if (!isLetter(first)) {
            ++m_pos;
            controlSymbol(first);
            return;
        }
        char word[kMaxWordLength + 1];
        size_t length = 0;
        bool tooLong = false;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos])) {
            if (length < kMaxWordLength)
                word[length++] = m_in[m_pos];
            else
                tooLong = true;
            ++m_pos;
        }
        word[length] = '\0';
        bool hasNumber = false;
        bool negative = false;
        long number = 0;
        // A minus sign counts as part of the number only when a digit follows it.
        if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() &&
            m_in[m_pos + 1] >= '0' && m_in[m_pos + 1] <= '9') {
            negative = true;
            ++m_pos;
        }
        size_t digits = 0;
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            if (digits++ < kMaxDigits)
                number = number * 10 + (m_in[m_pos] - '0');
            ++m_pos;
            hasNumber = true;
        }
        if (number > INT32_MAX)
            number = INT32_MAX;
        if (negative)
            number = -number;
        // One space after a control word is its delimiter, not text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        // An over-long word has still consumed its digits and its delimiter, so the text after it
        // stays in step.
        if (!tooLong)
            apply(word, hasNumber, number);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            character(static_cast<unsigned char>(c));
            break;
        case '~':
            character(0x00A0);
            break;
        case '_':
            character(0x2011);
            break;
        case '\'': {
            // Both hex digits are consumed even when one is invalid, in which case nothing is
            // added. With fewer than two bytes left, reading jumps to the end.
            if (m_pos + 1 < m_in.size()) {
                const int high = hexValue(m_in[m_pos]);
                const int low = hexValue(m_in[m_pos + 1]);
                m_pos += 2;
                if (high >= 0 && low >= 0)
                    character(Cp1252ToUnicode(static_cast<unsigned char>(high * 16 + low)));
            } else {
                m_pos = m_in.size();
            }
            break;
        }
        case '*':
            // An optional destination: unknown to us, so dropped with its group.
            if (m_groupStart)
                state().skip = true;
            break;
        case '\r':
        case '\n':
            newline();
            break;
        default:
            // \- (optional hyphen), \: (index entry) and unknown symbols add nothing.
            break;
        }
    }

    void newline()
    {
        // Clearing the fallback count first means a line break is never swallowed as a fallback
        // character.
        m_fallbackLeft = 0;
        character('\n');
    }

    void apply(const char *word, bool hasNumber, long number)
    {
        // A word with no number, or with a nonzero one, turns a style on; \b0 turns bold off.
        const bool on = !hasNumber || number != 0;
        GroupState &s = state();
        const auto is = [word](const char *name) { return std::strcmp(word, name) == 0; };
        if (is("par") || is("line") || is("sect") || is("page")) {
            newline();
        } else if (is("tab")) {
            character('\t');
        } else if (is("b")) {
            s.bold = on;
        } else if (is("i")) {
            s.italic = on;
        } else if (is("ul")) {
            s.underline = on;
        } else if (is("ulnone")) {
            s.underline = false;
        } else if (is("plain")) {
            s.bold = s.italic = s.underline = false;
        } else if (is("u") && hasNumber) {
            unicode(number);
        } else if (is("uc") && hasNumber) {
            s.fallbackCount = number < 0 ? 0 : number > 8 ? 8 : static_cast<int>(number);
        } else if (is("bin")) {
            // Raw bytes follow; never past the end of the input.
            const size_t count = number > 0 ? static_cast<size_t>(number) : 0;
            m_pos += count < m_in.size() - m_pos ? count : m_in.size() - m_pos;
        } else if (is("emdash")) {
            character(0x2014);
        } else if (is("endash")) {
            character(0x2013);
        } else if (is("lquote")) {
            character(0x2018);
        } else if (is("rquote")) {
            character(0x2019);
        } else if (is("ldblquote")) {
            character(0x201C);
        } else if (is("rdblquote")) {
            character(0x201D);
        } else if (is("bullet")) {
            character(0x2022);
        } else if (is("emspace") || is("enspace") || is("qmspace")) {
            character(' ');
        } else if (m_groupStart || s.skip) {
            for (const char *name : kSkippedDestinations)
                if (is(name)) {
                    s.skip = true;
                    break;
                }
        } else if (m_fallbackLeft > 0) {
            // Any other control word stands as one fallback character.
            --m_fallbackLeft;
        }
    }

    void finish()
    {
        // An unpaired high surrogate becomes U+FFFD only when reading stops with a group still
        // open; after the document's final '}', it is dropped.
        if (m_pendingHigh && !m_stack.empty())
            emit(0xFFFD);
        m_pendingHigh = 0;
        // Only the runs move out here; the text was appended to the output as it was read.
        m_out.runs = std::move(m_runs);
        m_stack.clear();
    }

    std::string_view m_in;
    StyledText &m_out;
    std::vector<GroupState> m_stack;
    std::vector<TextRun> m_runs;
    size_t m_pos = 0;
    size_t m_count = 0;         // characters appended so far
    bool m_runOpen = false;     // the last run may still grow
    bool m_groupStart = false;  // the previous token opened a group
    int m_fallbackLeft = 0;     // fallback characters still to skip after \uN
    char32_t m_pendingHigh = 0; // high surrogate waiting for its partner
};

} // namespace

bool ConvertRtf(std::string_view rtf, StyledText &out)
{
    // The output is emptied first, so a false result leaves it empty.
    out.text.clear();
    out.runs.clear();
    // Only input that starts with the RTF signature is read; run() begins just past its opening
    // brace.
    if (rtf.substr(0, 5) != "{\\rtf")
        return false;
    Reader(rtf, out).run();
    return true;
}
