// The forward-only XML reader under the workbook parts: the same tokens
// whether the text is whole or arrives in pieces of any size, and an error
// (never a crash or a silent end) for a document cut anywhere.

#include "XmlScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bc;

namespace {

// The document mixes double and single quotes, spaces around "=", a comment, processing
// instructions, CDATA, references, a self-closing row and line ends outside the root, so every
// piece size below splits many different constructs.
const std::string kDocument =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<!-- written by hand -->"
    "<x:worksheet xmlns:x=\"urn:main\" xmlns:r='urn:rel'>"
    "<x:sheetData>"
    "<x:row r=\"1\" spans=\"1:2\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>a &amp; b &#x4E2D;</x:t></x:is></x:c>"
    "<x:c r = 'B1' ><x:v><![CDATA[<7>]]></x:v></x:c></x:row>"
    "<x:row r=\"2\"/>"
    "<?pi something?>"
    "</x:sheetData>\n"
    "</x:worksheet>\n";

// One line per token: kind, name or text, attributes asked for.
std::vector<std::string> tokens(XmlScanner& scanner)
{
    std::vector<std::string> out;
    for (;;) {
        const XmlScanner::Token t = scanner.next();
        switch (t) {
        case XmlScanner::Token::StartElement:
            // An element without r prints "r=" with nothing after it. The absent attribute
            // "missing" is asked for on every start element, and a non-null view for it adds "
            // missing!", which breaks the comparison.
            out.push_back("<" + std::string(scanner.name()) + " r=" + std::string(scanner.attribute("r"))
                          + (scanner.attribute("missing").data() ? " missing!" : ""));
            break;
        case XmlScanner::Token::EndElement:
            out.push_back("</" + std::string(scanner.name()));
            break;
        case XmlScanner::Token::Text: {
            std::string text;
            // CDATA text is kept as it is. Only ordinary text goes through appendXmlText, and when
            // that returns false the marker replaces whatever was appended.
            if (scanner.cdata())
                text = std::string(scanner.text());
            else if (!appendXmlText(scanner.text(), &text))
                text = "(bad reference)";
            out.push_back((scanner.cdata() ? "cdata:" : "text:") + text);
            break;
        }
        case XmlScanner::Token::End:
            out.push_back("end");
            return out;
        // End and Error both return, so the last entry always tells whether the scan finished or
        // failed.
        case XmlScanner::Token::Error:
            out.push_back("error: " + scanner.error() + " at " + std::to_string(scanner.errorOffset()));
            return out;
        }
    }
}

std::vector<std::string> inPieces(const std::string& doc, size_t piece)
{
    size_t at = 0;
    // Each call appends at most piece bytes and returns false once the document is used up. The
    // scanner must join tokens that straddle these appends.
    XmlScanner scanner([&](std::string* buffer) {
        if (at >= doc.size())
            return false;
        // append clamps the count to what is left, so with piece 7 and a 10-byte document the
        // calls add 7 bytes, then 3, then return false. The >= check covers at overshooting the
        // size.
        buffer->append(doc, at, piece);
        at += piece;
        return true;
    });
    return tokens(scanner);
}

} // namespace

TEST(XmlScanner, SameTokensWholeAndInPieces)
{
    XmlScanner whole{std::string_view(kDocument)};
    const std::vector<std::string> expected = tokens(whole);
    // The expected tokens show that names drop their prefix. The declaration, the comment and the
    // processing instruction give no token. The line end after the declaration and the one after
    // the root element give no text. Only the "\n" inside worksheet is reported.
    const std::vector<std::string> start = {"<worksheet r=", "<sheetData r=", "<row r=1", "<c r=A1", "<is r=",
                                            "<t r=", "text:a & b 中", "</t", "</is", "</c", "<c r=B1",
                                            "<v r=", "cdata:<7>", "</v", "</c", "</row", "<row r=2", "</row",
                                            "</sheetData", "text:\n", "</worksheet", "end"};
    EXPECT_EQ(expected, start);
    // 100000 exceeds the document, so everything arrives in one call. Piece size 1 splits every
    // multi-byte character and reference.
    for (size_t piece : {1, 2, 3, 7, 64, 100000})
        EXPECT_EQ(inPieces(kDocument, piece), expected) << "pieces of " << piece;
}

