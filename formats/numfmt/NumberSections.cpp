/*
 * Turns one number section of a parsed format code into the text a cell shows. renderNumberSection
 * scales the value for percent signs and thousands scaling, then picks literal-only, scientific,
 * fraction or plain output, tested in that order. Plain and scientific output split the section's
 * tokens at the point, round through roundFixed to the section's fraction digits, and lay the
 * resulting integer and fraction digit strings into placeholders with renderInteger and
 * renderFractionDigits. Fraction output splits the tokens with fractionLayout, takes a written
 * denominator or searches one with closestFraction, and reuses renderInteger for the whole part.
 */
#include "DecimalDigits.h"
#include "FormatCode.h"

#include <algorithm>
#include <cmath>

namespace bc::numfmt {

namespace {

// What a fraction placeholder shows once no significant digit is left for it: 0 keeps a zero, ?
// keeps a blank for alignment, and # (any other character) shows nothing.
QString digitsFor(char placeholder)
{
    return placeholder == '0' ? QStringLiteral("0") : placeholder == '?' ? QStringLiteral(" ") : QString();
}

// The integer digits into the placeholders before the point, right to left;
// the leftmost placeholder takes every digit left over.
QString renderInteger(const std::vector<const Token*>& tokens, const std::string& digits, bool thousands)
{
    // Only Digit tokens count as placeholders; literals and % are copied where they stand and take
    // no digit position.
    int placeholders = 0;
    for (const Token* t : tokens)
        placeholders += t->kind == Tok::Digit;
    QString out;
    // position is the power of ten of the next digit to emit, 0 being the units. It starts at the
    // larger of the digit count and the placeholder count, minus one, so a short number meets the
    // leading placeholders with negative indexes and a long number pours its extra digits into the
    // first placeholder.
    int position = int(digits.size()) > placeholders ? int(digits.size()) - 1 : placeholders - 1;
    int seen = 0;
    auto emitDigit = [&](QChar ch, bool isDigit) {
        out += ch;
        // A separator follows a digit at position 3, 6, 9 and so on; blanks from ? and skipped #
        // never get one. Example: "12345" under three 0 placeholders gives 1 and 2 from the first
        // placeholder's loop, a comma after 2 (position 3), then 345, so "12,345".
        if (thousands && isDigit && position > 0 && position % 3 == 0)
            out += QLatin1Char(',');
        --position;
    };
    for (const Token* t : tokens) {
        if (t->kind == Tok::Literal) {
            out += t->text;
            continue;
        }
        if (t->kind == Tok::Percent) {
            out += QLatin1Char('%');
            continue;
        }
        if (t->kind != Tok::Digit)
            continue;
        if (seen == 0) {
            // Digits beyond the placeholders all go to the first one.
            while (position >= placeholders) {
                const int idx = int(digits.size()) - 1 - position;
                emitDigit(QChar(digits[size_t(idx)]), true);
            }
        }
        ++seen;
        // idx is this placeholder's index into digits; negative means the number has no digit this
        // far left. Then a 0 placeholder pads a zero, ? pads a blank, and # shows nothing but
        // still uses up its position. Example: 7 under #,##0 passes positions 3, 2 and 1 silently
        // and prints only "7".
        const int idx = int(digits.size()) - 1 - position;
        if (idx >= 0)
            emitDigit(QChar(digits[size_t(idx)]), true);
        else if (t->ch == '0')
            emitDigit(QLatin1Char('0'), true);
        else if (t->ch == '?')
            emitDigit(QLatin1Char(' '), false);
        else
            --position;
    }
    return out;
}

QString renderFractionDigits(const std::vector<const Token*>& tokens, const std::string& digits)
{
    // Trailing zeros vanish under # and become blanks under ?.
    std::vector<char> placeholders;
    for (const Token* t : tokens)
        if (t->kind == Tok::Digit)
            placeholders.push_back(t->ch);
    size_t significant = digits.size();
    while (significant > 0 && digits[significant - 1] == '0' && placeholders[significant - 1] != '0')
        --significant;
    QString out;
    size_t i = 0;
    for (const Token* t : tokens) {
        if (t->kind == Tok::Literal) {
            out += t->text;
        } else if (t->kind == Tok::Digit) {
            // Past the significant digits each placeholder shows its own filler.
            if (i < significant)
                out += QLatin1Char(digits[i]);
            else
                out += digitsFor(t->ch);
            ++i;
        } else if (t->kind == Tok::Percent) {
            out += QLatin1Char('%');
        }
    }
    return out;
}

QString renderPlain(const Section& s, double x)
{
    // The value is rounded once for the whole section, so a carry out of the fraction is already
    // in the integer digits.
    const Fixed f = roundFixed(x, s.fractionDigits);
    std::vector<const Token*> integerPart, fractionPart;
    bool point = false;
    for (const Token& t : s.tokens) {
        // Tokens after the first point go to the fraction side; a later Point token is dropped.
        if (t.kind == Tok::Point)
            point = true;
        else
            (point ? fractionPart : integerPart).push_back(&t);
    }
    QString out = renderInteger(integerPart, f.integer, s.thousands);
    if (point) {
        // ".00" still shows the whole part of 12.5.
        if (s.integerDigits == 0)
            out += QString::fromLatin1(f.integer.data(), qsizetype(f.integer.size()));
        out += QLatin1Char('.');
        out += renderFractionDigits(fractionPart, f.fraction);
    }
    return out;
}

QString renderScientific(const Section& s, double x)
{
    std::vector<const Token*> mantissaInt, mantissaFrac;
    const Token* exponentToken = nullptr;
    int exponentDigits = 0;
    QString afterExponent;
    bool point = false;
    // Tokens after E only add to the exponent's digit count and its trailing literals; a % after E
    // is dropped.
    for (const Token& t : s.tokens) {
        if (t.kind == Tok::Exponent) {
            exponentToken = &t;
        } else if (exponentToken) {
            if (t.kind == Tok::Digit)
                ++exponentDigits;
            else if (t.kind == Tok::Literal)
                afterExponent += t.text;
        } else if (t.kind == Tok::Point) {
            point = true;
        } else {
            (point ? mantissaFrac : mantissaInt).push_back(&t);
        }
    }
    // The placeholders before the point fix the mantissa's whole digits; with
    // a # among them (##0.0E+0) the exponent steps in multiples of their count.
    const int n = std::max(1, s.integerDigits);
    bool engineering = false;
    for (const Token* t : mantissaInt)
        engineering = engineering || (t->kind == Tok::Digit && t->ch == '#');
    // Engineering steps go to a multiple of n: 12345 under ##0.0E+0 has e=4, floor(4/3)*3=3,
    // giving 12.3E+3. Otherwise the exponent leaves exactly n whole digits: under 00.0E+0 it is
    // 4-(2-1)=3, also 12.3E+3.
    auto exponentFor = [&](int e) {
        return engineering ? int(std::floor(double(e) / n)) * n : e - (n - 1);
    };
    // e is the decimal exponent of the leading digit, one less than decimal15's point position;
    // zero takes exponent 0.
    const int e = x == 0 ? 0 : decimal15(x).point - 1;
    int exponent = x == 0 ? 0 : exponentFor(e);
    Fixed f = roundFixed(x / std::pow(10.0, exponent), s.fractionDigits);
    // Rounding can yield one whole digit more than n: 9.99 under 0.0E+0 has e=0 and rounds to
    // "10.0", so e+1 is tried, 0.999 rounds to "1.0", and the text is 1.0E+1.
    if (x != 0 && int(f.integer.size()) > n) { // rounded up to the next power of ten
        exponent = exponentFor(e + 1);
        f = roundFixed(x / std::pow(10.0, exponent), s.fractionDigits);
    }
    QString out = renderInteger(mantissaInt, f.integer, s.thousands);
    if (point) {
        out += QLatin1Char('.');
        out += renderFractionDigits(mantissaFrac, f.fraction);
    }
    out += QLatin1Char('E');
    // The exponent gets at least one digit, and the sign flag is whether the token was E+ rather
    // than E-.
    out += exponentText(exponent, std::max(1, exponentDigits), exponentToken->ch == '+');
    return out + afterExponent;
}

// The parts of a fraction section: [whole placeholders and literals]
// numerator / denominator [literals].
struct FractionLayout {
    // Tokens before the numerator, literals included, laid out by renderInteger.
    std::vector<const Token*> wholePart;
    bool hasWhole = false;
    // The run of Digit tokens directly before the slash.
    int numeratorWidth = 0;
    // Digit placeholders after the slash; stays 0 when the denominator is written out.
    int denominatorWidth = 0;
    int fixedDenominator = 0; // "# ?/8": a denominator written out
    QString trailing;
};

FractionLayout fractionLayout(const Section& s)
{
    const auto& t = s.tokens;
    FractionLayout f;
    size_t slash = 0;
    while (t[slash].kind != Tok::Slash)
        ++slash;
    size_t numStart = slash;
    while (numStart > 0 && t[numStart - 1].kind == Tok::Digit)
        --numStart;
    for (size_t k = 0; k < numStart; ++k) {
        f.wholePart.push_back(&t[k]);
        f.hasWhole = f.hasWhole || t[k].kind == Tok::Digit;
    }
    f.numeratorWidth = int(slash - numStart);
    size_t k = slash + 1;
    // A literal right after the slash is a written denominator: its leading digits are the
    // denominator and the rest begins the trailing text. With no leading digits toInt gives 0, so
    // the denominator is searched with one digit and the whole literal becomes trailing text.
    if (k < t.size() && t[k].kind == Tok::Literal) {
        const QString& lit = t[k].text;
        qsizetype n = 0;
        while (n < lit.size() && lit.at(n).isDigit())
            ++n;
        f.fixedDenominator = lit.left(n).toInt();
        f.trailing = lit.mid(n);
        ++k;
    } else {
        for (; k < t.size() && t[k].kind == Tok::Digit; ++k)
            ++f.denominatorWidth;
    }
    // Digit placeholders still left at this point are dropped.
    for (; k < t.size(); ++k) {
        if (t[k].kind == Tok::Literal)
            f.trailing += t[k].text;
        else if (t[k].kind == Tok::Percent)
            f.trailing += QLatin1Char('%');
    }
    return f;
}

// The closest fraction to `rest` (0 <= rest < 1) with at most as many
// denominator digits as placeholders; the smallest denominator wins a tie.
void closestFraction(double rest, int denominatorWidth, long long* num, long long* den)
{
    // One placeholder allows denominators up to 9, two up to 99, and four or more stop at 9999.
    const int maxDen = int(std::pow(10.0, std::min(std::max(1, denominatorWidth), 4))) - 1;
    double bestErr = 2;
    for (int d = 1; d <= maxDen; ++d) {
        const long long n = std::llround(rest * d);
        const double err = std::fabs(rest - double(n) / d);
        // A later denominator must beat the best error by more than 1e-12, so an equal error keeps
        // the smaller denominator: 0.5 stays 1/2, not 2/4. bestErr starts at 2, so d=1 always sets
        // a result; n may equal d, as 0.97 under one placeholder gives 1/1.
        if (err < bestErr - 1e-12) {
            bestErr = err;
            *num = n;
            *den = d;
        }
    }
}

QString renderFraction(const Section& s, double x)
{
    if (x >= 1e15) // no fraction left to show
        return generalText(x);
    const FractionLayout f = fractionLayout(s);
    // Without whole placeholders the whole value goes into the numerator: 1.5 under ?/? gives 3/2.
    double whole = f.hasWhole ? std::floor(x) : 0;
    const double rest = x - whole;
    long long num = 0, den = 1;
    if (f.fixedDenominator > 0) {
        den = f.fixedDenominator;
        num = std::llround(rest * double(den));
    } else {
        closestFraction(rest, f.denominatorWidth, &num, &den);
    }
    // 2.97 under # ?/? finds 1/1 for the rest, which is carried into whole 3 with no fraction.
    if (f.hasWhole && num == den) {
        whole += 1;
        num = 0;
    }
    // A whole part below 1 shows no digit, unless the fraction is empty too; then it is a single
    // 0, so zero never renders as blanks alone.
    std::string wholeDigits = whole >= 1 ? std::to_string((long long)whole) : std::string();
    if (f.hasWhole && num == 0 && wholeDigits.empty())
        wholeDigits = std::string(1, '0');
    const QString out = renderInteger(f.wholePart, wholeDigits, false);
    if (f.hasWhole && num == 0) {
        const int denWidth =
            f.fixedDenominator ? int(QString::number(f.fixedDenominator).size()) : f.denominatorWidth;
        return out + QString(f.numeratorWidth + 1 + denWidth, QLatin1Char(' ')) + f.trailing;
    }
    QString denText = QString::number(den);
    if (!f.fixedDenominator)
        denText = denText.leftJustified(f.denominatorWidth, QLatin1Char(' '));
    return out + QString::number(num).rightJustified(f.numeratorWidth, QLatin1Char(' ')) + QLatin1Char('/')
        + denText + f.trailing;
}

} // namespace

// Each % multiplies by 100 and each scale step divides by 1000, before any rounding.
QString renderNumberSection(const Section& s, double x)
{
    x *= std::pow(100.0, s.percent);
    x /= std::pow(1000.0, s.scale);
    // Scaling, an infinite input or NaN can leave no finite number; the section then shows #NUM!.
    if (!std::isfinite(x))
        return QStringLiteral("#NUM!");
    if (!s.hasDigits) {
        // Literals only ("-" in the zero section of an accounting format).
        QString out;
        for (const Token& t : s.tokens)
            if (t.kind == Tok::Literal)
                out += t.text;
            else if (t.kind == Tok::Percent)
                out += QLatin1Char('%');
        return out;
    }
    // A section flagged both scientific and fraction renders as scientific.
    if (s.exponent)
        return renderScientific(s, x);
    if (s.fraction)
        return renderFraction(s, x);
    return renderPlain(s, x);
}

} // namespace bc::numfmt
