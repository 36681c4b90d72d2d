/*
 * Parses one section of a number format code into tokens and decides its kind. compileSection runs
 * parseSection, which reads each character as a mark, a word or a literal. It then calls
 * analyseDate or analyseNumber according to the tokens found. analyseNumber runs
 * markPointAndExponent, markFraction, markCommas and countPlaceholders in that order, each reading
 * what the previous one left. splitSections cuts a whole code at its unquoted semicolons
 * beforehand.
 */
#include "FormatCode.h"

#include "ChineseNumerals.h"

#include <QRegularExpression>

namespace bc::numfmt {

// Quoted text, brackets and the character after \, _ or * are copied whole, so a semicolon inside
// them does not split: 0;"a;b" gives two sections. An unclosed quote or bracket runs to the end.
// The result always has at least one entry, an empty one for an empty code.
QStringList splitSections(const QString& code)
{
    QStringList parts;
    QString cur;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype j = code.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = j < 0 ? code.size() : j + 1;
            cur += code.mid(i, end - i);
            i = end - 1;
        } else if ((c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) && i + 1 < code.size()) {
            cur += c;
            cur += code.at(++i);
        } else if (c == QLatin1Char('[')) {
            const qsizetype j = code.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype end = j < 0 ? code.size() : j + 1;
            cur += code.mid(i, end - i);
            i = end - 1;
        } else if (c == QLatin1Char(';')) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

namespace {

void addLiteral(std::vector<Token>* tokens, const QString& text)
{
    // Adjacent literals are merged and empty ones dropped, so a Literal token never has empty
    // text; markFraction relies on this when it reads text.at(0).
    if (text.isEmpty())
        return;
    if (!tokens->empty() && tokens->back().kind == Tok::Literal)
        tokens->back().text += text;
    else
        tokens->push_back(Token{Tok::Literal, text});
}

qsizetype runLength(const QString& s, qsizetype i, char lower)
{
    qsizetype j = i;
    while (j < s.size() && s.at(j).toLower() == QLatin1Char(lower))
        ++j;
    return j - i;
}

bool startsWithAt(const QString& s, qsizetype i, QLatin1String what)
{
    return QStringView(s).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

void parseBracket(const QString& content, Section* section)
{
    const QString lower = content.toLower();
    if (!lower.isEmpty()) {
        const QChar first = lower.at(0);
        // A bracket holding one letter h, m or s, repeated, is an elapsed field whose length is
        // the number of digits shown, as in [hh].
        if ((first == QLatin1Char('h') || first == QLatin1Char('m') || first == QLatin1Char('s'))
            && lower.count(first) == lower.size()) {
            const Tok kind = first == QLatin1Char('h') ? Tok::ElapsedHours
                : first == QLatin1Char('m')            ? Tok::ElapsedMinutes
                                                       : Tok::ElapsedSeconds;
            section->tokens.push_back(Token{kind, {}, 0, int(lower.size())});
            return;
        }
        if (first == QLatin1Char('$')) {
            // [$¥-804]: a currency symbol and a locale; only the symbol shows.
            // The locale's high byte may ask for Chinese numerals ([$-1E000804]).
            const qsizetype dash = content.indexOf(QLatin1Char('-'));
            addLiteral(&section->tokens, content.mid(1, (dash < 0 ? content.size() : dash) - 1));
            bool ok = false;
            // The locale is read as hex after the dash. With no dash, or text that is no hex
            // number, ok stays false and only the symbol counts.
            const uint32_t locale = dash < 0 ? 0 : content.mid(dash + 1).toUInt(&ok, 16);
            if (ok && numeralsOfLocaleCode(locale) != 0)
                section->numerals = numeralsOfLocaleCode(locale);
            // The language of the locale id is its low ten bits: 4 Chinese,
            // 0 the system's (F800, F400), anything else a foreign one.
            const uint32_t language = locale & 0x3FF;
            if (ok && language != 0 && language != 4)
                section->englishNames = true;
            return;
        }
        if (lower.startsWith(QLatin1String("dbnum")) && lower.size() == 6 && lower.at(5) >= QLatin1Char('1')
            && lower.at(5) <= QLatin1Char('3')) {
            section->numerals = lower.at(5).unicode() - u'0';
            return;
        }
        if (first == QLatin1Char('<') || first == QLatin1Char('>') || first == QLatin1Char('=')) {
            // The operator is one character, or two when = or > follows: <=, <>, >=. A value that
            // does not parse drops the whole condition.
            qsizetype n = 1;
            if (n < content.size() && (content.at(n) == QLatin1Char('=') || content.at(n) == QLatin1Char('>')))
                ++n;
            bool ok = false;
            const double v = content.mid(n).trimmed().toDouble(&ok);
            if (ok) {
                section->hasCondition = true;
                section->conditionOp = content.left(n);
                section->conditionValue = v;
            }
            return;
        }
    }
    // Colours, [DBNum1] and the like change nothing in the text.
}

// The characters that mean the same wherever they stand: quotes, escapes,
// blanks, fills, brackets and the number marks. Moves `i` past what it took;
// false for anything else.
bool parseMark(const QString& s, qsizetype* i, Section* section)
{
    auto& t = section->tokens;
    const char16_t u = s.at(*i).unicode();
    switch (u) {
    case u'"': {
        const qsizetype j = s.indexOf(QLatin1Char('"'), *i + 1);
        const qsizetype end = j < 0 ? s.size() : j;
        addLiteral(&t, s.mid(*i + 1, end - *i - 1));
        *i = end + 1;
        return true;
    }
    case u'\\':
        if (*i + 1 < s.size())
            addLiteral(&t, s.mid(*i + 1, 1));
        *i += 2;
        return true;
    case u'_': // the width of the next character: a blank
        addLiteral(&t, QStringLiteral(" "));
        *i += 2;
        return true;
    case u'*': // repeat to fill the column: nothing in a text
        *i += 2;
        return true;
    case u'[': {
        const qsizetype j = s.indexOf(QLatin1Char(']'), *i + 1);
        const qsizetype end = j < 0 ? s.size() : j;
        parseBracket(s.mid(*i + 1, end - *i - 1), section);
        *i = end + 1;
        return true;
    }
    case u'0': case u'#': case u'?':
        // The placeholder character is kept in ch, which analyseDate writes back as a literal when
        // the section is a date.
        t.push_back(Token{Tok::Digit, {}, char(u)});
        break;
    case u'.': t.push_back(Token{Tok::Point}); break;
    case u',': t.push_back(Token{Tok::Comma}); break;
    case u'%': t.push_back(Token{Tok::Percent}); break;
    case u'/': t.push_back(Token{Tok::Slash}); break;
    case u'@': t.push_back(Token{Tok::TextAt}); break;
    default:
        return false;
    }
    ++*i;
    return true;
}

// The words of a code: an exponent, General, the AM/PM markers, date and time
// letters and the Chinese weekday. Moves `i` past what it took; false for
// anything else.
bool parseWord(const QString& s, qsizetype* i, std::vector<Token>* t)
{
    const QChar c = s.at(*i);
    const char16_t u = c.unicode();
    auto take = [&](Token token, qsizetype length) {
        t->push_back(std::move(token));
        *i += length;
        return true;
    };
    // An E or e is an exponent only when a sign follows. Without one it falls through to the
    // letters below, where e is a four-digit year.
    if ((u == u'E' || u == u'e') && *i + 1 < s.size()
        && (s.at(*i + 1) == QLatin1Char('+') || s.at(*i + 1) == QLatin1Char('-')))
        return take(Token{Tok::Exponent, {}, char(s.at(*i + 1).unicode())}, 2);
    if (startsWithAt(s, *i, QLatin1String("General")))
        return take(Token{Tok::General}, 7);
    if (startsWithAt(s, *i, QLatin1String("AM/PM")))
        return take(Token{Tok::AmPm, {}, 'A'}, 5);
    if (startsWithAt(s, *i, QLatin1String("A/P")))
        return take(Token{Tok::AmPm, {}, u == u'a' ? 'a' : 'P'}, 3);
    if (QStringView(s).mid(*i, 5) == u"上午/下午")
        return take(Token{Tok::AmPm, {}, 'C'}, 5);
    const QChar lower = c.toLower();
    if (lower == QLatin1Char('y') || lower == QLatin1Char('m') || lower == QLatin1Char('d')
        || lower == QLatin1Char('h') || lower == QLatin1Char('s') || lower == QLatin1Char('e')) {
        const char l = char(lower.unicode());
        // A run of one letter is one token, whatever its length. m stays open here until
        // analyseDate decides between month and minute.
        const int n = int(runLength(s, *i, l));
        const Tok kind = l == 'y' || l == 'e' ? Tok::Year
            : l == 'm'                        ? Tok::MonthOrMinute
            : l == 'd'                        ? Tok::Day
            : l == 'h'                        ? Tok::Hour
                                              : Tok::Second;
        return take(Token{kind, {}, 0, l == 'e' ? 4 : n}, n);
    }
    // a needs a run of three or more to be the weekday; a shorter run falls back to literal
    // characters.
    if (lower == QLatin1Char('a') && runLength(s, *i, 'a') >= 3) {
        const int n = int(runLength(s, *i, 'a'));
        return take(Token{Tok::WeekdayChinese, {}, 0, n}, n);
    }
    return false;
}

Section parseSection(const QString& s)
{
    Section section;
    for (qsizetype i = 0; i < s.size();) {
        if (parseMark(s, &i, &section) || parseWord(s, &i, &section.tokens))
            continue;
        // A character that is neither a mark nor a word becomes a literal of its own, merged with
        // the literal before it.
        addLiteral(&section.tokens, QString(s.at(i)));
        ++i;
    }
    return section;
}

void analyseDate(Section* s)
{
    auto& t = s->tokens;
    // m after an hour or before a second is minutes; otherwise the month.
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Tok::MonthOrMinute)
            continue;
        bool minute = false;
        // Looks back only to the nearest date token. In hh:mm that token is the hour, so m is
        // minutes. In yyyy-mm it is the year, so the search goes on forward. In mm:ss the look
        // forward finds the second.
        for (size_t j = k; j-- > 0;) {
            if (isDateKind(t[j].kind)) {
                minute = t[j].kind == Tok::Hour || t[j].kind == Tok::ElapsedHours;
                break;
            }
        }
        if (!minute) {
            for (size_t j = k + 1; j < t.size(); ++j) {
                if (isDateKind(t[j].kind)) {
                    minute = t[j].kind == Tok::Second || t[j].kind == Tok::ElapsedSeconds;
                    break;
                }
            }
        }
        t[k].kind = minute ? Tok::Minute : Tok::Month;
    }
    // A point followed by zeros is a fraction of a second; number marks are
    // plain characters in a date.
    std::vector<Token> out;
    for (size_t k = 0; k < t.size(); ++k) {
        // The point must be followed straight away by 0 placeholders. Up to three of them count,
        // and the section keeps its widest: ss.000 gives three digits, and .0000 still gives
        // three.
        if (t[k].kind == Tok::Point && k + 1 < t.size() && t[k + 1].kind == Tok::Digit && t[k + 1].ch == '0') {
            int n = 0;
            while (k + 1 < t.size() && t[k + 1].kind == Tok::Digit && t[k + 1].ch == '0') {
                ++n;
                ++k;
            }
            out.push_back(Token{Tok::FracSecond, {}, 0, std::min(n, 3)});
            s->fracSecondDigits = std::max(s->fracSecondDigits, std::min(n, 3));
            continue;
        }
        switch (t[k].kind) {
        case Tok::Digit: addLiteral(&out, QString(QLatin1Char(t[k].ch))); break;
        case Tok::Point: addLiteral(&out, QStringLiteral(".")); break;
        case Tok::Comma: addLiteral(&out, QStringLiteral(",")); break;
        case Tok::Percent: addLiteral(&out, QStringLiteral("%")); break;
        case Tok::Slash: addLiteral(&out, QStringLiteral("/")); break;
        case Tok::Exponent: addLiteral(&out, QStringLiteral("E") + QLatin1Char(t[k].ch)); break;
        // @ and General mean nothing in a date and are dropped.
        case Tok::TextAt: case Tok::General: break;
        case Tok::Literal: addLiteral(&out, t[k].text); break;
        default:
            // Every other date token is kept; an AM/PM anywhere in the section switches its hours
            // to twelve-hour form.
            if (t[k].kind == Tok::AmPm)
                s->twelveHour = true;
            out.push_back(t[k]);
        }
    }
    t = std::move(out);
}

// Where the number's point and exponent stand (t.size() for none): only the
// first point and the first exponent are marks, any later one a literal.
struct Marks {
    size_t pointAt;
    size_t exponentAt;
};

Marks markPointAndExponent(std::vector<Token>* tokens)
{
    auto& t = *tokens;
    Marks m{t.size(), t.size()};
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind == Tok::Point) {
            // A point after the exponent is a literal, as is any second point: in 0.0E+00.0 the
            // last point stays text.
            if (m.pointAt == t.size() && m.exponentAt == t.size())
                m.pointAt = k;
            else
                t[k] = Token{Tok::Literal, QStringLiteral(".")};
        } else if (t[k].kind == Tok::Exponent) {
            if (m.exponentAt == t.size())
                m.exponentAt = k;
            else
                t[k] = Token{Tok::Literal, QStringLiteral("E") + QLatin1Char(t[k].ch)};
        }
    }
    return m;
}

