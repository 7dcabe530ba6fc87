// BiffFormula: formulas turned from their text into the tokens of an xls file and back.
//
// First the table of functions (BiffFunctions.inc) and the parsing of cell and range references,
// then Compiler (text to tokens) and Decompiler (tokens to text); the public functions that use
// them come last.
#include "io/workbook/BiffFormula.h"

#include "io/workbook/BiffRecords.h"

#include <QLocale>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

namespace BiffFormula {

namespace {

// Token ids; reference and function tokens come in three classes (reference, value, array),
// 0x20 apart, and are named here by their reference class.
enum Token : quint8 {
    tExp = 0x01,
    tAdd = 0x03,
    tSub = 0x04,
    tMul = 0x05,
    tDiv = 0x06,
    tPower = 0x07,
    tConcat = 0x08,
    tLT = 0x09,
    tLE = 0x0A,
    tEQ = 0x0B,
    tGE = 0x0C,
    tGT = 0x0D,
    tNE = 0x0E,
    tIsect = 0x0F,
    tUnion = 0x10,
    tRange = 0x11,
    tUplus = 0x12,
    tUminus = 0x13,
    tPercent = 0x14,
    tParen = 0x15,
    tMissArg = 0x16,
    tStr = 0x17,
    tAttr = 0x19,
    tErr = 0x1C,
    tBool = 0x1D,
    tInt = 0x1E,
    tNum = 0x1F,
    tArray = 0x20,
    tFunc = 0x21,
    tFuncVar = 0x22,
    tName = 0x23,
    tRef = 0x24,
    tArea = 0x25,
    tMemArea = 0x26,
    tMemErr = 0x27,
    tMemNoMem = 0x28,
    tMemFunc = 0x29,
    tRefErr = 0x2A,
    tAreaErr = 0x2B,
    tRefN = 0x2C,
    tAreaN = 0x2D,
    tMemAreaN = 0x2E,
    tMemNoMemN = 0x2F,
    tNameX = 0x39,
    tRef3d = 0x3A,
    tArea3d = 0x3B,
    tRefErr3d = 0x3C,
    tAreaErr3d = 0x3D,
};

enum Class : quint8 { ReferenceClass = 0x00, ValueClass = 0x20, ArrayClass = 0x40 };

// Rows and columns are counted from 0 throughout, and from 1 only in text: the last cell,
// "IV65536", is row 65535, column 255.
constexpr int MaxRow = 65535;
constexpr int MaxColumn = 255;
constexpr int MaxArguments = 30;

// Beyond limiting the arguments, minArgs and maxArgs choose the token. When they are equal the
// call is a tFunc, which stores no count, and the reader takes minArgs as the count; otherwise it
// is a tFuncVar with the count stored. Changing either number in the table therefore also changes
// how existing bytes are read.
struct Function
{
    int index;
    const char *name;
    int minArgs;
    int maxArgs;
    char returns; // V value, R reference, A array
    const char *arguments; // class of each argument; "+" repeats the one before, "-" none
};

// The built-in functions of the file format, by their number.
const Function functionTable[] = {
#include "io/workbook/BiffFunctions.inc"
};

// Gives the entry with this number, or null for a gap in the table or a number out of range, so
// numbers read from a file can be passed as they are.
const Function *functionByIndex(int index)
{
    // Filled once, on the first call. The fill does not check its index, so every number in the
    // table must lie from 0 to 399; a larger one needs a larger vector.
    static const std::vector<const Function *> byIndex = [] {
        std::vector<const Function *> v(400, nullptr);
        for (const Function &f : functionTable)
            v[size_t(f.index)] = &f;
        return v;
    }();
    return index >= 0 && size_t(index) < byIndex.size() ? byIndex[size_t(index)] : nullptr;
}

// Looks the name up in any case by walking the table, whose names must be in capitals to be found.
// Gives null for an unknown name, which makes the compiler refuse the text.
const Function *functionByName(const QString &name)
{
    const QByteArray upper = name.toUpper().toLatin1();
    for (const Function &f : functionTable) {
        if (upper == f.name)
            return &f;
    }
    return nullptr;
}

// Finds the class in which the argument at this position, counted from 0, is compiled. With "RV+",
// position 0 gives R, position 1 gives V, and position 2 and all later ones repeat the V before
// the "+". Without a "+" the last letter serves for later positions, and an empty text or "-"
// gives the value class.
quint8 argumentClass(const Function &f, int position)
{
    const int length = int(std::strlen(f.arguments));
    char c = 'V';
    if (length > 0 && f.arguments[0] != '-') {
        if (position < length && f.arguments[position] != '+')
            c = f.arguments[position];
        else if (f.arguments[length - 1] == '+' && length >= 2)
            c = f.arguments[length - 2];
        else
            c = f.arguments[length - 1];
    }
    switch (c) {
    case 'R':
    case 'D':
        return ReferenceClass;
    case 'A':
        return ArrayClass;
    default:
        return ValueClass;
    }
}

// The first text of each pair is just a holder for the code byte, read as e[0][0]. It must not be
// compared as a string, since the code of "#NULL!" is 0 and would end the string at once.
const char *const errorTexts[][2] = {{"\x00", "#NULL!"}, {"\x07", "#DIV/0!"}, {"\x0F", "#VALUE!"},
                                     {"\x17", "#REF!"},  {"\x1D", "#NAME?"},  {"\x24", "#NUM!"},
                                     {"\x2A", "#N/A"}};

// Gives an empty text for an unknown code; the tErr token takes that as a reason to refuse the
// formula.
QString errorText(quint8 code)
{
    for (const auto &e : errorTexts) {
        if (quint8(e[0][0]) == code)
            return QString::fromLatin1(e[1]);
    }
    return QString();
}

// Counts "$" and "." as parts of a word, so that "$B$7" and a sheet name with a dot are read in
// one piece. ":" and "!" must stay out, since the parser looks for them right after a word.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$');
}

// Reads a cell reference ("B7", "$B$7") filling row, column and their relative flags.
bool parseCell(const QString &text, int *row, int *column, bool *rowRelative, bool *columnRelative)
{
    int i = 0;
    *columnRelative = true;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        *columnRelative = false;
        ++i;
    }
    // Letters count in base 26 with A as 1, not 0: "AB" is 1 * 26 + 2 = 28, so column 27, and "IV"
    // is 9 * 26 + 22 = 256, so column 255, the last one allowed.
    int col = 0, letters = 0;
    while (i < text.size() && text.at(i).isLetter() && text.at(i).unicode() < 128) {
        col = col * 26 + (text.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
        if (++letters > 3)
            return false;
    }
    if (letters == 0 || col - 1 > MaxColumn)
        return false;
    *rowRelative = true;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        *rowRelative = false;
        ++i;
    }
    // The limit of five digits is enough for row 65536 and keeps r far from overflowing on a long
    // run of digits.
    int r = 0, digits = 0;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        r = r * 10 + (text.at(i).unicode() - '0');
        ++i;
        if (++digits > 5)
            return false;
    }
    // The whole text must be used up, so "B7x" is no cell. Row 0 and a leading zero are refused
    // too: in "B07" text.at(i - digits) is the first digit, a "0". The row and column are set only
    // past this point, while the relative flags may already be set when false is returned.
    if (digits == 0 || i != text.size() || r < 1 || r - 1 > MaxRow || (digits > 1 && text.at(i - digits) == QLatin1Char('0')))
        return false;
    *row = r - 1;
    *column = col - 1;
    return true;
}

