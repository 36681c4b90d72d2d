/*
 * Tokenises XML one call at a time. next() asks attempt() to read the markup at pos_ in data_;
 * attempt() then yields a token, skips a comment, instruction or outside blanks, or asks for more
 * text. When more is needed, more() drops the bytes already read, appends the next piece, and the
 * same markup is parsed again from its '<'. pos_ therefore moves only past markup that was read
 * whole. open_ holds the unclosed start tags for matching end tags, and after any failure every
 * call returns Error.
 */
#include "XmlScanner.h"

#include <charconv>
#include <cstring>
#include <optional>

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

// "x:row" gives "row"; a name without a colon stays as it is.
std::string_view localName(std::string_view qualified)
{
    const size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// One to four bytes per code point. U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) =
// 0xA9.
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

// Zero, surrogates and anything past U+10FFFF are refused.
bool validCodePoint(char32_t cp)
{
    return cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

} // namespace

// ended_ is already true, so more() never refills and data_ stays the whole document.
XmlScanner::XmlScanner(std::string_view xml) : data_(xml), ended_(true)
{
}

// data_ starts empty, so the first attempt asks for more.
XmlScanner::XmlScanner(Refill refill) : refill_(std::move(refill))
{
}

std::string_view XmlScanner::attribute(std::string_view wanted) const
{
    // Only an attribute without a prefix: xmlns:r or x14ac:r are others.
    for (const auto& [qualified, value] : attributes_)
        if (qualified == wanted)
            return value;
    return {};
}

// Erasing and appending can move buffer_'s characters, so data_ is taken from it again. consumed_
// keeps error offsets counted from the document's start. A refill that fails or adds nothing marks
// the end, so later attempts stop asking.
bool XmlScanner::more()
{
    if (ended_)
        return false;
    // What was read is dropped; the token being read stays and is read again.
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        consumed_ += pos_;
        pos_ = 0;
    }
    const size_t before = buffer_.size();
    if (!refill_(&buffer_) || buffer_.size() == before)
        ended_ = true;
    data_ = buffer_;
    return buffer_.size() > before;
}

// Clearing pendingEnd_ drops a queued end tag. Returning Produced makes next() hand back Error at
// once, and the non-empty error_ keeps every later call at Error.
XmlScanner::Step XmlScanner::fail(const char* what, size_t at, Token* token)
{
    error_ = what;
    errorOffset_ = consumed_ + at;
    open_.clear();
    pendingEnd_ = false;
    *token = Token::Error;
    return Step::Produced;
}

XmlScanner::Token XmlScanner::next()
{
    if (!error_.empty())
        return Token::Error;
    if (pendingEnd_) {
        pendingEnd_ = false;
        // The name moves to pendingName_ so that name_ still views it once it is off the stack.
        pendingName_ = std::move(open_.back());
        open_.pop_back();
        name_ = localName(pendingName_);
        return Token::EndElement;
    }
    for (;;) {
        Token token = Token::Error;
        switch (attempt(&token)) {
        case Step::Produced:
            return token;
        case Step::Skipped:
            break;
        case Step::NeedMore:
            // Without more text the next attempt takes the end as it is.
            more();
            break;
        }
    }
}