TEST(XmlScanner, ADocumentCutAnywhereIsAnError)
{
    // Every cut before the root element closes is reported; only the
    // trailing line end may go.
    const size_t rootEnd = kDocument.rfind('>') + 1;
    // A cut of 0 gives an empty document. Every shorter prefix must end in an error, both whole
    // and fed five bytes at a time.
    for (size_t cut = 0; cut < rootEnd; ++cut) {
        const std::string part = kDocument.substr(0, cut);
        XmlScanner whole{std::string_view(part)};
        const std::vector<std::string> t = tokens(whole);
        // rfind with position 0 returns 0 only when the last entry starts with "error".
        EXPECT_EQ(t.back().rfind("error", 0), 0u) << "cut at " << cut << ": " << t.back();
        EXPECT_EQ(inPieces(part, 5).back().rfind("error", 0), 0u) << "cut at " << cut;
    }
}

TEST(XmlScanner, RefusesBrokenMarkup)
{
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<a><b></a></b>", "结束标签与开始标签不匹配"},
        {"<a></a><b/>", "根元素之后还有元素"},
        {"text<a/>", "元素之外有文字"},
        {"<a x=1/>", "属性值缺少引号"},
        {"<a x/>", "属性缺少等号"},
        {"<a x=\"1\"y=\"2\"/>", "属性之间缺少空格"},
        {"<a x=\"<\"/>", "属性值中有“<”"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "不允许文档类型声明"},
        {"<a><!-- open", "注释没有结束"},
        {"", "文件提前结束"},
        {"<a/", "标签没有结束"},
    };
    for (const auto& c : cases) {
        XmlScanner whole{std::string_view(c.xml)};
        const std::vector<std::string> t = tokens(whole);
        // find is used instead of equality because tokens() appends the offset to the message.
        EXPECT_NE(t.back().find(c.error), std::string::npos) << c.xml << " -> " << t.back();
    }
}

TEST(XmlScanner, ResolvesReferencesAndWorkbookEscapes)
{
    const struct {
        const char* raw;
        bool ok;
        const char* text;
    } cases[] = {
        {"a &lt;&gt;&amp;&quot;&apos; b", true, "a <>&\"' b"},
        {"&#20013;&#x6587;&#x1F600;", true, "中文😀"},
        {"line\r\nnext\rlast", true, "line\nnext\nlast"},
        {"&unknown;", false, ""},
        {"&#0;", false, ""},
        {"&#xD800;", false, ""},
        {"&#x110000;", false, ""},
        {"&amp", false, ""},
        {"&#xZZ;", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        // On failure the partial output is not checked.
        EXPECT_EQ(appendXmlText(c.raw, &out), c.ok) << c.raw;
        if (c.ok) {
            EXPECT_EQ(out, c.text) << c.raw;
        }
    }
    // resolveOoxmlEscapes rewrites _xHHHH_ sequences in place. _x005F_ keeps the following
    // sequence literal, and two surrogate escapes join into one character. A lone high surrogate
    // becomes the given three bytes. Sequences without exactly four hex digits and a closing
    // underscore stay unchanged.
    const struct {
        const char* raw;
        const char* text;
    } escapes[] = {
        {"a_x000D_b", "a\rb"},
        {"_x005F_x000D_", "_x000D_"},
        {"_xD83D__xDE00_", "😀"},
        {"_xD83D_", "\xEF\xBF\xBD"},
        {"_x00_ _xZZZZ_ _x0041", "_x00_ _xZZZZ_ _x0041"},
    };
    for (const auto& e : escapes) {
        std::string s = e.raw;
        resolveOoxmlEscapes(&s);
        EXPECT_EQ(s, e.text) << e.raw;
    }
}