// "C" or "$C": a whole column; "7" or "$7": a whole row.
bool parseLine(const QString &text, bool columns, int *index, bool *relative)
{
    int i = 0;
    *relative = true;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        *relative = false;
        ++i;
    }
    // Nothing at all, or a "$" alone, names no line.
    if (i >= text.size())
        return false;
    int value = 0, count = 0;
    for (; i < text.size(); ++i, ++count) {
        const QChar c = text.at(i);
        if (c.unicode() >= 128)
            return false;
        if (columns) {
            if (!c.isLetter() || count >= 3)
                return false;
            value = value * 26 + (c.toUpper().unicode() - 'A' + 1);
        } else {
            if (!c.isDigit() || count >= 5)
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
    }
    // With value counted from 1, "7" gives index 6 and "D" gives index 3. The length limits in the
    // loop have kept value small enough for this check to be exact.
    if (value < 1 || value - 1 > (columns ? MaxColumn : MaxRow))
        return false;
    *index = value - 1;
    return true;
}

// Compiles by recursive descent, writing tokens as it goes in postfix order: operands first, then
// their operator. The calls run from expression through binary, percent and unary to primary,
// which reads one operand and calls expression again for parentheses and arguments. Each returns
// false when the text does not fit, and that ends the whole run. The text and context are held by
// reference and must outlive the object, which serves for one run, as its position is never reset.
class Compiler
{
public:
    Compiler(const QString &text, const Context &context)
        : m_text(text)
        , m_context(context)
    {
    }