// A fraction: digit placeholders on both sides of a slash (or a fixed
// denominator written as digits).
void markFraction(Section* s, const Marks& m)
{
    auto& t = s->tokens;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Tok::Slash)
            continue;
        // A digit written after the slash parses as a literal, so ?/8 qualifies, with a fixed
        // denominator.
        const bool before = k > 0 && t[k - 1].kind == Tok::Digit;
        const bool after = k + 1 < t.size()
            && (t[k + 1].kind == Tok::Digit
                || (t[k + 1].kind == Tok::Literal && t[k + 1].text.at(0).isDigit()));
        // A slash is a fraction mark only when it is the first one to qualify and the section has
        // no point and no exponent; every other slash becomes a literal. analyseNumber sets
        // exponent before calling this so that the test can read it.
        if (before && after && !s->exponent && !s->fraction && m.pointAt == t.size())
            s->fraction = true;
        else
            t[k] = Token{Tok::Literal, QStringLiteral("/")};
    }
}

// Commas: between digit placeholders a thousands separator; right after the
// last placeholder of a part a division by 1000; elsewhere a comma. The
// marks leave the tokens, the literal commas join their neighbours.
void markCommas(Section* s, const Marks& m)
{
    auto& t = s->tokens;
    auto digitAfter = [&](size_t k) {
        // A comma before the point belongs to the whole part, which ends at the point. Any other
        // comma belongs to the part that ends at the exponent, which is tokens.size() when there
        // is none.
        const size_t end = k < m.pointAt ? m.pointAt : m.exponentAt;
        for (size_t j = k + 1; j < end && j < t.size(); ++j)
            if (t[j].kind == Tok::Digit)
                return true;
        return false;
    };
    std::vector<bool> scaling(t.size(), false);
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Tok::Comma)
            continue;
        // A comma right after a scaling comma scales too: in 0,, both commas scale, giving scale
        // 2.
        const bool afterDigit = k > 0 && (t[k - 1].kind == Tok::Digit || scaling[k - 1]);
        if (afterDigit && !digitAfter(k)) {
            scaling[k] = true;
            ++s->scale;
        } else if (k < m.pointAt && afterDigit) {
            s->thousands = true;
        } else if (k < m.pointAt && k > 0 && digitAfter(k)) {
            bool digitBefore = false;
            for (size_t j = 0; j < k; ++j)
                digitBefore = digitBefore || t[j].kind == Tok::Digit;
            if (digitBefore)
                s->thousands = true;
            else
                t[k] = Token{Tok::Literal, QStringLiteral(",")};
        } else {
            // A comma between placeholders after the point is a literal, as in 0.0,0, and so is
            // any comma no rule above takes.
            t[k] = Token{Tok::Literal, QStringLiteral(",")};
        }
    }
    // Removing the commas shifts the token positions, so the Marks found earlier no longer apply
    // after this pass.
    std::vector<Token> out;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind == Tok::Comma)
            continue;
        if (t[k].kind == Tok::Literal)
            addLiteral(&out, t[k].text);
        else
            out.push_back(t[k]);
    }
    t = std::move(out);
}

