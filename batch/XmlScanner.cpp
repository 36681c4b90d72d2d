/*
 * Pulls tokens one at a time from an in-memory XML document: next() skips comments and processing
 * instructions and returns start tags, end tags, text runs and CDATA sections, with names and
 * attributes as views into the input. A stack of open qualified names makes each end tag match its
 * start tag, and rootSeen_ rejects a second root; a self-closing tag sets pendingEnd_ so the
 * following call yields its EndElement. Every error goes through fail(), which records message and
 * offset and moves to the end, so each later next() returns Error. appendXmlText and
 * resolveOoxmlEscapes are separate decoding steps a caller applies to raw text.
 */
#include "XmlScanner.h"

#include <charconv>
#include <cstring>

namespace bc {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameEnd(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'';
}

std::string_view localName(std::string_view qualified)
{
    // Keeps what follows the last colon: "x:row" gives "row"; a name without a colon stays whole.
    const size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Writes the code point as one to four UTF-8 bytes; for example 0xE9 gives 0xC3 0xA9.
void appendUtf8(char32_t cp, std::string* out)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool validCodePoint(char32_t cp)
{
    // Zero, the surrogate range and anything past 0x10FFFF are refused.
    return cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

} // namespace

XmlScanner::XmlScanner(std::string_view xml) : xml_(xml)
{
    if (xml_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

XmlScanner::Token XmlScanner::fail(const char* what, size_t at)
{
    error_ = what;
    errorOffset_ = at;
    // Moving to the end and clearing the stack stops any further scanning; the non-empty error_
    // then makes next() return Error at once.
    pos_ = xml_.size();
    open_.clear();
    return Token::Error;
}

bool XmlScanner::skipUntil(std::string_view terminator)
{
    const size_t end = xml_.find(terminator, pos_);
    // On a missing terminator pos_ stays where it was and the caller fails at once.
    if (end == std::string_view::npos)
        return false;
    pos_ = end + terminator.size();
    return true;
}

std::string_view XmlScanner::attribute(std::string_view wanted) const
{
    // The first attribute whose local name matches wins, whatever its prefix.
    for (const auto& [qualified, value] : attributes_)
        if (localName(qualified) == wanted)
            return value;
    return {};
}

XmlScanner::Token XmlScanner::next()
{
    if (!error_.empty())
        return Token::Error;
    if (pendingEnd_) {
        pendingEnd_ = false;
        // A self-closing tag is reported as its StartElement and, on the following call, this
        // EndElement, named from the stack top.
        name_ = localName(open_.back());
        open_.pop_back();
        return Token::EndElement;
    }
    for (;;) {
        if (pos_ >= xml_.size()) {
            // Input may end only after the root has closed: an empty document or one cut off
            // inside an element is an error, and reaching the end again keeps returning End.
            if (!open_.empty() || !rootSeen_)
                return fail("文件提前结束", xml_.size());
            return Token::End;
        }
        if (xml_[pos_] != '<') {
            const size_t lt = xml_.find('<', pos_);
            const size_t end = lt == std::string_view::npos ? xml_.size() : lt;
            const std::string_view run = xml_.substr(pos_, end - pos_);
            const size_t at = pos_;
            pos_ = end;
            // Outside any element only whitespace may stand; it is skipped without a token.
            if (open_.empty()) {
                for (char c : run)
                    if (!isSpace(c))
                        return fail("元素之外有文字", at);
                continue;
            }
            text_ = run;
            cdata_ = false;
            return Token::Text;
        }
        const std::string_view rest = xml_.substr(pos_);
        // Comments are skipped anywhere, before, inside or after the root.
        if (rest.substr(0, 4) == "<!--") {
            const size_t at = pos_;
            pos_ += 4;
            if (!skipUntil("-->"))
                return fail("注释没有结束", at);
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t at = pos_;
            if (open_.empty())
                return fail("元素之外有文字", at);
            const size_t end = xml_.find("]]>", pos_ + 9);
            if (end == std::string_view::npos)
                return fail("CDATA 没有结束", at);
            text_ = xml_.substr(pos_ + 9, end - pos_ - 9);
            cdata_ = true;
            pos_ = end + 3;
            return Token::Text;
        }
        // Any other "<!" form, such as a document type declaration, is refused.
        if (rest.substr(0, 2) == "<!")
            return fail("不允许文档类型声明", pos_);
        // Processing instructions, the XML declaration among them, are skipped without a token.
        if (rest.substr(0, 2) == "<?") {
            const size_t at = pos_;
            pos_ += 2;
            if (!skipUntil("?>"))
                return fail("处理指令没有结束", at);
            continue;
        }
        if (rest.substr(0, 2) == "</")
            return endTag();
        return startTag();
    }
}

XmlScanner::Token XmlScanner::startTag()
{
    const size_t at = pos_;
    // Once the root has closed, another start tag is an error.
    if (open_.empty() && rootSeen_)
        return fail("根元素之后还有元素", at);
    size_t p = pos_ + 1;
    const size_t nameStart = p;
    while (p < xml_.size() && !isNameEnd(xml_[p]))
        ++p;
    if (p == nameStart)
        return fail("标签不完整", at);
    const std::string_view qualified = xml_.substr(nameStart, p - nameStart);
    attributes_.clear();
    for (;;) {
        while (p < xml_.size() && isSpace(xml_[p]))
            ++p;
        if (p >= xml_.size())
            return fail("标签没有结束", at);
        const char c = xml_[p];
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            if (p + 1 >= xml_.size() || xml_[p + 1] != '>')
                return fail("标签不完整", p);
            p += 2;
            pendingEnd_ = true;
            break;
        }
        const size_t attrStart = p;
        while (p < xml_.size() && !isNameEnd(xml_[p]))
            ++p;
        if (p == attrStart)
            return fail("属性不完整", p);
        const std::string_view attrName = xml_.substr(attrStart, p - attrStart);
        while (p < xml_.size() && isSpace(xml_[p]))
            ++p;
        if (p >= xml_.size() || xml_[p] != '=')
            return fail("属性缺少等号", p);
        ++p;
        while (p < xml_.size() && isSpace(xml_[p]))
            ++p;
        if (p >= xml_.size() || (xml_[p] != '"' && xml_[p] != '\''))
            return fail("属性值缺少引号", p);
        const char quote = xml_[p++];
        // The value runs to the next matching quote, so the other quote may appear inside it;
        // references in it stay unresolved.
        const size_t valueEnd = xml_.find(quote, p);
        if (valueEnd == std::string_view::npos)
            return fail("属性值没有结束", p);
        const std::string_view value = xml_.substr(p, valueEnd - p);
        if (value.find('<') != std::string_view::npos)
            return fail("属性值中有“<”", p);
        attributes_.emplace_back(attrName, value);
        p = valueEnd + 1;
        // After a value only whitespace, '>' or '/' may follow: a="1"b="2" is refused.
        if (p < xml_.size() && !isSpace(xml_[p]) && xml_[p] != '>' && xml_[p] != '/')
            return fail("属性之间缺少空格", p);
    }
    // Position, stack and root flag change only once the whole tag has been read.
    pos_ = p;
    rootSeen_ = true;
    open_.push_back(qualified);
    name_ = localName(qualified);
    return Token::StartElement;
}

XmlScanner::Token XmlScanner::endTag()
{
    const size_t at = pos_;
    size_t p = pos_ + 2;
    const size_t nameStart = p;
    while (p < xml_.size() && !isNameEnd(xml_[p]))
        ++p;
    const std::string_view qualified = xml_.substr(nameStart, p - nameStart);
    while (p < xml_.size() && isSpace(xml_[p]))
        ++p;
    // Whitespace may precede '>' in an end tag, but nothing else.
    if (p >= xml_.size() || xml_[p] != '>')
        return fail("结束标签不完整", at);
    // Names are compared with their prefixes, so </a:x> does not close <b:x>.
    if (open_.empty() || open_.back() != qualified)
        return fail("结束标签与开始标签不匹配", at);
    pos_ = p + 1;
    open_.pop_back();
    name_ = localName(qualified);
    return Token::EndElement;
}

bool appendXmlText(std::string_view raw, std::string* out)
{
    size_t i = 0;
    while (i < raw.size()) {
        // Text up to the next '&' or CR is copied unchanged; CR LF and a lone CR both become one
        // LF.
        const size_t special = raw.find_first_of("&\r", i);
        if (special == std::string_view::npos) {
            out->append(raw.substr(i));
            return true;
        }
        out->append(raw.substr(i, special - i));
        if (raw[special] == '\r') {
            out->push_back('\n');
            i = special + 1;
            if (i < raw.size() && raw[i] == '\n')
                ++i;
            continue;
        }
        const size_t semi = raw.find(';', special);
        // A reference must close within 12 characters of its '&', so a stray ampersand as in "a &
        // b" fails instead of searching on.
        if (semi == std::string_view::npos || semi - special > 12)
            return false;
        const std::string_view ref = raw.substr(special + 1, semi - special - 1);
        if (ref == "lt") {
            out->push_back('<');
        } else if (ref == "gt") {
            out->push_back('>');
        } else if (ref == "amp") {
            out->push_back('&');
        } else if (ref == "quot") {
            out->push_back('"');
        } else if (ref == "apos") {
            out->push_back('\'');
        } else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            unsigned long cp = 0;
            const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // Empty digits as in "&#x;", trailing junk, or a code point validCodePoint rejects
            // make the whole text fail.
            if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size()
                || !validCodePoint(char32_t(cp)) || cp > 0x10FFFF)
                return false;
            appendUtf8(char32_t(cp), out);
        } else {
            return false;
        }
        i = semi + 1;
    }
    return true;
}

void resolveOoxmlEscapes(std::string* text)
{
    // Text without "_x" is left untouched, with no copy made.
    if (text->find("_x") == std::string::npos)
        return;
    auto hexAt = [&](size_t at, unsigned* unit) {
        // An escape is exactly seven characters: "_x", four hex digits and "_".
        if (at + 7 > text->size() || (*text)[at] != '_' || (*text)[at + 1] != 'x' || (*text)[at + 6] != '_')
            return false;
        const char* b = text->data() + at + 2;
        const auto res = std::from_chars(b, b + 4, *unit, 16);
        return res.ec == std::errc() && res.ptr == b + 4;
    };
    std::string out;
    out.reserve(text->size());
    size_t i = 0;
    while (i < text->size()) {
        unsigned unit = 0;
        if (!hexAt(i, &unit)) {
            out.push_back((*text)[i++]);
            continue;
        }
        i += 7;
        char32_t cp = unit;
        // A high surrogate followed by a low one joins into one code point: _xD83D__xDE00_ gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low = 0;
            if (hexAt(i, &low) && low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 7;
            } else {
                // A high surrogate without its low partner becomes U+FFFD, and the text after it
                // is read as usual.
                cp = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate on its own also becomes U+FFFD.
            cp = 0xFFFD;
        }
        appendUtf8(cp, &out);
    }
    *text = std::move(out);
}

} // namespace bc