    // Compiles the whole text, asking for a value as its result. The tokens are handed over only
    // on success; on failure the caller's array stays as it was, whatever m_out already holds.
    bool run(QByteArray *tokens)
    {
        if (!expression(ValueClass))
            return false;
        // Whatever is left after a complete expression refuses the text, as the second number in
        // "1 2" does.
        skipSpaces();
        if (m_pos != m_text.size() || m_out.data.size() > 1800)
            return false;
        *tokens = m_out.data;
        return true;
    }

private:
    void skipSpaces()
    {
        while (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char(' ') || m_text.at(m_pos) == QLatin1Char('\n')
                                         || m_text.at(m_pos) == QLatin1Char('\r') || m_text.at(m_pos) == QLatin1Char('\t')))
            ++m_pos;
    }

    // Steps over the symbol if it comes next, after any blanks. The blanks are skipped even when
    // the symbol is not there, so a caller that must go back has to keep its own position.
    bool take(const char *symbol)
    {
        skipSpaces();
        const QLatin1String s(symbol);
        if (m_text.midRef(m_pos, s.size()) == s) {
            m_pos += s.size();
            return true;
        }
        return false;
    }

    // Gives the next character after blanks without taking it, or a null character at the end of
    // the text, so an empty formula is refused in primary.
    QChar peek()
    {
        skipSpaces();
        return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
    }

    bool expression(quint8 cls) { return binary(0, cls); }

    // The binary operators by precedence, lowest first; longer symbols before their prefixes.
    struct Operator
    {
        const char *symbol;
        quint8 token;
    };
    static constexpr int BinaryLevels = 5;

    // Reads one precedence level: an operand of the next level, then any number of operator and
    // operand pairs. "1+2*3" is written as 1, 2, 3, tMul, tAdd. The loop groups equal operators
    // from the left, the power too: "2^3^2" becomes 2, 3, tPower, 2, tPower, that is (2^3)^2.
    bool binary(int level, quint8 cls)
    {
        static const std::vector<Operator> levels[BinaryLevels] = {
            {{"<>", tNE}, {"<=", tLE}, {">=", tGE}, {"<", tLT}, {">", tGT}, {"=", tEQ}},
            {{"&", tConcat}},
            {{"+", tAdd}, {"-", tSub}},
            {{"*", tMul}, {"/", tDiv}},
            {{"^", tPower}},
        };
        const auto operand = [&](quint8 operandClass) {
            return level + 1 < BinaryLevels ? binary(level + 1, operandClass) : percent(operandClass);
        };
        // Whether an operator follows the first operand is not known yet, so it is compiled in the
        // class the context wants and corrected later if one does.
        if (!operand(cls))
            return false;
        for (;;) {
            const Operator *found = nullptr;
            for (const Operator &op : levels[level]) {
                if (take(op.symbol)) {
                    found = &op;
                    break;
                }
            }
            if (!found)
                return true;
            // Operands of operators are values, the first one too.
            operandToValue();
            if (!operand(ValueClass))
                return false;
            // The operator goes after both operands. Its result has no class byte to change, so
            // m_classToken is cleared; otherwise a following operator would change the token of
            // the right operand.
            m_out.u8(found->token);
            m_classToken = -1;
        }
    }

    // The operand just compiled was taken in the class its context asked for; an operator after
    // it wants its value.
    void operandToValue()
    {
        // Rewrites the class bits of a token already written. For "A1+1" in an argument taken by
        // reference, A1 was first written as 0x24; the "+" turns it into (0x24 & 0x1F) | 0x40 =
        // 0x44, the value class. Literals and operators have no class bits and leave m_classToken
        // at -1, so nothing is changed for them.
        if (m_classToken >= 0) {
            char *token = m_out.data.data() + m_classToken;
            *token = char((quint8(*token) & 0x1F) | 0x40);
        }
        m_classToken = -1;
    }

    // Marks the token about to be written as the one that carries the operand's class.
    void classToken() { m_classToken = m_out.data.size(); }

    // Handles "%" after an operand, which may be repeated. The signs are read below this level, so
    // "-5%" is written as 5, tUminus, tPercent.
    bool percent(quint8 cls)
    {
        if (!unary(cls))
            return false;
        while (take("%")) {
            operandToValue();
            m_out.u8(tPercent);
        }
        return true;
    }

    // Reads leading signs, innermost last: "-+5" gives 5, tUplus, tUminus. As signs are read below
    // the level of "^", "-2^2" is compiled as (-2)^2.
    bool unary(quint8 cls)
    {
        // Every parenthesis, argument and repeated sign passes through here again, so this one
        // counter limits all the recursion to 200 levels. The early return need not count back
        // down, since a false ends the run.
        if (++m_depth > 200)
            return false;
        bool ok;
        if (take("-")) {
            ok = unary(ValueClass);
            // This is written even when the operand failed; it does no harm, as run then drops all
            // the output.
            m_out.u8(tUminus);
            m_classToken = -1;
        } else if (take("+")) {
            ok = unary(ValueClass);
            m_out.u8(tUplus);
            m_classToken = -1;
        } else {
            ok = primary(cls);
        }
        --m_depth;
        return ok;
    }

    bool primary(quint8 cls)
    {
        // Clears what an earlier operand left. Without this, in a call with the arguments A1 and
        // 2+3, the "+" would find A1 still marked and change its class, as the literal 2 sets no
        // mark of its own.
        m_classToken = -1;
        const QChar c = peek();
        if (c.isNull())
            return false;
        if (c == QLatin1Char('(')) {
            ++m_pos;
            if (!expression(cls) || !take(")"))
                return false;
            // The parentheses get a token of their own, since the reader adds none by itself.
            // m_classToken is left as the inner expression set it, so in "(A1)+1" the "+" still
            // reaches the token of A1.
            m_out.u8(tParen);
            return true;
        }
        if (c == QLatin1Char('"'))
            return stringLiteral();
        if (c == QLatin1Char('#'))
            return errorLiteral();
        if (c == QLatin1Char('\''))
            return quotedSheetReference(cls);
        if (c.isDigit() || c == QLatin1Char('.')) {
            // A digit may start a row range, "3:5", as well as a number, so the range is tried
            // first. If it is none, lineRange has put the position back and written nothing, and
            // the number is read from its start.
            if (lineRange(cls, false))
                return true;
            return numberLiteral();
        }
        if (c == QLatin1Char('$') || c.isLetter() || c == QLatin1Char('_'))
            return word(cls);
        return false;
    }

    // Reads an unsigned number; a sign before it is an operator of its own. An "e" counts as an
    // exponent only with a digit after it or after its sign.
    bool numberLiteral()
    {
        const int start = m_pos;
        bool dot = false, exponent = false;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            dot = true;
            ++m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
            int p = m_pos + 1;
            if (p < m_text.size() && (m_text.at(p) == QLatin1Char('+') || m_text.at(p) == QLatin1Char('-')))
                ++p;
            if (p < m_text.size() && m_text.at(p).isDigit()) {
                exponent = true;
                m_pos = p;
                while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                    ++m_pos;
            }
        }
        // A number must not run into a word: "2x" is refused here, as are "1.2.3" at its second
        // dot and "1e", whose "e" was not taken above.
        if (m_pos < m_text.size() && isIdentifierChar(m_text.at(m_pos)))
            return false;
        bool ok = false;
        const double value = QLocale::c().toDouble(m_text.midRef(start, m_pos - start), &ok);
        if (!ok || !std::isfinite(value))
            return false;
        // The short form holds 16 bits and is used just for plain whole numbers: "65535" becomes a
        // tInt, while "65536", "5." and "1e3" become a tNum with eight bytes.
        if (!dot && !exponent && value <= 65535.0) {
            m_out.u8(tInt);
            m_out.u16(quint16(value));
            return true;
        }
        m_out.u8(tNum);
        m_out.f64(value);
        return true;
    }

    // Reads up to the closing quote, taking a doubled quote as one character of the text: "a""b"
    // holds the three characters a"b. A text that ends before the closing quote is refused.
    bool stringLiteral()
    {
        ++m_pos; // the opening quote
        QString value;
        for (;;) {
            if (m_pos >= m_text.size())
                return false;
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"')) {
                if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"')) {
                    value.append(c);
                    ++m_pos;
                    continue;
                }
                break;
            }
            value.append(c);
        }
        // The length is stored in one byte, and counts UTF-16 units, so a character outside the
        // first plane takes two of the 255.
        if (value.size() > 255)
            return false;
        m_out.u8(tStr);
        m_out.u8(quint8(value.size()));
        // The flag after the length tells the width of the characters: 0 for one byte each, 1 for
        // two. A single character above 0xFF makes the whole string wide.
        bool latin1 = true;
        for (const QChar c : value)
            latin1 = latin1 && c.unicode() <= 0xFF;
        m_out.u8(latin1 ? 0 : 1);
        for (const QChar c : value) {
            if (latin1)
                m_out.u8(quint8(c.unicode()));
            else
                m_out.u16(c.unicode());
        }
        return true;
    }

    // Matches the known error names in any case, so "#n/a" is written as tErr and 0x2A. An unknown
    // one refuses the text.
    bool errorLiteral()
    {
        for (const auto &e : errorTexts) {
            const QLatin1String name(e[1]);
            if (m_text.midRef(m_pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                m_pos += name.size();
                m_out.u8(tErr);
                m_out.u8(quint8(e[0][0]));
                return true;
            }
        }
        return false;
    }

    // Takes the word at the position without skipping blanks, and may return an empty one;
    // parseCell and parseLine refuse that.
    QString identifier()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && isIdentifierChar(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // A row range "3:5" (rows) or column range "B:D" (columns) when the text holds one here.
    bool lineRange(quint8 cls, bool columns, int sheet = -1)
    {
        // Nothing is written until both ends have been read, so putting the position back is all
        // it takes to undo a failed try. Callers count on this to try another reading of the same
        // text.
        const int start = m_pos;
        const QString first = identifier();
        int a = 0, b = 0;
        bool relA = true, relB = true;
        if (!parseLine(first, columns, &a, &relA) || m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char(':')) {
            m_pos = start;
            return false;
        }
        ++m_pos;
        const QString second = identifier();
        if (!parseLine(second, columns, &b, &relB)) {
            m_pos = start;
            return false;
        }
        // The smaller index must come first, and each flag moves with its end: "$D:B" becomes B to
        // $D.
        if (a > b) {
            std::swap(a, b);
            std::swap(relA, relB);
        }
        // The open direction is given its full extent and marked absolute: "B:D" is columns 1 to 3
        // with rows 0 to 65535. areaText knows a line range again by that full extent.
        if (columns)
            area(cls, sheet, 0, MaxRow, a, b, false, false, relA, relB);
        else
            area(cls, sheet, a, b, 0, MaxColumn, relA, relB, false, false);
        return true;
    }

    // Packs a column with both relative flags, the row's included, since the row field has no room
    // for one: a relative B7 gives 0xC001, and $B$7 gives 0x0001. The column must not exceed 255,
    // or it would not survive the reader's mask of 0xFF.
    static quint16 columnField(int column, bool rowRelative, bool columnRelative)
    {
        return quint16(column | (columnRelative ? 0x4000 : 0) | (rowRelative ? 0x8000 : 0));
    }

    void area(quint8 cls, int sheet, int r1, int r2, int c1, int c2, bool rr1, bool rr2, bool cr1, bool cr2)
    {
        if (sheet >= 0) {
            classToken();
            m_out.u8(tArea3d + cls);
            m_out.u16(quint16(sheet));
        } else {
            classToken();
            m_out.u8(tArea + cls);
        }
        m_out.u16(quint16(r1));
        m_out.u16(quint16(r2));
        m_out.u16(columnField(c1, rr1, cr1));
        m_out.u16(columnField(c2, rr2, cr2));
    }

    // A cell or an area, after any sheet prefix.
    bool reference(quint8 cls, int sheet)
    {
        const int start = m_pos;
        // Line ranges come first. For "B7:C9" both tries fail, as "B7" is neither all letters nor
        // all digits, and the cell reading below starts over at the same place.
        if (lineRange(cls, true, sheet) || lineRange(cls, false, sheet))
            return true;
        m_pos = start;
        int r1, c1;
        bool rr1, cr1;
        if (!parseCell(identifier(), &r1, &c1, &rr1, &cr1)) {
            m_pos = start;
            return false;
        }
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(':')) {
            const int colon = m_pos++;
            int r2, c2;
            bool rr2, cr2;
            if (parseCell(identifier(), &r2, &c2, &rr2, &cr2)) {
                // Rows and columns are put in order separately, each with its flags, so any two
                // opposite corners will do: "C$5:A2" is stored as A2:C$5.
                if (r1 > r2) {
                    std::swap(r1, r2);
                    std::swap(rr1, rr2);
                }
                if (c1 > c2) {
                    std::swap(c1, c2);
                    std::swap(cr1, cr2);
                }
                area(cls, sheet, r1, r2, c1, c2, rr1, rr2, cr1, cr2);
                return true;
            }
            // What follows the colon is no cell, so just the first cell is written and the colon
            // is left unread. No operator of the compiler takes it, so the text is refused further
            // up.
            m_pos = colon;
        }
        if (sheet >= 0) {
            classToken();
            m_out.u8(tRef3d + cls);
            m_out.u16(quint16(sheet));
        } else {
            classToken();
            m_out.u8(tRef + cls);
        }
        m_out.u16(quint16(r1));
        m_out.u16(columnField(c1, rr1, cr1));
        return true;
    }

    // Turns the sheet name into its number through the context, then reads the cell or range after
    // the "!". The formula is refused when the context offers no such function, or when the number
    // is negative or does not fit the 16-bit field.
    bool sheetReference(const QString &name, quint8 cls)
    {
        if (!m_context.sheetReference)
            return false;
        const int index = m_context.sheetReference(name);
        if (index < 0 || index > 0xFFFF)
            return false;
        return reference(cls, index);
    }

    // Reads a sheet name in single quotes, where a doubled quote stands for one: 'It''s'!A1 names
    // the sheet It's. The "!" must follow the closing quote directly.
    bool quotedSheetReference(quint8 cls)
    {
        ++m_pos;
        QString name;
        for (;;) {
            if (m_pos >= m_text.size())
                return false;
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('\'')) {
                if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                    name.append(c);
                    ++m_pos;
                    continue;
                }
                break;
            }
            name.append(c);
        }
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('!'))
            return false;
        ++m_pos;
        return sheetReference(name, cls);
    }

    bool word(quint8 cls)
    {
        const int start = m_pos;
        const QString name = identifier();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('!')) {
            ++m_pos;
            return sheetReference(name, cls);
        }
        const int afterName = m_pos;
        skipSpaces();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('('))
            return function(name, cls);
        m_pos = afterName;
        if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            m_out.u8(tBool);
            m_out.u8(name.size() == 4 ? 1 : 0);
            return true;
        }
        // The word is read again from its start, because the reference may go on past it, as in
        // "B:D".
        m_pos = start;
        return reference(cls, -1);
    }

    // Writes the arguments in order and then the function token, as the postfix form wants. The
    // position stands on the opening parenthesis when this is called.
    bool function(const QString &name, quint8 cls)
    {
        const Function *f = functionByName(name);
        if (!f)
            return false;
        ++m_pos; // "("
        int count = 0;
        if (!take(")")) {
            for (;;) {
                const QChar c = peek();
                // An argument left out still counts and gets a token: "(,1)" has two arguments and
                // so does "(1,)". Without tMissArg the reader would find too few operands for the
                // count.
                if (c == QLatin1Char(',') || c == QLatin1Char(')')) {
                    m_out.u8(tMissArg);
                } else if (!expression(argumentClass(*f, count))) {
                    return false;
                }
                ++count;
                if (take(","))
                    continue;
                if (take(")"))
                    break;
                return false;
            }
        }
        if (count < f->minArgs || count > f->maxArgs || count > MaxArguments)
            return false;
        // A function that returns a value is marked as one whatever the context asks for; the
        // others take the class asked for, which a following operator can still change.
        const quint8 tokenClass = f->returns == 'V' ? quint8(ValueClass) : cls;
        if (f->minArgs == f->maxArgs) {
            classToken();
            m_out.u8(tFunc + tokenClass);
            m_out.u16(quint16(f->index));
        } else {
            classToken();
            m_out.u8(tFuncVar + tokenClass);
            m_out.u8(quint8(count));
            m_out.u16(quint16(f->index));
        }
        return true;
    }

    const QString &m_text;
    const Context &m_context;
    int m_pos = 0;
    int m_depth = 0;
    int m_classToken = -1; // where the class of the operand just compiled is written; -1 none
    Biff::Stream m_out;
};