XmlScanner::Step XmlScanner::attempt(Token* token)
{
    const std::string_view d = data_;
    // The byte order mark is checked only at the document's very start; the check needs three
    // bytes unless the text ends first.
    if (consumed_ == 0 && pos_ == 0) {
        if (d.size() < 3 && !ended_)
            return Step::NeedMore;
        if (d.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
    }
    if (pos_ >= d.size()) {
        if (!ended_)
            return Step::NeedMore;
        // The end is clean only after the root has been seen and closed. An empty document fails
        // here.
        if (!open_.empty() || !rootSeen_)
            return fail("文件提前结束", d.size(), token);
        *token = Token::End;
        return Step::Produced;
    }
    if (d[pos_] != '<') {
        const size_t lt = d.find('<', pos_);
        // Text is not handed out until the '<' after it is in the window, so one run comes as one
        // token unless the document ends.
        if (lt == std::string_view::npos && !ended_)
            return Step::NeedMore;
        const size_t end = lt == std::string_view::npos ? d.size() : lt;
        const std::string_view run = d.substr(pos_, end - pos_);
        // Outside the root, only blanks may stand, and they are skipped.
        if (open_.empty()) {
            for (char c : run)
                if (!isSpace(c))
                    return fail("元素之外有文字", pos_, token);
            pos_ = end;
            return Step::Skipped;
        }
        pos_ = end;
        text_ = run;
        cdata_ = false;
        *token = Token::Text;
        return Step::Produced;
    }
    const std::string_view rest = d.substr(pos_);
    if (rest.size() < 9 && !ended_) // enough to tell the kind of markup
        return Step::NeedMore;
    // Comments are skipped wherever they stand, even outside the root.
    if (rest.substr(0, 4) == "<!--") {
        const size_t end = d.find("-->", pos_ + 4);
        if (end == std::string_view::npos)
            return ended_ ? fail("注释没有结束", pos_, token) : Step::NeedMore;
        pos_ = end + 3;
        return Step::Skipped;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
        if (open_.empty())
            return fail("元素之外有文字", pos_, token);
        const size_t end = d.find("]]>", pos_ + 9);
        if (end == std::string_view::npos)
            return ended_ ? fail("CDATA 没有结束", pos_, token) : Step::NeedMore;
        text_ = d.substr(pos_ + 9, end - pos_ - 9);
        cdata_ = true;
        pos_ = end + 3;
        *token = Token::Text;
        return Step::Produced;
    }
    // Any other "<!" is refused, including a document type declaration.
    if (rest.substr(0, 2) == "<!")
        return fail("不允许文档类型声明", pos_, token);
    // Processing instructions, the XML declaration among them, are skipped unread.
    if (rest.substr(0, 2) == "<?") {
        const size_t end = d.find("?>", pos_ + 2);
        if (end == std::string_view::npos)
            return ended_ ? fail("处理指令没有结束", pos_, token) : Step::NeedMore;
        pos_ = end + 2;
        return Step::Skipped;
    }
    if (rest.substr(0, 2) == "</")
        return endTag(token);
    return startTag(token);
}

XmlScanner::Step XmlScanner::startTag(Token* token)
{
    const std::string_view d = data_;
    const size_t at = pos_;
    // Running out of text inside the tag: more may come, else it is cut off.
    auto cut = [&](const char* what, size_t where) { return ended_ ? fail(what, where, token) : Step::NeedMore; };
    // A start tag after the root has closed fails, so only one root is allowed.
    if (open_.empty() && rootSeen_)
        return fail("根元素之后还有元素", at, token);
    size_t p = pos_ + 1;
    const size_t nameStart = p;
    while (p < d.size() && !isNameEnd(d[p]))
        ++p;
    if (p >= d.size())
        return cut("标签没有结束", at);
    // A '<' followed directly by a blank, '/' or '>' has no name.
    if (p == nameStart)
        return fail("标签不完整", at, token);
    const std::string_view qualified = d.substr(nameStart, p - nameStart);
    attributes_.clear();
    bool selfClosing = false;
    for (;;) {
        while (p < d.size() && isSpace(d[p]))
            ++p;
        if (p >= d.size())
            return cut("标签没有结束", at);
        const char c = d[p];
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            if (p + 1 >= d.size())
                return cut("标签没有结束", at);
            // "<a / >" fails here, since '/' must be followed at once by '>'.
            if (d[p + 1] != '>')
                return fail("标签不完整", p, token);
            p += 2;
            selfClosing = true;
            break;
        }
        if (const std::optional<Step> stop = attribute(at, &p, token))
            return *stop;
    }
    // pos_ moves only now, so a tag cut off by the window is parsed again from its '<'.
    // attributes_ was cleared above, so a reparse does not repeat attributes.
    pos_ = p;
    rootSeen_ = true;
    open_.emplace_back(qualified);
    pendingEnd_ = selfClosing;
    name_ = localName(qualified);
    *token = Token::StartElement;
    return Step::Produced;
}