void countPlaceholders(Section* s)
{
    bool pastPoint = false, pastExponent = false;
    for (const Token& tok : s->tokens) {
        switch (tok.kind) {
        case Tok::Point: pastPoint = true; break;
        case Tok::Exponent: pastExponent = true; break;
        case Tok::Percent: ++s->percent; break;
        case Tok::TextAt: s->hasTextAt = true; break;
        case Tok::Digit:
            s->hasDigits = true;
            // Placeholders after the exponent are the exponent's own digits and count toward
            // neither part.
            if (!pastExponent) {
                if (pastPoint)
                    ++s->fractionDigits;
                else
                    ++s->integerDigits;
            }
            break;
        default:
            break;
        }
    }
}

void analyseNumber(Section* s)
{
    // markFraction, and markCommas up to its final pass, only replace tokens in place, so the
    // positions in marks hold for both.
    const Marks marks = markPointAndExponent(&s->tokens);
    s->exponent = marks.exponentAt < s->tokens.size();
    markFraction(s, marks);
    markCommas(s, marks);
    countPlaceholders(s);
}

} // namespace

Section compileSection(const QString& text)
{
    // [$-F800] and [$-F400] stand for the system's long date and long time,
    // whatever the rest of the code says: those of a Chinese desktop.
    static const QRegularExpression systemFormat(QStringLiteral("\\[\\$-F([48])00\\]"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch system = systemFormat.match(text);
    // The replacement codes hold no bracket, so the recursion ends after one step.
    if (system.hasMatch()) {
        return compileSection(system.captured(1) == QLatin1String("8")
                                  ? QStringLiteral("yyyy\"年\"m\"月\"d\"日\"\u3000dddd")
                                  : QStringLiteral("hh:mm:ss"));
    }
    Section s = parseSection(text);
    bool date = false, general = false, digits = false, at = false;
    for (const Token& t : s.tokens) {
        date = date || isDateKind(t.kind);
        general = general || t.kind == Tok::General;
        digits = digits || t.kind == Tok::Digit;
        at = at || t.kind == Tok::TextAt;
    }
    // Any date token makes a date section, even beside General. @ makes a text section only when
    // the section has no digit placeholders. Everything else, an empty section too, is a number
    // section.
    if (date) {
        s.kind = Section::Kind::Date;
        analyseDate(&s);
    } else if (general) {
        s.kind = Section::Kind::General;
    } else if (at && !digits) {
        s.kind = Section::Kind::Text;
        s.hasTextAt = true;
    } else {
        s.kind = Section::Kind::Number;
        analyseNumber(&s);
    }
    return s;
}

} // namespace bc::numfmt