// Gives the shortest text that reads back as the same number: 0.25 fails with one digit and is
// found with two. Whole numbers below 1e15 are written in full, without an exponent. Callers pass
// finite values only.
QString numberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    for (int precision = 1; precision <= 17; ++precision) {
        QString text = QString::number(value, 'g', precision);
        if (text.toDouble() == value)
            return text.toUpper();
    }
    return QString::number(value, 'g', 17).toUpper();
}

// Tells whether the name can stand before "!" without quotes. A name that would read as a cell,
// such as "B7", or as TRUE or FALSE needs them, as does an empty name or one starting with a
// digit.
bool simpleSheetName(const QString &name)
{
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('.'))
            return false;
    }
    int r, col;
    bool a, b;
    if (parseCell(name, &r, &col, &a, &b))
        return false;
    return name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
}

// Doubles the quotes within the name, the reverse of what quotedSheetReference undoes: It's
// becomes 'It''s'!.
QString sheetPrefix(const QString &name)
{
    if (simpleSheetName(name))
        return name + QLatin1Char('!');
    QString quoted = name;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1String("'!");
}

QString cellText(int row, int column, bool rowRelative, bool columnRelative)
{
    return (columnRelative ? QString() : QStringLiteral("$")) + columnName(column)
        + (rowRelative ? QString() : QStringLiteral("$")) + QString::number(row + 1);
}