// A cut-off is reported at tagAt, the tag's '<'. Malformed content is reported where it stands.
std::optional<XmlScanner::Step> XmlScanner::attribute(size_t tagAt, size_t* position, Token* token)
{
    const std::string_view d = data_;
    size_t& p = *position;
    auto cut = [&](const char* what, size_t where) { return ended_ ? fail(what, where, token) : Step::NeedMore; };
    const size_t attrStart = p;
    while (p < d.size() && !isNameEnd(d[p]))
        ++p;
    if (p >= d.size())
        return cut("标签没有结束", tagAt);
    if (p == attrStart)
        return fail("属性不完整", p, token);
    const std::string_view attrName = d.substr(attrStart, p - attrStart);
    while (p < d.size() && isSpace(d[p]))
        ++p;
    if (p >= d.size())
        return cut("标签没有结束", tagAt);
    if (d[p] != '=')
        return fail("属性缺少等号", p, token);
    ++p;
    while (p < d.size() && isSpace(d[p]))
        ++p;
    if (p >= d.size())
        return cut("标签没有结束", tagAt);
    if (d[p] != '"' && d[p] != '\'')
        return fail("属性值缺少引号", p, token);
    const char quote = d[p++];
    // The value ends at the next quote of the same kind, so a='say "hi"' holds both kinds.
    const size_t valueEnd = d.find(quote, p);
    if (valueEnd == std::string_view::npos)
        return cut("属性值没有结束", p);
    const std::string_view value = d.substr(p, valueEnd - p);
    if (value.find('<') != std::string_view::npos)
        return fail("属性值中有“<”", p, token);
    attributes_.emplace_back(attrName, value);
    p = valueEnd + 1;
    if (p >= d.size())
        return cut("标签没有结束", tagAt);
    // a="1"b="2" fails here.
    if (!isSpace(d[p]) && d[p] != '>' && d[p] != '/')
        return fail("属性之间缺少空格", p, token);
    return std::nullopt;
}

// The qualified name must equal the innermost open one exactly, so </x:row> does not close <row>.
// Blanks may stand before '>'.
XmlScanner::Step XmlScanner::endTag(Token* token)
{
    const std::string_view d = data_;
    const size_t at = pos_;
    size_t p = pos_ + 2;
    const size_t nameStart = p;
    while (p < d.size() && !isNameEnd(d[p]))
        ++p;
    const std::string_view qualified = d.substr(nameStart, p - nameStart);
    while (p < d.size() && isSpace(d[p]))
        ++p;
    if (p >= d.size())
        return ended_ ? fail("结束标签不完整", at, token) : Step::NeedMore;
    if (d[p] != '>')
        return fail("结束标签不完整", at, token);
    if (open_.empty() || open_.back() != qualified)
        return fail("结束标签与开始标签不匹配", at, token);
    pos_ = p + 1;
    // The name stays readable until the next call, also once it is off the stack.
    pendingName_ = std::move(open_.back());
    open_.pop_back();
    name_ = localName(pendingName_);
    *token = Token::EndElement;
    return Step::Produced;
}

// Runs between '&' and CR are copied as they are, and CR LF or a lone CR becomes one LF. A
// reference needs its ';' within 12 bytes of the '&'. The five predefined names and numeric
// references are known; anything else, such as &nbsp;, returns false with the text before it
// already appended.
bool appendXmlText(std::string_view raw, std::string* out)
{
    size_t i = 0;
    while (i < raw.size()) {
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
            // Only a lowercase x marks hex. &#x41; and &#65; both give "A", while &#X41; fails
            // because "X41" is not decimal.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            unsigned long cp = 0;
            const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // cp is also bounded itself, because char32_t(cp) could wrap a larger value into
            // range.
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

// Text without "_x" is returned untouched and not copied. A high surrogate followed by a low one
// joins into one character: _xD83D__xDE00_ gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A
// surrogate without its partner becomes U+FFFD.
void resolveOoxmlEscapes(std::string* text)
{
    if (text->find("_x") == std::string::npos)
        return;
    auto hexAt = [&](size_t at, unsigned* unit) {
        // Seven bytes: underscore, x, four hex digits, underscore. from_chars must use all four
        // digits, so "_x00G1_" is copied byte by byte.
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
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low = 0;
            if (hexAt(i, &low) && low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 7;
            } else {
                cp = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(cp, &out);
    }
    *text = std::move(out);
}

} // namespace bc