// Writes an area over all rows as columns, "B:D", and one over all columns as rows, "3:5". The
// area of the whole sheet fits both and is written as rows, "1:65536" when relative; the last
// condition of the first test sees to that.
QString areaText(int r1, int r2, int c1, int c2, bool rr1, bool rr2, bool cr1, bool cr2)
{
    if (r1 == 0 && r2 == MaxRow && !(c1 == 0 && c2 == MaxColumn))
        return (cr1 ? QString() : QStringLiteral("$")) + columnName(c1) + QLatin1Char(':')
            + (cr2 ? QString() : QStringLiteral("$")) + columnName(c2);
    if (c1 == 0 && c2 == MaxColumn)
        return (rr1 ? QString() : QStringLiteral("$")) + QString::number(r1 + 1) + QLatin1Char(':')
            + (rr2 ? QString() : QStringLiteral("$")) + QString::number(r2 + 1);
    return cellText(r1, c1, rr1, cr1) + QLatin1Char(':') + cellText(r2, c2, rr2, cr2);
}

// Runs the tokens on a stack of texts: an operand pushes its text, and an operator or function
// replaces the texts it uses with the joined one. Any unknown or cut-off token ends the run with
// false. Array constants take their values from a second byte array, read in step with the tokens.
// Both arrays and the context are held by reference and must outlive the object.
class Decompiler
{
public:
    Decompiler(const QByteArray &tokens, const QByteArray &extra, int row, int column, const Context &context)
        : m_tokens(tokens)
        , m_extra(extra)
        , m_row(row)
        , m_column(column)
        , m_context(context)
    {
    }

    bool run(QString *text, int depth = 0)
    {
        while (m_pos < m_tokens.size()) {
            if (!token(depth))
                return false;
            if (m_stack.size() > 4096)
                return false;
        }
        // A well-formed formula leaves exactly one text. None means there were no operands, and
        // more than one means some were never used.
        if (m_stack.size() != 1)
            return false;
        *text = m_stack.takeLast();
        return true;
    }

private:
    // Must be asked before u8, u16 and any direct read, as those do not check the end themselves.
    // The one byte read at the start of token is covered by the loop in run.
    bool need(int bytes) const { return m_pos + bytes <= m_tokens.size(); }
    quint8 u8() { return quint8(m_tokens.at(m_pos++)); }
    quint16 u16()
    {
        const quint16 v = qFromLittleEndian<quint16>(m_tokens.constData() + m_pos);
        m_pos += 2;
        return v;
    }

    bool pop(QString *value)
    {
        if (m_stack.isEmpty())
            return false;
        *value = m_stack.takeLast();
        return true;
    }

    bool binary(const char *op)
    {
        QString a, b;
        // The right operand was pushed last and so comes off first: after 8 and 2, tSub gives
        // "8-2". No parentheses are added, since the formula holds them as tParen tokens.
        if (!pop(&b) || !pop(&a))
            return false;
        m_stack.append(a + QLatin1String(op) + b);
        return true;
    }

    // Makes the top count texts the arguments, in the order they were pushed. A count of 0 gives
    // "NAME()", and a missing argument, being an empty text, gives "NAME(,1)".
    bool call(const QString &name, int count)
    {
        if (count > m_stack.size() || count < 0)
            return false;
        const QStringList args = m_stack.mid(m_stack.size() - count);
        m_stack.erase(m_stack.end() - count, m_stack.end());
        m_stack.append(name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'));
        return true;
    }

    // Relative references of shared formulas count from the cell.
    void relativeCell(quint16 rowField, quint16 columnField, int *row, int *column, bool *rr, bool *cr) const
    {
        *rr = columnField & 0x8000;
        *cr = columnField & 0x4000;
        *row = *rr ? (m_row + qint16(rowField)) & 0xFFFF : rowField;
        *column = *cr ? (m_column + qint8(quint8(columnField & 0xFF))) & 0xFF : (columnField & 0xFF);
    }

    bool token(int depth)
    {
        const quint8 raw = u8();
        // Folds the three classes into one id, so 0x24, 0x44 and 0x64 are all handled as tRef. Ids
        // below 0x20 have no class and are left alone.
        const quint8 id = raw >= 0x20 ? quint8((raw & 0x1F) | 0x20) : raw;
        switch (id) {
        case tExp: {
            // A shared formula is followed one level deep: with depth above 0 another tExp is
            // refused, so formulas that lead to each other cannot recurse without end.
            if (!need(4) || !m_context.sharedFormula || depth > 0)
                return false;
            // Read just to step over the four bytes; the shared formula is asked for by the cell
            // being read.
            const int row = u16(), column = u16();
            Q_UNUSED(row)
            Q_UNUSED(column)
            QByteArray shared, extra;
            if (!m_context.sharedFormula(m_row, m_column, &shared, &extra))
                return false;
            // The inner reader gets the cell's own position, because the relative references of
            // the shared tokens count from it. It refers to shared and extra, which live until its
            // run is over.
            Decompiler inner(shared, extra, m_row, m_column, m_context);
            QString text;
            if (!inner.run(&text, depth + 1))
                return false;
            m_stack.append(text);
            return true;
        }
        case tAdd: return binary("+");
        case tSub: return binary("-");
        case tMul: return binary("*");
        case tDiv: return binary("/");
        case tPower: return binary("^");
        case tConcat: return binary("&");
        case tLT: return binary("<");
        case tLE: return binary("<=");
        case tEQ: return binary("=");
        case tGE: return binary(">=");
        case tGT: return binary(">");
        case tNE: return binary("<>");
        case tIsect: return binary(" ");
        case tUnion: return binary(",");
        case tRange: return binary(":");
        case tUplus:
        case tUminus:
        case tPercent:
        case tParen: {
            QString a;
            if (!pop(&a))
                return false;
            if (id == tUplus)
                m_stack.append(QLatin1Char('+') + a);
            else if (id == tUminus)
                m_stack.append(QLatin1Char('-') + a);
            else if (id == tPercent)
                m_stack.append(a + QLatin1Char('%'));
            else
                m_stack.append(QLatin1Char('(') + a + QLatin1Char(')'));
            return true;
        }
        case tMissArg:
            // The empty text is a real entry on the stack, so that the count of the function after
            // it comes out right.
            m_stack.append(QString());
            return true;
        case tStr: {
            if (!need(2))
                return false;
            const int count = u8();
            const bool wide = u8() & 0x01;
            if (!need(count * (wide ? 2 : 1)))
                return false;
            QString value;
            for (int i = 0; i < count; ++i)
                value.append(QChar(wide ? u16() : u8()));
            // Quotes are doubled again, so stringLiteral would read back the same text.
            value.replace(QLatin1Char('"'), QLatin1String("\"\""));
            m_stack.append(QLatin1Char('"') + value + QLatin1Char('"'));
            return true;
        }
        case tAttr: {
            if (!need(3))
                return false;
            const quint8 flags = u8();
            const quint16 data = u16();
            if (flags & 0x04) { // a choice's jump table
                // The table has one 16-bit entry more than data says: 3 means four entries, 8
                // bytes. They must be stepped over here, or they would be read as tokens.
                if (!need((int(data) + 1) * 2))
                    return false;
                m_pos += (int(data) + 1) * 2;
            }
            if (flags & 0x10) // a sum of one argument
                return call(QStringLiteral("SUM"), 1);
            // The other kinds leave the stack as it is, since they add nothing to the text.
            return true;
        }
        case tErr: {
            if (!need(1))
                return false;
            const QString e = errorText(u8());
            if (e.isEmpty())
                return false;
            m_stack.append(e);
            return true;
        }
        case tBool:
            if (!need(1))
                return false;
            m_stack.append(u8() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return true;
        case tInt:
            if (!need(2))
                return false;
            m_stack.append(QString::number(u16()));
            return true;
        case tNum: {
            if (!need(8))
                return false;
            const quint64 bits = qFromLittleEndian<quint64>(m_tokens.constData() + m_pos);
            m_pos += 8;
            double value;
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                return false;
            m_stack.append(numberText(value));
            return true;
        }
        case tArray:
            if (!need(7))
                return false;
            // The bytes in the token itself are not used; the values come from the extra data.
            m_pos += 7;
            return arrayConstant();
        case tFunc: {
            if (!need(2))
                return false;
            const Function *f = functionByIndex(u16());
            // This token holds no count of arguments, so it makes sense only for a function whose
            // count is fixed.
            if (!f || f->minArgs != f->maxArgs)
                return false;
            return call(QString::fromLatin1(f->name), f->minArgs);
        }
        case tFuncVar: {
            if (!need(3))
                return false;
            const int count = u8() & 0x7F;
            const int index = u16() & 0x7FFF;
            // The name lies deepest among the count texts. With "NAME", "1" and "2" on the stack
            // and a count of 3, it is taken out from under the others and call joins the remaining
            // two into "NAME(1,2)".
            if (index == 255) { // a function named by its first argument
                if (count < 1 || count > m_stack.size())
                    return false;
                const QString name = m_stack.at(m_stack.size() - count);
                m_stack.removeAt(m_stack.size() - count);
                return call(name, count - 1);
            }
            const Function *f = functionByIndex(index);
            if (!f)
                return false;
            return call(QString::fromLatin1(f->name), count);
        }
        case tName: {
            if (!need(4) || !m_context.definedName)
                return false;
            const QString name = m_context.definedName(u16());
            m_pos += 2;
            if (name.isEmpty())
                return false;
            m_stack.append(name);
            return true;
        }
        case tNameX: {
            if (!need(6) || !m_context.definedName)
                return false;
            m_pos += 2;
            // The number is passed on negated, unlike that of tName, so the context's function
            // must cope with both signs. An empty name refuses the formula.
            const QString name = m_context.definedName(-int(u16()));
            m_pos += 2;
            if (name.isEmpty())
                return false;
            m_stack.append(name);
            return true;
        }
        case tRef:
        case tRefN: {
            if (!need(4))
                return false;
            // The reads must happen in the order of the fields. Declarators in one statement run
            // from left to right, whereas calls to u16 placed as arguments of one function could
            // run in any order.
            const quint16 r = u16(), c = u16();
            int row, column;
            bool rr, cr;
            // In tRefN the relative parts are offsets: for a formula in row 9, a relative row
            // field of 0xFFFF is -1 and gives row 8. From row 0 it wraps round to 65535. In tRef
            // the fields hold the position itself, and the flags merely decide about the "$".
            if (id == tRefN) {
                relativeCell(r, c, &row, &column, &rr, &cr);
            } else {
                row = r;
                column = c & 0xFF;
                rr = c & 0x8000;
                cr = c & 0x4000;
            }
            m_stack.append(cellText(row, column, rr, cr));
            return true;
        }
        case tArea:
        case tAreaN: {
            if (!need(8))
                return false;
            const quint16 r1 = u16(), r2 = u16(), c1 = u16(), c2 = u16();
            int row1, row2, col1, col2;
            bool rr1, rr2, cr1, cr2;
            if (id == tAreaN) {
                relativeCell(r1, c1, &row1, &col1, &rr1, &cr1);
                relativeCell(r2, c2, &row2, &col2, &rr2, &cr2);
            } else {
                row1 = r1;
                row2 = r2;
                col1 = c1 & 0xFF;
                col2 = c2 & 0xFF;
                rr1 = c1 & 0x8000;
                cr1 = c1 & 0x4000;
                rr2 = c2 & 0x8000;
                cr2 = c2 & 0x4000;
            }
            m_stack.append(areaText(row1, row2, col1, col2, rr1, rr2, cr1, cr2));
            return true;
        }
        case tMemArea:
        case tMemErr:
        case tMemNoMem:
        case tMemAreaN:
        case tMemNoMemN:
            // The tokens of the expression follow; the header only says how long they are.
            if (!need(6))
                return false;
            m_pos += 6;
            return true;
        case tMemFunc:
            if (!need(2))
                return false;
            m_pos += 2;
            return true;
        case tRefErr:
            if (!need(4))
                return false;
            m_pos += 4;
            m_stack.append(QStringLiteral("#REF!"));
            return true;
        case tAreaErr:
            if (!need(8))
                return false;
            m_pos += 8;
            m_stack.append(QStringLiteral("#REF!"));
            return true;
        case tRef3d:
        case tArea3d:
        case tRefErr3d:
        case tAreaErr3d: {
            const bool isArea = id == tArea3d || id == tAreaErr3d;
            // Two bytes for the sheet, then eight for an area or four for a cell; the error forms
            // have the same length, and their position is skipped.
            if (!need(isArea ? 10 : 6) || !m_context.sheetName)
                return false;
            const QString sheet = m_context.sheetName(u16());
            if (sheet.isEmpty())
                return false;
            if (id == tRefErr3d || id == tAreaErr3d) {
                m_pos += isArea ? 8 : 4;
                m_stack.append(sheetPrefix(sheet) + QStringLiteral("#REF!"));
                return true;
            }
            if (isArea) {
                const quint16 r1 = u16(), r2 = u16(), c1 = u16(), c2 = u16();
                m_stack.append(sheetPrefix(sheet)
                               + areaText(r1, r2, c1 & 0xFF, c2 & 0xFF, c1 & 0x8000, c2 & 0x8000, c1 & 0x4000,
                                          c2 & 0x4000));
            } else {
                const quint16 r = u16(), c = u16();
                m_stack.append(sheetPrefix(sheet) + cellText(r, c & 0xFF, c & 0x8000, c & 0x4000));
            }
            return true;
        }
        default:
            return false;
        }
    }

    // The values of an array constant stand after the tokens, in the order the tokens use them.
    bool arrayConstant()
    {
        auto have = [&](int n) { return m_extraPos + n <= m_extra.size(); };
        if (!have(3))
            return false;
        // Both sizes are stored less one: a first byte of 2 and a row field of 0 mean three
        // columns and one row.
        const int columns = quint8(m_extra.at(m_extraPos)) + 1;
        const int rows = qFromLittleEndian<quint16>(m_extra.constData() + m_extraPos + 1) + 1;
        m_extraPos += 3;
        // Every value takes at least one byte, so more values than there are bytes cannot be
        // right. This stops a large claimed size before the loops begin.
        if (qint64(rows) * columns > m_extra.size())
            return false;
        QStringList rowTexts;
        for (int r = 0; r < rows; ++r) {
            QStringList values;
            for (int c = 0; c < columns; ++c) {
                if (!have(1))
                    return false;
                const quint8 type = quint8(m_extra.at(m_extraPos++));
                // Text is the one kind of variable length, with a 16-bit count here where tStr has
                // one byte. The other kinds fill eight bytes after the type, whatever they use of
                // them.
                if (type == 0x02) {
                    if (!have(3))
                        return false;
                    const int count = qFromLittleEndian<quint16>(m_extra.constData() + m_extraPos);
                    const bool wide = m_extra.at(m_extraPos + 2) & 0x01;
                    m_extraPos += 3;
                    if (!have(count * (wide ? 2 : 1)))
                        return false;
                    QString value;
                    for (int i = 0; i < count; ++i) {
                        value.append(QChar(wide ? qFromLittleEndian<quint16>(m_extra.constData() + m_extraPos)
                                                : quint8(m_extra.at(m_extraPos))));
                        m_extraPos += wide ? 2 : 1;
                    }
                    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
                    values.append(QLatin1Char('"') + value + QLatin1Char('"'));
                    continue;
                }
                if (!have(8))
                    return false;
                if (type == 0x01) {
                    const quint64 bits = qFromLittleEndian<quint64>(m_extra.constData() + m_extraPos);
                    double value;
                    std::memcpy(&value, &bits, sizeof value);
                    values.append(std::isfinite(value) ? numberText(value) : QString());
                } else if (type == 0x04) {
                    values.append(m_extra.at(m_extraPos) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else if (type == 0x10) {
                    values.append(errorText(quint8(m_extra.at(m_extraPos))));
                } else {
                    values.append(QString());
                }
                // Moves on by all eight bytes even when just the first was used, as for logical
                // values and errors; the next type byte follows directly.
                m_extraPos += 8;
            }
            rowTexts.append(values.join(QLatin1Char(',')));
        }
        // Commas part the columns and semicolons the rows: two rows of two give {1,2;3,4}.
        // m_extraPos now stands at the values of the next array constant, if there is one.
        m_stack.append(QLatin1Char('{') + rowTexts.join(QLatin1Char(';')) + QLatin1Char('}'));
        return true;
    }

    const QByteArray &m_tokens;
    const QByteArray &m_extra;
    int m_pos = 0;
    int m_extraPos = 0;
    int m_row;
    int m_column;
    const Context &m_context;
    QStringList m_stack;
};

} // namespace

// Writes the column, counted from 0, in letters that have no zero digit, which is why 1 is taken
// off before each division. Column 27 starts with c = 28: 27 % 26 gives B, then c = 1 gives A, so
// "AB". Column 25 ends after one round as "Z", and -1 gives an empty name.
QString columnName(int column)
{
    QString name;
    int c = column + 1;
    while (c > 0) {
        const int digit = (c - 1) % 26;
        name.prepend(QChar('A' + digit));
        c = (c - 1) / 26;
    }
    return name;
}

// Gives false, with tokens untouched, when the expression holds anything the Compiler does not
// take. The expression is given without a leading "=", which primary would refuse.
bool compile(const QString &expression, const Context &context, QByteArray *tokens)
{
    Compiler compiler(expression, context);
    return compiler.run(tokens);
}

// The row and column are those of the cell holding the formula, counted from 0; they matter just
// for shared formulas and the references relative to the cell. The text is set only when true is
// returned.
bool decompile(const QByteArray &tokens, const QByteArray &extra, int row, int column, const Context &context,
               QString *text)
{
    Decompiler decompiler(tokens, extra, row, column, context);
    return decompiler.run(text);
}

} // namespace BiffFormula
